// The overlay's outcomes against a fake desktop (one offscreen screen): drags, clicks, parked
// clicks, minimum sizes, keys, Shift, refusals; and the surface's drag rectangle and size label.
#include "Selection/SelectionOverlay.h"
#include "Common/WorkPools.h"
#include "PrivateSettings.h"
#include "ScreenAccess.h"
#include "Selection/OverlayWindow.h"
#include "Selection/SelectionRatioBar.h"
#include "Selection/SelectionSurface.h"
#include "Settings/Settings.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSemaphore>
#include <QTest>

namespace {

// The fake platform gives this id for whatever screen it is asked about, so expected targets can
// be written with it.
constexpr uint32_t displayID = 7;

// Stands in for the screen, the window list and the pointer. The gates are semaphores that start
// open with 1000 permits: a test takes all 1000 to hold the answers back and returns them to let
// the answers through. They are shared pointers because a capture task may still hold one after
// the desk is gone.
struct FakeDesk {
    QPointF pointer{400, 300};
    QList<WindowCandidate> candidates;
    std::shared_ptr<QSemaphore> listGate = std::make_shared<QSemaphore>(1000);
    std::shared_ptr<QSemaphore> shotGate = std::make_shared<QSemaphore>(1000);
    bool declines = false;
    std::chrono::milliseconds wait{1000};

    SelectionPlatform platform()
    {
        SelectionPlatform p;
        const QSize size = QGuiApplication::primaryScreen()->geometry().size();
        // Size, gate and refusal are copied when platform() runs, so a test has to set them before
        // it starts the overlay. Only the pointer is read live from the desk, which therefore must
        // outlive the overlay.
        p.screenshot = [size, gate = shotGate, declines = declines](const CaptureTarget &) {
            return runTask(WorkPools::capture(), [size, gate, declines] {
                // Taking one permit and giving it back passes straight through an open gate, waits
                // at a closed one and leaves the count as it was.
                gate->acquire();
                gate->release();
                if (declines)
                    throw ScreenCaptureDeclined();
                QImage img(size, QImage::Format_RGB32);
                img.fill(QColor(40, 90, 160));
                return CaptureEngine::Shot{img, 1};
            });
        };
        // The wait blocks the calling thread. Tests run the event loop while this gate is closed,
        // which works only if the overlay asks for the list away from the GUI thread.
        p.windowCandidates = [list = candidates, gate = listGate] {
            gate->acquire();
            gate->release();
            return list;
        };
        p.isUserDeclined = [](const std::exception_ptr &e) { return CaptureEngine::isUserDeclined(e); };
        p.displayID = [](const QScreen *) { return std::optional<uint32_t>(displayID); };
        p.pointer = [this] { return pointer; };
        // There is no application in front, so the overlay has no earlier owner of the focus here.
        p.frontmost = [] { return std::optional<RunningApplication>(); };
        p.snapshotWait = wait;
        return p;
    }
};

class Overlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto settings = Settings::open();
        settings->remove(QStringLiteral("shotSelectionRatio"));
        settings->remove(QStringLiteral("recordSelectionRatio"));
    }
    void TearDown() override
    {
        // The overlay goes first; a panel it handed over for the editor can still be left. The
        // loop deletes those, and for other widgets the cast gives null, which delete ignores.
        overlay.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            delete qobject_cast<OverlayWindow *>(w);
    }

    // Takes the desk as it is at this moment and returns without waiting, so a test can look at
    // the overlay before its picture or window list is there. An overlay from an earlier start is
    // destroyed once the new one exists.
    void start(CaptureAction action, bool freezes = true)
    {
        overlay = std::make_unique<SelectionOverlay>(
            action, freezes,
            [this](std::optional<SelectionResult> r) {
                ++completions;
                result = r;
                // Noted along with the errors in one list, so that a test can check the order of
                // the two callbacks.
                events.append(QStringLiteral("complete"));
            },
            [this](std::exception_ptr) { events.append(QStringLiteral("error")); }, desk.platform());
        overlay->show();
    }
    void startReady(CaptureAction action, bool freezes = true)
    {
        start(action, freezes);
        // Scrolling picks regions only and never lists windows.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return overlay->isShown() && (overlay->candidatesReady() || action.scrolls()); }));
    }
    SelectionSurface *surface() { return overlay->surfaces().value(0); }

    // Sets the fake pointer too, so that the event and the platform agree on the position. The
    // event is delivered before sendEvent returns, so its effects can be checked at once. One
    // point serves as local and global position, which fits a screen starting at (0, 0).
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
    {
        desk.pointer = at;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, at, button, buttons, mods);
        QApplication::sendEvent(surface(), &e);
    }
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = {})
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
        mouse(QEvent::MouseMove, to, Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, mods);
    }
    // Press, a move of no length and release at one point: the overlay has to tell it from a drag
    // by the distance.
    void click(QPointF at) { drag(at, at); }

    FakeDesk desk;
    std::unique_ptr<SelectionOverlay> overlay;
    int completions = 0;
    std::optional<SelectionResult> result;
    QStringList events;
};

} // namespace

