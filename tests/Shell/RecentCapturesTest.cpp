/*
 * Checks the recent captures listed in a menu: which rows are built, when choosing one pins it,
 * and how a repeated choice is dropped. Fixture joins a HistoryStore in a temporary folder to a
 * RecentCaptures whose settings, modifier keys and clock are lambdas reading the fixture's own
 * fields, so a test changes a field and then rebuilds or chooses. Choices are collected in a list
 * that is read after the event loop has run. The last test covers the title of a HistoryMenuRow on
 * its own.
 */
#include "Shell/RecentCaptures.h"
#include "History/HistoryMenuRow.h"
#include "History/HistoryStore.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWidgetAction>

namespace {

using namespace std::chrono;

struct Fixture {
    QTemporaryDir root;
    // Built from root's path, so root must stay declared above it; it is also destroyed before the
    // folder is removed.
    HistoryStore store{30,
                       {root.filePath(QStringLiteral("History")),
                        root.filePath(QStringLiteral("Drag")),
                        {},
                        [](const QImage &) { return QtFuture::makeReadyFuture(QString()); },
                        {}}};
    bool keeps = true;
    int settingsShown = 0;
    // The keys held at the moment of asking, which the row titles follow. A triggered row goes by
    // eventModifiers instead.
    Qt::KeyboardModifiers modifiers;
    Qt::KeyboardModifiers eventModifiers;
    steady_clock::time_point now{seconds(100)};
    QList<std::pair<QUuid, bool>> acted;
    // The lambdas hold this and read the fields at call time, so a Fixture must not be copied or
    // moved.
    RecentCaptures recent{store,
                          {[this] { return keeps; },
                           [this] { ++settingsShown; },
                           {},
                           [this](const HistoryEntry &e, bool pins) {
                               acted.append({e.id, pins});
                           },
                           [this] { return modifiers; },
                           [this] { return eventModifiers; },
                           [this] { return now; },
                           true}};
    QMenu menu;

    void add(int count)
    {
        for (int i = 0; i < count; ++i) {
            QImage image(20 + i, 10, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::red);
            store.add(image, {}, 1, std::nullopt, std::nullopt);
            // Each write finishes before the next, so the order is the order of adding.
            ASSERT_TRUE(store.waitForPendingWrites(QDeadlineTimer(5000)));
            QTest::qWait(5);
        }
    }
    // A widget action holding some other widget would add a null pointer here, and callers take
    // first() without checking for an empty list.
    QList<HistoryMenuRow *> rows()
    {
        QList<HistoryMenuRow *> found;
        for (QAction *a : menu.actions())
            if (auto *w = qobject_cast<QWidgetAction *>(a))
                found << qobject_cast<HistoryMenuRow *>(w->defaultWidget());
        return found;
    }
    QStringList texts()
    {
        QStringList t;
        for (QAction *a : menu.actions())
            t << (a->isSeparator()                   ? QStringLiteral("—")
                  : qobject_cast<QWidgetAction *>(a) ? QStringLiteral("row")
                                                     : a->text());
        return t;
    }
};

} // namespace

TEST(RecentCaptures, RowsFollowTheHistory)
{
    Fixture f;
    f.recent.rebuild(&f.menu);
    EXPECT_EQ(f.texts(), QStringList({"还没有截图", "—", "显示全部…"}));
    EXPECT_FALSE(f.menu.actions().first()->isEnabled());

    f.add(12);
    // A failed wait inside add() ends add() alone, so the count is asserted before the rows are
    // judged.
    ASSERT_EQ(f.store.entries().size(), 12);
    f.recent.rebuild(&f.menu);
    // Rows are capped at maxRows, which must not exceed the twelve captures added for this to
    // hold.
    QStringList expected(RecentCaptures::maxRows, QStringLiteral("row"));
    expected << QStringLiteral("—") << QStringLiteral("显示全部…");
    EXPECT_EQ(f.texts(), expected);

    // Switching the history off hides the captures already stored as well: one line remains, and
    // it leads to the settings.
    f.keeps = false;
    f.recent.rebuild(&f.menu);
    EXPECT_EQ(f.texts(), QStringList({"截图历史已关闭，可在设置中打开"}));
    f.menu.actions().first()->trigger();
    EXPECT_EQ(f.settingsShown, 1);
}

