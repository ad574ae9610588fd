// The browser's main window offscreen: what its body shows, the search field's share of the keys,
// the wheel in the carousel and the hint bar's variants.
#include "HistoryBrowser/HistoryBrowser.h"
#include "HistoryBrowser/HistoryFilters.h"
#include "HistoryBrowser/HistoryGridView.h"
#include "HistoryBrowser/HistoryHints.h"
#include "HistoryBrowser/HistoryLayoutPicker.h"
#include "HistoryBrowser/HistoryPreview.h"
#include "HistoryBrowser/HistorySearchField.h"
#include "HistoryBrowser/HistoryStage.h"
#include "HistoryBrowser/HistoryStrip.h"
#include "HistoryBrowserTestSupport.h"
#include "Localization/Localization.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

using namespace browsertest;

namespace {

// Each test opens one browser over a seeded history and reaches it by two routes. press() and
// wheel() call handleKey and handleScroll directly and give back whether the browser used the
// event; other input is sent straight to a widget. open() has to come first, as window(), editor()
// and model() dereference the browser without a check.
class Screen : public BrowserFixture {
protected:
    // The layout goes into the settings before the browser is built, which is how a test picks the
    // one it starts in. Callers wrap this in ASSERT_NO_FATAL_FAILURE, because an ASSERT in a
    // helper leaves only the helper: without the wrapper a test would go on to dereference a
    // missing window.
    void open(const QList<Shot> &shots, HistoryLayout layout = HistoryLayout::grid, bool moves = false)
    {
        seed(shots);
        settings.setValue("historyLayout", layout == HistoryLayout::grid ? "grid" : "carousel");
        browser = std::make_unique<HistoryBrowser>(*store, settings, std::nullopt);
        browser->onClose = [this] { ++closes; };
        // Set before show(), so that the opening itself already obeys it. With moves false the
        // browser is told to reduce motion, and tests can look at end states without waiting for
        // animations.
        browser->reducesMotion = [moves] { return !moves; };
        browser->show();
        ASSERT_TRUE(browser->mainWindow());
    }
    HistoryWindow &window() { return *browser->mainWindow(); }
    QLineEdit &editor() { return *window().searchField()->editor(); }
    HistoryBrowserModel &model() { return browser->model(); }
    // False means the browser leaves the key to the focused widget. The event is not passed on
    // from here, so such a key changes nothing in the editor.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return browser->handleKey(QKeyEvent(QEvent::KeyPress, key, modifiers));
    }
    // Pixels carry a trackpad's distance and angle a mouse wheel's clicks; a test fills one and
    // leaves the other empty. The time is passed in, so stepping by time is tested without
    // sleeping.
    bool wheel(QPoint pixels, QPoint angle, ulong time, Qt::ScrollPhase phase = Qt::NoScrollPhase)
    {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
        // The QWheelEvent constructor takes no timestamp, so it is set before the event is handed
        // over.
        event.setTimestamp(time);
        return browser->handleScroll(event);
    }

    // A member of the derived fixture, so it is destroyed before the members of BrowserFixture.
    std::unique_ptr<HistoryBrowser> browser;
    int closes = 0;
};

} // namespace

TEST_F(Screen, TheBodyFollowsTheHistoryTheSearchAndTheLayout)
{
    ASSERT_NO_FATAL_FAILURE(open({{3, "终端", {}, true, "编译完成"}, {2, "画板", {}, false, "草图"}, {1}}));
    EXPECT_EQ(window().focusWidget(), &editor()) << "the search field has the keys from the start";
    // isVisibleTo asks whether the widget would show if the window did, so these checks tell the
    // layouts apart whatever the window's own state.
    EXPECT_TRUE(window().grid()->isVisibleTo(&window()));
    EXPECT_FALSE(window().stage()->isVisibleTo(&window()));

    // Chinese arrives through the input method.
    QInputMethodEvent chosen;
    chosen.setCommitString(QStringLiteral("草图"));
    QCoreApplication::sendEvent(&editor(), &chosen);
    EXPECT_EQ(model().query(), QStringLiteral("草图"));
    EXPECT_EQ(idsOf(model().shown()), QList<QUuid>{ids[1]});

    // Cleared first, or the typed letters would be appended to the committed text and the message
    // would quote both.
    editor().clear();
    QTest::keyClicks(&editor(), QStringLiteral("zzz"));
    EXPECT_FALSE(window().grid()->isVisibleTo(&window()));
    EXPECT_TRUE(window().message()->isVisibleTo(&window()));
    EXPECT_EQ(window().message()->text(), L("没有截图含有「%@」", QStringLiteral("zzz")));
    // The query is still zzz. Once a filter narrows the list too, the message stops quoting the
    // search text and turns general.
    model().setFilter({HistoryFilter::starred, {}});
    EXPECT_EQ(window().message()->text(), L("没有符合条件的截图"));

    // Tab switches even while nothing matches; with a match the carousel shows.
    EXPECT_TRUE(press(Qt::Key_Tab));
    // The starred filter stays set, so the stage can appear only because clearing the text leaves
    // a starred capture to show.
    window().searchField()->findChild<QToolButton *>("clearSearch")->click();
    EXPECT_TRUE(editor().text().isEmpty());
    EXPECT_TRUE(window().stage()->isVisibleTo(&window()));
    EXPECT_TRUE(window().strip()->isVisibleTo(&window()));
    EXPECT_FALSE(window().grid()->isVisibleTo(&window()));
    EXPECT_EQ(settings.value("historyLayout").toString(), "carousel");
    window().layoutPicker()->option(HistoryLayout::grid)->click();
    EXPECT_EQ(model().layout(), HistoryLayout::grid);
    EXPECT_EQ(window().focusWidget(), &editor()) << "the switch leaves the focus in the search";
}

