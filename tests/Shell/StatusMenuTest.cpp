/*
 * Checks the status menu mostly as plain data. StatusMenu::build turns a StatusMenuState into
 * nested MenuRow values, and the tests set the state fields they are about, then look rows up by
 * title or compare a compact outline. One test turns the rows into a real QMenu and triggers an
 * item to see its action arrive. The symbol names used by rows are checked against Symbols here
 * too.
 */
#include "Shell/StatusMenu.h"
#include "Common/Symbols.h"

#include <gtest/gtest.h>
#include <QMenu>

namespace {

// Searches depth first, a row before its children, and returns the first match, so a title used
// twice yields the earlier one. The pointer leads into the list passed in and is valid no longer
// than that list.
const MenuRow *find(const QList<MenuRow> &rows, const QString &title)
{
    for (const MenuRow &r : rows) {
        if (r.title == title)
            return &r;
        if (const MenuRow *child = find(r.children, title))
            return child;
    }
    return nullptr;
}

// Writes one level as text: "-" for a separator, the raw number for a row with a tag, the title
// otherwise. Children are left out, so a submenu needs its own call.
QString outline(const QList<MenuRow> &rows)
{
    QStringList parts;
    for (const MenuRow &r : rows)
        parts << (r.separator ? QStringLiteral("-") : r.tag ? QString::number(r.tag->rawValue()) : r.title);
    return parts.join(u' ');
}

} // namespace

TEST(StatusMenu, IdleRowsInOrder)
{
    const auto rows = StatusMenu::build(StatusMenuState());
    EXPECT_EQ(outline(rows), "1 2 9 5 6 - 3 4 - 7 截取整屏 - 截图历史 最近截图 - 设置… 退出 Mirvelta");
    const MenuRow *full = find(rows, "截取整屏");
    ASSERT_TRUE(full);
    EXPECT_EQ(outline(full->children), "1 2 - 7");
    EXPECT_EQ(full->children[0].title, "复制到剪贴板");
    // Index 3, not 2, because the separator takes a place in the list: 1, 2, -, 7.
    EXPECT_EQ(full->children[3].title, "录制整个屏幕");
    // Every road is reachable: no row or submenu row is greyed out.
    for (const QList<MenuRow> &level : {rows, full->children}) {
        for (const MenuRow &r : level) {
            if (!r.separator) {
                EXPECT_TRUE(r.enabled) << r.title.toStdString();
            }
        }
    }
    EXPECT_EQ(find(rows, "截图并复制")->action, MenuAction::fromMenu);
    EXPECT_EQ(find(rows, "截图历史")->symbol, "history");
}

TEST(Symbols, NamesAreTheIconFilesAndAnUnknownNameDrawsTheFallback)
{
    EXPECT_TRUE(Symbols::isKnown("history"));
    for (const char *name : {"", "no-such-symbol", "../icons/history", "clock.arrow.circlepath"})
        EXPECT_FALSE(Symbols::isKnown(name)) << name;
    // Both draw something: the icon, or the boxed question mark.
    for (const char *name : {"history", "no-such-symbol"}) {
        const QImage image = Symbols::image(name, 16, Qt::black);
        // Counts pixels more than half opaque; a blank image would give 0.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(inked, 10) << name;
    }
    // Without this, a known name that quietly drew the fallback would still pass the ink count.
    EXPECT_NE(Symbols::image("history", 16, Qt::black), Symbols::image("no-such-symbol", 16, Qt::black));
}

TEST(StatusMenu, RecordingPhases)
{
    struct Case {
        RecordingPhase phase;
        const char *title;
        const char *symbol;
        bool enabled;
    } cases[] = {
        {RecordingPhase::ready, "开始录屏", "circle-dot", true},
        {RecordingPhase::starting, "取消录屏", "circle-x", true},
        {RecordingPhase::recording, "停止录屏", "circle-stop", true},
        {RecordingPhase::stopping, "正在完成录屏…", "circle-stop", false},
    };
    for (const Case &c : cases) {
        StatusMenuState s = StatusMenuState();
        s.recordingPhase = c.phase;
        const auto rows = StatusMenu::build(s);
        // With a phase set, the recording control takes the first place, where the idle menu has
        // the row tagged 1.
        EXPECT_EQ(rows[0].title, c.title);
        EXPECT_EQ(rows[0].symbol, c.symbol);
        EXPECT_TRUE(Symbols::isKnown(rows[0].symbol)) << c.symbol;
        EXPECT_EQ(rows[0].enabled, c.enabled) << c.title;
        EXPECT_TRUE(rows[1].separator);
        // While recording nothing starts a capture.
        for (const char *title : {"截图并复制", "录屏", "复制到剪贴板", "截图历史"}) {
            const MenuRow *r = find(rows, title);
            ASSERT_TRUE(r) << title;
            // The rows stay listed but lose both their action and their enabled state, in all four
            // phases, including ready.
            EXPECT_EQ(r->action, MenuAction::none) << title;
            EXPECT_FALSE(r->enabled) << title;
        }
        EXPECT_FALSE(find(rows, "截取整屏")->enabled);
        EXPECT_TRUE(find(rows, "退出 Mirvelta")->enabled);
    }
}