TEST(RecentCaptures, AltTurnsRowsIntoPinRows)
{
    Fixture f;
    f.add(2);
    f.recent.rebuild(&f.menu);
    const QString caption = f.rows().first()->title();
    f.modifiers = Qt::AltModifier;
    // The existing rows are retitled in place, without a rebuild.
    f.recent.updateRows(&f.menu);
    EXPECT_EQ(f.rows().first()->title(), QStringLiteral("钉住：") + caption);
    f.modifiers = {};
    f.recent.updateRows(&f.menu);
    EXPECT_EQ(f.rows().first()->title(), caption);
}

// A row chosen by key pins when Alt came with the press, whether or not it is still held by the
// time the press is handled.
TEST(RecentCaptures, ARowChosenByKeyPinsWhenAltCameWithThePress)
{
    Fixture f;
    f.add(2);
    f.recent.rebuild(&f.menu);
    const QUuid newest = f.store.entries()[0].id;
    f.modifiers = {};
    f.eventModifiers = Qt::AltModifier;
    f.menu.actions().first()->trigger();
    // Moves past the half second in which a second choice of the same row would be dropped.
    f.now += seconds(1);
    f.modifiers = Qt::AltModifier;
    f.eventModifiers = {};
    f.menu.actions().first()->trigger();
    // The chosen action runs from the event loop, so acted is still incomplete until events are
    // processed.
    QTest::qWait(10);
    const QList<std::pair<QUuid, bool>> expected{{newest, true}, {newest, false}};
    EXPECT_EQ(f.acted, expected);
}

TEST(RecentCaptures, TheSameRowActsOnceWithinHalfASecond)
{
    Fixture f;
    f.add(2);
    const QUuid newest = f.store.entries()[0].id;
    const QUuid older = f.store.entries()[1].id;
    f.recent.choose(newest, false);
    f.recent.choose(newest, false); // the view's click and the item's action
    f.now += milliseconds(100);
    f.recent.choose(older, true); // another row is not held back
    // 600 ms have now passed since newest was first chosen, so it may act again; the choice of
    // older in between does not matter.
    f.now += milliseconds(500);
    f.recent.choose(newest, false);
    QTest::qWait(10);
    const QList<std::pair<QUuid, bool>> expected{{newest, false}, {older, true}, {newest, false}};
    EXPECT_EQ(f.acted, expected);
    // A capture gone by the time the action runs does nothing.
    f.now += seconds(1);
    f.recent.choose(QUuid::createUuid(), false);
    QTest::qWait(10);
    EXPECT_EQ(f.acted.size(), 3);
}

// A title longer than the row ends in an ellipsis instead of being cut mid-letter, and a wider
// menu shows more of it.
TEST(HistoryMenuRow, ALongTitleEndsInAnEllipsisAndFollowsTheRowsWidth)
{
    const QString caption = QStringLiteral("刚刚 · Display-im6.q16 — a window title far too long for any row");
    HistoryMenuRow row(QImage(), caption, [] {}, [] {});
    // Shown so that the label has its real width before the text is measured.
    row.show();
    row.setPins(true);
    const auto *label = row.findChildren<QLabel *>().last();
    EXPECT_EQ(row.title(), QStringLiteral("钉住：") + caption);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    const int narrow = label->width();
    row.resize(700, row.height());
    // The label gains 400 when the row becomes 700 wide, so the row was 300 wide before and all
    // the extra room goes to the title.
    EXPECT_EQ(label->width(), narrow + 400);
    // At this width the whole title fits, so the full text returns; it is not lost when it is
    // shortened.
    EXPECT_EQ(label->text(), row.title());
}