// Tab from the carousel: the grid gets its size from the column only once it is shown, and the
// selected tile ends centred in that size, not in the one the grid had while hidden.
TEST_F(Screen, TabToTheGridCentresTheSelectedTileOnceLaidOut)
{
    QList<Shot> shots;
    for (int i = 0; i < 60; ++i)
        shots << Shot{60 - i};
    ASSERT_NO_FATAL_FAILURE(open(shots, HistoryLayout::carousel));
    // A capture from the middle of the history: near either end the scroll range would stop the
    // tile short of the centre.
    model().setSelectedID(ids[30]);
    // Lets whatever the selection has queued run while the grid is still hidden, so that the
    // centring seen below comes after the switch.
    QCoreApplication::processEvents();
    EXPECT_TRUE(press(Qt::Key_Tab));
    HistoryGridView &grid = *window().grid();
    // The grid is laid out from the event loop, so its rectangles are read only after the loop has
    // run for a while.
    QTest::qWait(50);
    ASSERT_TRUE(grid.isVisible());
    const QRectF tile = grid.tileRect(ids[30]);
    ASSERT_FALSE(tile.isEmpty());
    // The scroll bar holds whole numbers, so the centre may miss by a fraction; one unit is
    // allowed.
    EXPECT_NEAR(tile.center().y(), grid.viewport()->height() / 2.0, 1.0)
        << "tile at " << tile.top() << " in a viewport of " << grid.viewport()->height();
}

// Tiles, stage cards and strip cells are painted, not widgets: each still has its caption as
// tooltip and as the name of an accessible button, selected when it is the selection.
TEST_F(Screen, EveryPaintedCaptureHasItsCaptionAsTooltipAndAccessibleName)
{
    ASSERT_NO_FATAL_FAILURE(open({{3, "终端", {}, true, {}}, {2, "画板", {}, false, {}}, {1}}, HistoryLayout::carousel));
    model().setSelectedID(ids[1]);
    QTest::qWait(50);
    // A copy, since the model goes on changing in the loop when Tab switches the layout, and the
    // entry is compared until the end.
    const HistoryEntry selected = *model().selected();
    // widget and items are the same object seen through two types: as a QWidget for visibility,
    // accessibility and events, and as a HistoryItemView for the list of painted items.
    struct View {
        const char *name;
        QWidget *widget;
        HistoryItemView *items;
        qsizetype count;
    };
    // The grid has to come last: reaching it takes a Tab, which hides the stage and the strip.
    // With the middle one of three captures selected, the stage has one card on each side and so
    // shows all three.
    for (const View &view : {View{"stage", window().stage(), window().stage(), 3},
                             View{"strip", window().strip(), window().strip(), 3},
                             View{"grid", window().grid(), window().grid(), 3}}) {
        if (view.widget == window().grid()) {
            EXPECT_TRUE(press(Qt::Key_Tab));
            QTest::qWait(50);
        }
        ASSERT_TRUE(view.widget->isVisible()) << view.name;
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.widget);
        ASSERT_NE(list, nullptr) << view.name;
        // Fatal on a mismatch, because the loop below uses the child index to read items() as
        // well.
        ASSERT_EQ(list->childCount(), view.count) << view.name;
        int selectedSeen = 0;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *item = list->child(i);
            ASSERT_NE(item, nullptr) << view.name;
            EXPECT_EQ(item->role(), QAccessible::Button) << view.name;
            EXPECT_EQ(list->indexOfChild(item), i) << view.name;
            // Accessible child i and painted item i have to be the same capture, so name and
            // selected state are checked against the entry at that index.
            const HistoryEntry entry = view.items->items()[i].entry;
            EXPECT_EQ(item->text(QAccessible::Name), entry.caption()) << view.name;
            EXPECT_EQ(item->state().selected, entry.id == selected.id) << view.name;
            // The flag adds 0 or 1, so the total after the loop shows that exactly one child is
            // selected, not merely that the right one is.
            selectedSeen += item->state().selected;
        }
        EXPECT_EQ(selectedSeen, 1) << view.name;

        QRectF at;
        for (const HistoryItemView::Item &item : view.items->items())
            if (item.selected)
                at = item.rect;
        // The selection is the same in all three views, and so is the caption. A tip left over
        // from the previous view could otherwise pass for this one's.
        QToolTip::hideText();
        // A scroll area gets its mouse and help events through its viewport. The item's rectangle
        // is in the view's coordinates, so the event position is mapped from the view to the
        // target; for the stage and the strip both are one widget and the mapping changes nothing.
        QWidget *target = view.widget == window().grid() ? window().grid()->viewport() : view.widget;
        const QPoint centre = at.center().toPoint();
        QHelpEvent help(QEvent::ToolTip, target->mapFrom(view.widget, centre), view.widget->mapToGlobal(centre));
        QCoreApplication::sendEvent(target, &help);
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000)) << view.name;
        EXPECT_EQ(QToolTip::text(), selected.caption()) << view.name;
    }
}