TEST_F(Overlay, ADragGivesAPixelAlignedRegionAndTheFrozenScreen)
{
    startReady(CaptureAction::quickCopy);
    ASSERT_EQ(overlay->panels().size(), QGuiApplication::screens().size());
    EXPECT_TRUE(overlay->tookKeyboard());
    // The region grows outwards to whole pixels: x from 100.4 to 300.3 becomes 100 to 301, a width
    // of 201, and y from 100 to 250.6 becomes 100 to 251, a height of 151.
    drag({100.4, 100}, {300.3, 250.6});
    ASSERT_EQ(completions, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->target, CaptureTarget::display(displayID, QRectF(100, 100, 201, 151)));
    EXPECT_EQ(result->region, QRectF(100, 100, 201, 151));
    EXPECT_EQ(result->screen, QGuiApplication::screens().first());
    EXPECT_FALSE(result->ratio);
    EXPECT_EQ(result->windowAlpha, 1);
    EXPECT_EQ(result->frozen.pixelColor(5, 5), QColor(40, 90, 160));
    // The in-place editor continues in the panel of the selection's screen.
    ASSERT_TRUE(result->window);
    EXPECT_TRUE(result->window->isVisible());
    delete result->window.data();
}

TEST_F(Overlay, OnlyTheEditorActionsKeepAPanel)
{
    startReady(CaptureAction::quickPin, false);
    drag({10, 10}, {50, 50});
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->window);
    EXPECT_TRUE(result->frozen.isNull()); // not frozen: the capture flow captures live
}

TEST_F(Overlay, AClickPicksTheWindowUnderItOrElseTheScreen)
{
    desk.candidates = {WindowCandidate(42, QStringLiteral("Notes"), QRectF(50, 50, 200, 100), {}, std::nullopt, 0.5)};
    startReady(CaptureAction::quickSave);
    // A move with no button held sets the hovered window; the click below then takes it.
    mouse(QEvent::MouseMove, {60, 60}, Qt::NoButton);
    EXPECT_EQ(overlay->hovered()->id, 42u);
    EXPECT_EQ(surface()->windowRect(), QRectF(50, 50, 200, 100));
    EXPECT_EQ(surface()->hoverTarget(), SelectionHoverTarget::windowNamed(QStringLiteral("Notes")));
    click({60, 60});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->target, CaptureTarget::window(42));
    EXPECT_EQ(result->region, QRectF(50, 50, 200, 100));
    // The window's own opacity travels with the result; for a region or a screen it is 1.
    EXPECT_EQ(result->windowAlpha, 0.5);
    EXPECT_FALSE(result->ratio);
    delete result->window.data();

    result.reset();
    startReady(CaptureAction::quickPin);
    click({500, 500});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->target, CaptureTarget::display(displayID));
    EXPECT_EQ(result->region, QRectF(QGuiApplication::primaryScreen()->geometry()));
}

TEST_F(Overlay, AClickBeforeTheWindowListIsParkedAndADragDropsIt)
{
    desk.candidates = {WindowCandidate(42, QStringLiteral("Notes"), QRectF(50, 50, 200, 100))};
    // With all permits taken the list stays outstanding. The test uses start and not startReady,
    // which would wait for that list.
    desk.listGate->acquire(1000);
    start(CaptureAction::quickPin);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isShown(); }));
    // The overlay cannot know yet which window lies here, so it keeps the click and completes only
    // when the list comes.
    click({60, 60});
    EXPECT_EQ(completions, 0);
    desk.listGate->release(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }));
    EXPECT_EQ(result->target, CaptureTarget::window(42));

    result.reset();
    completions = 0;
    desk.listGate->acquire(1000);
    start(CaptureAction::quickPin);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isShown(); }));
    click({60, 60});
    // The move is about 1.8 points long, under the 4 that make a drag.
    drag({300, 300}, {301, 301.5}); // too short to be a drag, so a click again: parked anew
    drag({300, 300}, {310, 310}); // a real drag drops the parked click
    // The drag completes with the gate still closed, since a region needs no window list.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(result->target, CaptureTarget::display(displayID, QRectF(300, 300, 10, 10)));
    // Opens the gate again, so that the task still waiting for the list can end.
    desk.listGate->release(1000);
}

