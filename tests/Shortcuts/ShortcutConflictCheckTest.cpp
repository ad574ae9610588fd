// The conflict search against fake hot keys and desktop names: what is shown, which search wins,
// and what a dismissal stores.
#include "Shortcuts/ShortcutConflictCheck.h"
#include "FakeGlobalHotKeys.h"
#include "FakeWindowListWatcher.h"
#include "Shortcuts/ShortcutStore.h"

#include "Localization/Localization.h"

#include <functional>
#include <gtest/gtest.h>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

class ShortcutConflictCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const CaptureAction action : CaptureAction::allCases())
            shortcuts.insert(action, ShortcutStore::defaultShortcut(action));
    }
    std::unique_ptr<ShortcutConflictCheck> check(ShortcutConflictCheck::DesktopNames names = {})
    {
        if (!names)
            names = [this] { return desktop; };
        return std::make_unique<ShortcutConflictCheck>(
            settings, hotKeys, [this](CaptureAction a) { return *shortcuts.constFind(a); }, names,
            [this] { return apps; },
            [this] {
                auto w = std::make_unique<FakeWindowListWatcher>();
                watcher = w.get();
                return w;
            });
    }
    void holdElsewhere(CaptureAction action) { hotKeys.heldElsewhere.insert(*shortcuts.constFind(action)); }
    // A search that ends before its continuation is attached reports at once, inside `start`: the
    // spy has to listen before it.
    static void searchAndWait(ShortcutConflictCheck &check, const std::function<void()> &start)
    {
        QSignalSpy changed(&check, &ShortcutConflictCheck::changed);
        start();
        ASSERT_TRUE(changed.count() > 0 || changed.wait(30000));
    }

    QTemporaryDir dir;
    QSettings settings{dir.filePath("prefs.ini"), QSettings::IniFormat};
    FakeGlobalHotKeys hotKeys;
    ShortcutMap shortcuts;
    QHash<Shortcut, DesktopShortcut> desktop;
    ShortcutConflicts::AppMap apps;
    QPointer<FakeWindowListWatcher> watcher;
};

} // namespace

TEST_F(ShortcutConflictCheckTest, KeysHeldElsewhereAreShownNamedWhereTheDesktopSays)
{
    holdElsewhere(CaptureAction::quickCopy);
    holdElsewhere(CaptureAction::quickSave);
    const DesktopShortcut close{"Openbox", "Close", 0, {}};
    desktop.insert(*shortcuts.constFind(CaptureAction::quickCopy), close);
    // Named by the desktop but free on the server: the desktop does not hold it now.
    desktop.insert(*shortcuts.constFind(CaptureAction::quickPin), close);
    auto c = check();
    searchAndWait(*c, [&] { c->refresh(); });
    EXPECT_EQ(c->shown().size(), 2u);
    EXPECT_EQ(c->notice(CaptureAction::quickCopy),
              (ConflictNotice{L("与 %@ 冲突", L("%@「%@」", QStringLiteral("Openbox"), L("关闭窗口"))),
                              ShortcutConflict::advice({ShortcutConflict::system()}), false}));
    EXPECT_EQ(c->notice(CaptureAction::quickSave)->summary, L("与 %@ 冲突", L("其他程序的全局快捷键")));
    EXPECT_FALSE(c->notice(CaptureAction::quickPin));

    // Desktop conflicts are not dismissed, but the dismissals are written all the same.
    settings.setValue(ShortcutConflictCheck::dismissedKey, QStringList{"9:Alt+V:Zed", "1:Alt+A:Bob"});
    QSignalSpy changed(c.get(), &ShortcutConflictCheck::changed);
    c->dismiss(CaptureAction::quickCopy);
    EXPECT_TRUE(c->notice(CaptureAction::quickCopy));
    EXPECT_EQ(settings.value(ShortcutConflictCheck::dismissedKey).toStringList(),
              QStringList({"1:Alt+A:Bob", "9:Alt+V:Zed"}));
    EXPECT_EQ(changed.count(), 0); // nothing shown changed
}