// Opening, the column starts nearly 40 lower and nearly transparent (its first frame one step into
// the rise) and settles; the preview fades in growing,
// fades out when Space ends it, and goes at once when a click ends it.
TEST_F(Screen, TheColumnRisesAndThePreviewFades)
{
    // The last argument lets the browser animate, so everything below either catches a state early
    // in its animation or waits for the end.
    ASSERT_NO_FATAL_FAILURE(open({{2}, {1}}, HistoryLayout::carousel, true));
    QWidget *column = window().column();
    EXPECT_GT(column->y(), HistoryWindow::riseDistance * 3 / 4);
    EXPECT_LE(column->y(), HistoryWindow::riseDistance);
    auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(column->graphicsEffect());
    ASSERT_NE(opacity, nullptr);
    EXPECT_GT(opacity->opacity(), 0);
    EXPECT_LT(opacity->opacity(), 0.25);
    // Settled means both: the column is at 0 and its opacity effect has been removed, not just
    // left at full opacity.
    EXPECT_TRUE(QTest::qWaitFor([&] { return column->y() == 0 && !column->graphicsEffect(); }, 3000));

    auto *preview = window().findChild<HistoryPreview *>();
    ASSERT_NE(preview, nullptr);
    // The picture is waited for before Space is pressed, so that loading time does not mix with
    // the fade being checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().image(*model().selected()).isNull(); }, 3000));
    EXPECT_TRUE(press(Qt::Key_Space));
    EXPECT_TRUE(preview->isVisible());
    // Visible at once but not yet at full appearance, which tells a running fade from a preview
    // that simply pops up.
    EXPECT_LT(preview->appearance(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->appearance() == 1; }, 3000));
    EXPECT_TRUE(press(Qt::Key_Space));
    EXPECT_TRUE(preview->isVisible()) << "a key lets the preview fade out";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->isVisible(); }, 3000));

    EXPECT_TRUE(press(Qt::Key_Space));
    // The click has to meet a fully grown preview. During a fade, its vanishing could not be told
    // from an animation that was about to end anyway.
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->appearance() == 1; }, 3000));
    QTest::mouseClick(preview, Qt::LeftButton, {}, preview->rect().center());
    EXPECT_FALSE(preview->isVisible()) << "a click ends it at once";
    EXPECT_FALSE(model().previewing());
}