TEST_F(Overlay, RegionsBelowTheActionsMinimumSelectNothing)
{
    // The widths lie on either side of each limit: 47 and 48 for scrolling, 63 and 64 for
    // recording, 1 and 2 for the rest. The two flags are separate because a tiny quickCopy region
    // selects nothing but gives no warning either.
    struct Case {
        CaptureAction action;
        QSizeF size;
        bool selects;
        bool warns;
    } cases[] = {
        {CaptureAction::scrollCopy, {47, 200}, false, true}, {CaptureAction::scrollSave, {48, 100}, true, false},
        {CaptureAction::record, {63, 100}, false, true},     {CaptureAction::record, {64, 64}, true, false},
        {CaptureAction::quickCopy, {1, 50}, false, false},   {CaptureAction::quickText, {2, 2}, true, false},
    };
    for (const Case &c : cases) {
        result.reset();
        completions = 0;
        startReady(c.action);
        // Out by 4 points or more and back, so a drag however small the region.
        mouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
        mouse(QEvent::MouseMove, {120, 120}, Qt::LeftButton);
        const QPointF end = QPointF(100, 100) + QPointF(c.size.width(), c.size.height());
        mouse(QEvent::MouseMove, end, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, end, Qt::NoButton);
        EXPECT_EQ(completions == 1, c.selects) << c.action.rawValue() << " " << c.size.width();
        if (!c.selects) {
            EXPECT_EQ(surface()->smallSelection(), c.warns);
            // A selection that was refused leaves the overlay open, so it is ended here before the
            // next case.
            overlay->finish(std::nullopt);
        } else {
            EXPECT_EQ(result->region.size(), c.size);
            // Does nothing for an action that keeps no panel, as the pointer is null then.
            delete result->window.data();
        }
    }
}

TEST_F(Overlay, FourPointsMakeADragAndLessIsAClick)
{
    startReady(CaptureAction::quickPin);
    // 3.9 points stay below the limit of 4. The desk has no windows, so the click falls to the
    // screen.
    drag({100, 100}, {103.9, 100});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->target, CaptureTarget::display(displayID)); // a click: the whole screen
    result.reset();
    startReady(CaptureAction::scrollCopy);
    drag({100, 100}, {102, 100}); // a click while scrolling only warns
    EXPECT_FALSE(result);
    EXPECT_TRUE(surface()->smallSelection());
}

TEST_F(Overlay, ShiftMakesAFreeDragSquareButLeavesAFixedRatioAlone)
{
    startReady(CaptureAction::quickPin);
    drag({100, 100}, {300, 200}, Qt::ShiftModifier);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ratio, AspectRatio(1, 1));
    EXPECT_EQ(result->region.width(), result->region.height());

    result.reset();
    // Stored before the start, so that the next overlay opens with it.
    CaptureAction(CaptureAction::quickPin).setSelectionRatio(CanvasRatio::wide);
    startReady(CaptureAction::quickPin);
    drag({100, 100}, {420, 400}, Qt::ShiftModifier);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ratio, AspectRatio(16, 9));
    // The drag covers 320 × 300. At 16:9 the full width needs a height of 180, which fits; the
    // full height would need a width of about 533. Shift would have asked for a square, but the
    // fixed ratio wins.
    EXPECT_EQ(result->region, QRectF(100, 100, 320, 180));
}

TEST_F(Overlay, RatioKeysPickOnEveryScreenForActionsWithABar)
{
    startReady(CaptureAction::quickPin);
    QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
    EXPECT_TRUE(overlay->handleKey(&three));
    // Read through another action than the one on the screen: the two share one stored ratio.
    EXPECT_EQ(CaptureAction(CaptureAction::quickCopy).selectionRatio(), CanvasRatio::square);
    for (SelectionSurface *s : overlay->surfaces()) {
        EXPECT_EQ(s->ratio, CanvasRatio::square);
        EXPECT_EQ(s->optionsBar()->selectedRatio(), CanvasRatio::square);
    }
    // With Control the key is no ratio key and is left unhandled, while the keypad and Shift below
    // make no difference.
    QKeyEvent commandThree(QEvent::KeyPress, Qt::Key_3, Qt::ControlModifier, QStringLiteral("3"));
    EXPECT_FALSE(overlay->handleKey(&commandThree));
    QKeyEvent keypadZero(QEvent::KeyPress, Qt::Key_0, Qt::KeypadModifier | Qt::ShiftModifier, QStringLiteral("0"));
    EXPECT_TRUE(overlay->handleKey(&keypadZero));
    EXPECT_EQ(CaptureAction(CaptureAction::quickPin).selectionRatio(), CanvasRatio::automatic);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_FALSE(overlay->handleKey(&enter));
    overlay->finish(std::nullopt);

    // This action has no ratio bar, so the same key is refused.
    startReady(CaptureAction::quickText);
    EXPECT_FALSE(surface()->optionsBar());
    EXPECT_FALSE(overlay->handleKey(&three));
}