// While the settings window watches, a program opening or closing a window starts a search: a key
// that program took since shows without the window being opened again.
TEST_F(ShortcutConflictCheckTest, AChangedWindowListSearchesAgainWhileWatched)
{
    auto c = check();
    c->watchWindowList(true);
    ASSERT_TRUE(watcher);
    EXPECT_TRUE(watcher->isWatching());
    holdElsewhere(CaptureAction::quickCopy);
    searchAndWait(*c, [&] { emit watcher->changed(); });
    EXPECT_TRUE(c->notice(CaptureAction::quickCopy));

    c->watchWindowList(false);
    EXPECT_FALSE(watcher); // the watcher and its connection are gone, not only paused
}

// Of two searches, only the later one's result is applied, even when the earlier finishes last.
TEST_F(ShortcutConflictCheckTest, OnlyTheNewestSearchIsApplied)
{
    auto release = std::make_shared<QSemaphore>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    const DesktopShortcut stale{"Openbox", "stale", 0, {}}, fresh{"Openbox", "fresh", 0, {}};
    const Shortcut copy = *shortcuts.constFind(CaptureAction::quickCopy);
    auto c = check([=]() -> QHash<Shortcut, DesktopShortcut> {
        if (++*calls == 1) {
            release->acquire();
            return {{copy, stale}};
        }
        return {{copy, fresh}};
    });
    holdElsewhere(CaptureAction::quickCopy);
    c->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *calls == 1; }, 30000)); // the first search is reading
    searchAndWait(*c, [&] { c->refresh(); });
    EXPECT_EQ(c->notice(CaptureAction::quickCopy)->summary,
              L("与 %@ 冲突", L("%@「%@」", QStringLiteral("Openbox"), QStringLiteral("fresh"))));
    release->release();
    QThreadPool::globalInstance()->waitForDone(5000);
    QTest::qWait(50);
    EXPECT_EQ(c->notice(CaptureAction::quickCopy)->summary,
              L("与 %@ 冲突", L("%@「%@」", QStringLiteral("Openbox"), QStringLiteral("fresh"))));

    // Once the other client lets go, the next search shows nothing.
    hotKeys.heldElsewhere.clear();
    searchAndWait(*c, [&] { c->refresh(); });
    EXPECT_TRUE(c->shown().empty());
}

// Programs' saved shortcuts are possible conflicts, dismissed for the shortcut they were shown for.
TEST_F(ShortcutConflictCheckTest, ProgramsSavedShortcutsAreDismissedPerShortcut)
{
    const Shortcut copy = *shortcuts.constFind(CaptureAction::quickCopy);
    const Shortcut other(XKB_KEY_s, Qt::ControlModifier | Qt::AltModifier);
    apps = {{copy, {"sxhkd", "CopyQ"}}, {other, {"CopyQ"}}};
    holdElsewhere(CaptureAction::quickCopy);
    auto c = check();
    c->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->notice(CaptureAction::quickCopy).has_value(); }, 30000));
    const QString unnamed = L("其他程序的全局快捷键");
    EXPECT_EQ(*c->notice(CaptureAction::quickCopy),
              (ConflictNotice{L("可能与 %@ 冲突", QStringList{unnamed, L("「%@」", QStringLiteral("CopyQ")),
                                                              L("「%@」", QStringLiteral("sxhkd"))}
                                                      .join(L("、"))),
                              ShortcutConflict::advice({ShortcutConflict::system()}), true}));

    c->dismiss(CaptureAction::quickCopy);
    EXPECT_EQ(c->notice(CaptureAction::quickCopy)->summary, L("与 %@ 冲突", unnamed));
    const QString prefix = QStringLiteral("%1:Alt+A:").arg(CaptureAction(CaptureAction::quickCopy).rawValue());
    EXPECT_EQ(settings.value(ShortcutConflictCheck::dismissedKey).toStringList(),
              QStringList({prefix + "CopyQ", prefix + "sxhkd"}));

    // Another shortcut that a dismissed program holds shows it again; going back hides it again.
    for (const auto &[shortcut, shown] : {std::pair{other, true}, std::pair{copy, false}}) {
        shortcuts.insert(CaptureAction::quickCopy, shortcut);
        c->refresh();
        EXPECT_TRUE(QTest::qWaitFor(
            [&, shown = shown] {
                const std::optional<ConflictNotice> notice = c->notice(CaptureAction::quickCopy);
                return (notice && notice->canDismiss) == shown;
            },
            10000))
            << shortcut.display().toStdString();
    }
}