// Tiles scrolled under the grid's top edge fade into the backdrop there.
TEST_F(Screen, TheGridFadesAtItsEdges)
{
    QList<Shot> shots;
    for (int i = 0; i < 30; ++i)
        shots << Shot{30 - i};
    ASSERT_NO_FATAL_FAILURE(open(shots));
    HistoryGridView &grid = *window().grid();
    QTest::qWait(50);
    // Read before scrolling, because tile rectangles move with the scroll position and the new bar
    // value is worked out from this one.
    const QRectF first = grid.tileRect(model().gridSections()[0].entries[0].id);
    const QPointF origin = grid.viewport()->pos();
    // Scroll the first tile's picture block half under the top edge.
    grid.verticalScrollBar()->setValue(int(first.top() - origin.y() + 40));
    // Seen as the window shows it, over its backdrop.
    const QRect area(grid.viewport()->mapTo(&window(), QPoint()), grid.viewport()->size());
    const QImage shown = window().grab(area).toImage();
    // The grab is in device pixels while the tile and viewport figures are not. At a ratio of 2, a
    // point at y = 10 is read from row 20.
    const double ratio = double(shown.width()) / area.width();
    // Beside the thumbnail, where the block is its plain light fill.
    const int x = int(grid.tileRect(model().gridSections()[0].entries[0].id).left() + 5 - origin.x());
    // The samples scale with the viewport. At a height of 800 this is 28, so the tile is read at
    // 0, at 14 and at 32, and the backdrop in the first pixel column at 56.
    const int edge = int(area.height() * 0.035);
    const auto lightness = [&](int y) { return QColor(shown.pixel(int(x * ratio), int(y * ratio))).lightness(); };
    const int backdrop = QColor(shown.pixel(0, int(edge * 2 * ratio))).lightness();
    const int whole = lightness(edge + 4);
    EXPECT_GT(whole, backdrop + 4) << "the tile is whole below the fade";
    // With a backdrop lightness of 20 and a whole tile of 60, the very edge has to stay below 20 +
    // 40 / 4 = 30.
    EXPECT_LT(lightness(0), backdrop + (whole - backdrop) / 4) << "at the very edge the backdrop shows almost alone";
    EXPECT_LT(lightness(edge / 2), whole) << "halfway into the fade";
}

// An empty history differs from a search without matches: the empty state takes over, and the
// filters, picker and hints go along with both views.
TEST_F(Screen, AnEmptyHistoryShowsOnlyTheSearchAndTheMessage)
{
    ASSERT_NO_FATAL_FAILURE(open({}));
    EXPECT_TRUE(window().emptyState()->isVisibleTo(&window()));
    for (QWidget *absent : QList<QWidget *>{window().layoutPicker(), window().filters(), window().hints(),
                                            window().grid(), window().stage()})
        EXPECT_FALSE(absent->isVisibleTo(&window()));
    // The key is used up but the layout stays as it was, whereas with captures that are merely
    // filtered out Tab does switch.
    EXPECT_TRUE(press(Qt::Key_Tab)) << "Tab is the browser's even with nothing to switch";
    EXPECT_EQ(model().layout(), HistoryLayout::grid);
}

TEST_F(Screen, TheSearchFieldKeepsItsEditingKeys)
{
    ASSERT_NO_FATAL_FAILURE(open({{2}, {1}}));
    editor().setText(QStringLiteral("abc"));
    model().setQuery({});
    editor().setText(QStringLiteral("ab"));
    // The ctrl-c case is about copying selected text, so the text has to be selected before the
    // keys are tried.
    editor().selectAll();
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // The expected result of handleKey: false leaves the key to the text field, true means the
        // browser took it.
        bool used;
    };
    // Escape has to be last, as it closes the browser. It does so with text still in the field,
    // without clearing that first, and the single close counted afterwards shows that none of the
    // other keys closed anything.
    const QList<Case> withText{
        {"ctrl-backspace deletes text", Qt::Key_Backspace, Qt::ControlModifier, false},
        {"ctrl-c copies the selected text", Qt::Key_C, Qt::ControlModifier, false},
        {"space is typed", Qt::Key_Space, Qt::NoModifier, false},
        {"shift-left selects", Qt::Key_Left, Qt::ShiftModifier, false},
        {"escape closes at once", Qt::Key_Escape, Qt::NoModifier, true},
    };
    for (const Case &c : withText)
        EXPECT_EQ(press(c.key, c.modifiers), c.used) << c.name;
    EXPECT_EQ(closes, 1);
}

TEST_F(Screen, AnInputMethodCompositionKeepsEveryKey)
{
    ASSERT_NO_FATAL_FAILURE(open({{2}, {1}}));
    // Text still being composed, with nothing committed. From here until the commit the input
    // method needs keys such as Return and Escape itself.
    QInputMethodEvent composing(QStringLiteral("jie"), {});
    QCoreApplication::sendEvent(&editor(), &composing);
    for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space, Qt::Key_Left, Qt::Key_Tab})
        EXPECT_FALSE(press(key)) << key;
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("截"));
    QCoreApplication::sendEvent(&editor(), &committed);
    EXPECT_EQ(model().query(), QStringLiteral("截"));
    // The same key that was refused during the composition now closes the browser. One close in
    // all shows that the earlier Escape did nothing.
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_EQ(closes, 1);
}