TEST_F(Overlay, EscapeAndARightClickCancel)
{
    startReady(CaptureAction::quickCopy);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(surface(), &escape);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(result);
    // The callback runs once for an overlay, whatever comes after the first outcome.
    overlay->finish(std::nullopt); // a second outcome is ignored
    EXPECT_EQ(completions, 1);

    startReady(CaptureAction::record);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton, {});
    QApplication::sendEvent(surface(), &right);
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(result);
}

TEST_F(Overlay, ARefusedCaptureEndsWithoutAResultThenReportsTheError)
{
    desk.declines = true;
    start(CaptureAction::quickCopy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }));
    // The error is already in the list when the wait for the completion ends: it follows at once,
    // and after the overlay has given its empty result.
    EXPECT_EQ(events, (QStringList{QStringLiteral("complete"), QStringLiteral("error")}));
    EXPECT_FALSE(result);
}

TEST_F(Overlay, PanelsAndKeyboardDoNotWaitLongerThanTheSnapshotWait)
{
    // The picture is held back, so the overlay can appear only because its 50 milliseconds run
    // out. It then has no frozen picture but already has the keyboard.
    desk.shotGate->acquire(1000);
    desk.wait = std::chrono::milliseconds(50);
    start(CaptureAction::quickCopy);
    EXPECT_FALSE(overlay->isShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isShown(); }, 2000));
    EXPECT_TRUE(overlay->tookKeyboard());
    EXPECT_TRUE(surface()->frozen().isNull());
    desk.shotGate->release(1000);
    // A picture arriving late still freezes its screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !surface()->frozen().isNull(); }));
    overlay->finish(std::nullopt);
}

TEST(SelectionSurface, DragRectKeepsTheRatioInDevicePixelsAndLabelsPoints)
{
    // Never shown, so it has no window: two device pixels per point.
    SelectionSurface surface(QSize(1440, 900), CaptureAction::quickEdit, 0, 0);
    EXPECT_EQ(surface.backingScale(), 2);
    surface.ratio = CanvasRatio::automatic;
    surface.dragFrom = QPointF(10, 20);
    surface.dragTo = QPointF(110.3, 70);
    surface.setDragMoved(true);
    EXPECT_EQ(surface.dragRect(), QRectF(10, 20, 100.3, 50).normalized());
    const auto area = surface.activeArea();
    ASSERT_TRUE(area);
    // The right edge 110.3 moves out to 110.5, the next half point at a scale of 2, so the width
    // is 100.5. The label shows whole points and rounds this to 101.
    EXPECT_EQ(area->rect, QRectF(10, 20, 100.5, 50));
    EXPECT_EQ(area->label, QStringLiteral("101 × 50 pt"));

    surface.squareHeld = true;
    EXPECT_EQ(surface.dragRatio(), CanvasRatio::square);
    EXPECT_TRUE(surface.activeArea()->label->startsWith(QStringLiteral("1:1  ·  ")));

    surface.squareHeld = false;
    surface.ratio = CanvasRatio::wide;
    surface.dragTo = QPointF(433.7, 900);
    const QRectF r = *surface.dragRect();
    // In device pixels the width is a multiple of 16 and the height the same multiple of 9, so the
    // ratio is exact. For example 832 × 468 pixels, or 416 × 234 points, is 52 steps of each.
    EXPECT_EQ(std::fmod(r.width() * 2, 16), 0);
    EXPECT_EQ(r.width() * 2 / 16, r.height() * 2 / 9);
    EXPECT_TRUE(surface.activeArea()->label->startsWith(QStringLiteral("16:9  ·  ")));

    // Dragging up and left of the start works the same way.
    surface.ratio = CanvasRatio::automatic;
    surface.dragTo = QPointF(-50, -50);
    // The end of the drag lies outside the surface and is held at its corner (0, 0). The rectangle
    // thus runs from there to the start at (10, 20), with a positive size.
    EXPECT_EQ(surface.dragRect(), QRectF(0, 0, 10, 20));
}