TEST(StatusMenu, PinRows)
{
    StatusMenuState one = StatusMenuState();
    // The list holds one count per screen. A single pin leaves nothing to arrange, so that submenu
    // is absent.
    one.pinsPerScreen = {1};
    auto rows = StatusMenu::build(one);
    EXPECT_FALSE(find(rows, "整理钉图"));
    EXPECT_TRUE(find(rows, "清除全部钉图（1）"));

    StatusMenuState apart = StatusMenuState();
    // Two pins in total bring the submenu, but no screen has two of its own, so neither direction
    // can be chosen. The number in the clear row is the sum over the screens.
    apart.pinsPerScreen = {1, 1};
    rows = StatusMenu::build(apart);
    ASSERT_TRUE(find(rows, "整理钉图"));
    EXPECT_FALSE(find(rows, "横向排列")->enabled);
    EXPECT_FALSE(find(rows, "纵向排列")->enabled);
    EXPECT_TRUE(find(rows, "清除全部钉图（2）"));

    StatusMenuState together = StatusMenuState();
    together.pinsPerScreen = {0, 2};
    // The temporary list lives until the end of this statement, so the pointer from find() may be
    // used here but not stored.
    EXPECT_TRUE(find(StatusMenu::build(together), "横向排列")->enabled);
}

TEST(StatusMenu, PinsAreGroupedByTheScreenUnderTheirCentre)
{
    const QList<QRectF> screens{{0, 0, 1000, 800}, {1000, 0, 1000, 800}};
    // The third pin's centre lies on no screen: it counts towards the main (second) screen.
    const QList<QRectF> pins{{100, 100, 50, 50}, {1500, 100, 50, 50}, {5000, 5000, 10, 10}};
    // The centres are (125, 125) on screen 0, (1525, 125) on screen 1 and (5005, 5005) on neither;
    // the last goes to index 1, giving 1 and 2.
    EXPECT_EQ(StatusMenu::pinsPerScreen(pins, screens, 1), QList<int>({1, 2}));
}

TEST(StatusMenu, UpdatesAreListedOnlyWhenAvailable)
{
    StatusMenuState s;
    EXPECT_FALSE(find(StatusMenu::build(s), "检查更新…"));
    s.updatesAvailable = true;
    EXPECT_TRUE(find(StatusMenu::build(s), "检查更新…"));
}

TEST(StatusMenu, MainMenuRowsFollowTheSession)
{
    EXPECT_TRUE(StatusMenu::mainMenuEnabled(ActiveSession::idle));
    EXPECT_TRUE(StatusMenu::mainMenuEnabled(ActiveSession::recording));
    for (auto kind : {ActiveSession::busy, ActiveSession::selecting, ActiveSession::editing, ActiveSession::scrolling})
        EXPECT_FALSE(StatusMenu::mainMenuEnabled(kind));
}

TEST(StatusMenu, QMenuRunsTheRowAction)
{
    std::optional<CaptureAction> got;
    // The caller owns the menu that toMenu returns. The callback refers to got, which is declared
    // earlier and so outlives the menu.
    std::unique_ptr<QMenu> menu(StatusMenu::toMenu(StatusMenu::build(StatusMenuState()),
                                                   [&](MenuAction a, std::optional<CaptureAction> tag) {
                                                       if (a == MenuAction::fromMenu)
                                                           got = tag;
                                                   },
                                                   {}));
    QAction *pin = nullptr;
    for (QAction *a : menu->actions()) {
        if (a->text() == "截图并钉住")
            pin = a;
    }
    ASSERT_TRUE(pin);
    pin->trigger();
    ASSERT_TRUE(got);
    // The raw value 5 is the fourth tag in the idle outline. It arrives only if the row passed on
    // both fromMenu and its own tag.
    EXPECT_EQ(got->rawValue(), 5);
}