TEST_F(Screen, TheCarouselWheelStepsByDistanceAndByTime)
{
    QList<Shot> shots;
    for (int i = 10; i > 0; --i)
        shots << Shot{i};
    ASSERT_NO_FATAL_FAILURE(open(shots, HistoryLayout::carousel));
    model().setSelectedID(ids[0]);
    const auto at = [this] { return *model().selectedIndex(); };

    // A trackpad gesture: -130 is two steps newer and -18 kept; +20 then leaves +2.
    EXPECT_TRUE(wheel({0, -130}, {}, 1000, Qt::ScrollBegin));
    EXPECT_EQ(at(), 2);
    EXPECT_TRUE(wheel({0, 20}, {}, 1010, Qt::ScrollUpdate));
    EXPECT_EQ(at(), 2);
    // Two steps took 130 - 18 = 112, so one step is 56. The kept 2 and these 60 make 62, enough
    // for one step back from 2 to 1.
    EXPECT_TRUE(wheel({0, 60}, {}, 1020, Qt::ScrollUpdate));
    EXPECT_EQ(at(), 1) << "the carry reached 62";
    // The distance would be enough for several steps, yet the index stays. The event still counts
    // as used.
    EXPECT_TRUE(wheel({-500, 0}, {}, 1030, Qt::ScrollMomentum));
    EXPECT_EQ(at(), 1) << "inertia never moves";

    // Five wheel clicks within 50 ms are one step; a later one another.
    for (ulong t : {2000, 2010, 2020, 2030, 2040})
        EXPECT_TRUE(wheel({}, {0, -120}, t));
    // The click at 2000 moves from 1 to 2; the four after it come within 40 ms and are used up
    // without a step.
    EXPECT_EQ(at(), 2);
    EXPECT_TRUE(wheel({}, {0, 120}, 2100));
    EXPECT_EQ(at(), 1);

    model().setPreviewing(true);
    // Long after the last click, so the time limit cannot be what holds the selection still.
    EXPECT_TRUE(wheel({}, {0, -120}, 3000));
    EXPECT_EQ(at(), 1) << "the wheel rests while previewing";
}

TEST_F(Screen, TheHintBarDropsGroupsAsItNarrows)
{
    ASSERT_NO_FATAL_FAILURE(open({{2}, {1}}));
    const HistoryHints &hints = *window().hints();
    using V = HistoryHints::Variant;
    // Widths depend on the font, so the test takes them from the bar itself and checks only their
    // order and the choices around them.
    const double full = hints.barWidth(V::full), compact = hints.barWidth(V::compact);
    // The order has to be strict, or one less than the full width would not be sure to have room
    // for the compact bar. If full were 600 and compact 400, then 600 gives full, 599 compact and
    // 399 essential.
    ASSERT_GT(full, compact);
    ASSERT_GT(compact, hints.barWidth(V::essential));
    EXPECT_EQ(hints.variantFor(full), V::full);
    EXPECT_EQ(hints.variantFor(full - 1), V::compact);
    EXPECT_EQ(hints.variantFor(compact - 1), V::essential);
    // Essential is the last resort and is chosen even where it does not fit.
    EXPECT_EQ(hints.variantFor(10), V::essential);
    const auto labels = [](HistoryLayout layout, V variant) {
        QStringList list;
        // Label and note are joined into one string, and contains() compares whole entries.
        // Finding the bare copy label in the essential variant therefore proves that its
        // double-click note is gone, while compact still has it.
        for (const auto &group : HistoryHints::groups(layout, variant))
            for (const auto &hint : group)
                list << hint.label + hint.note;
        return list;
    };
    EXPECT_TRUE(labels(HistoryLayout::grid, V::compact).contains(L("复制") + L("或双击")));
    EXPECT_TRUE(labels(HistoryLayout::grid, V::essential).contains(L("复制")));
    EXPECT_FALSE(labels(HistoryLayout::grid, V::essential).contains(L("预览")));
    EXPECT_TRUE(labels(HistoryLayout::carousel, V::full).contains(L("切换到平铺")));
    EXPECT_FALSE(labels(HistoryLayout::carousel, V::compact).contains(L("钉住")));
}
