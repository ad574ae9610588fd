// What goes with a pin: the bar near the pointer, the zoom badge, the head, the ring menu, editing
// the marks again, and arranging a screen's pins. Time and the pointer are the test's; motion is
// reduced, so nothing glides.
#include "../Shell/ManualClock.h"
#include "Common/Symbols.h"
#include "Editor/EditorCanvas.h"
#include "Editor/EditorToolbar.h"
#include "Editor/ToolTip.h"
#include "Editor/ToolbarButton.h"
#include "Pins/PinAction.h"
#include "Pins/PinBar.h"
#include "Pins/PinEditor.h"
#include "Pins/PinHead.h"
#include "Pins/PinHint.h"
#include "Pins/PinList.h"
#include "Pins/PinRing.h"
#include "Pins/PinView.h"
#include "Pins/PinWindow.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class PinPieces : public ::testing::Test {
protected:
    PinPieces()
    {
        PinList::Host host;
        host.deliver = [this](const QImage &image, double, CaptureAction action) {
            delivered.append({image, action});
            return QtFuture::makeReadyFuture(std::optional<Delivered>());
        };
        host.saveAs = [](const QImage &, double) { return QtFuture::makeReadyFuture(true); };
        host.canSaveAs = [] { return true; };
        host.toast = [](const QString &, const QString &) {};
        host.showError = [](const std::exception &) {};
        host.environment.makeTimer = clock.timers();
        host.environment.pointer = [this] { return pointer; };
        host.environment.buttons = [] { return Qt::MouseButtons(); };
        host.environment.reducesMotion = [] { return true; };
        host.environment.windowOrigin = [this](const QWidget &) { return server; };
        list = std::make_unique<PinList>(std::move(host));
    }
    ~PinPieces() override
    {
        list.reset();
        QCoreApplication::processEvents();
    }

    // Where the X server would say a pin is; none: it says nothing.
    std::optional<QPoint> server;

    PinWindow &pinAt(QRect frame, QColor color = Qt::red)
    {
        QImage image(frame.size(), QImage::Format_ARGB32);
        image.fill(color);
        return list->pin(image, frame, 1);
    }
    static void enter(QWidget *w)
    {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(w, &e);
    }
    static void leave(QWidget *w)
    {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }
    static QString tipText(PinWindow &pin) { return pin.hint()->tip()->hint().title; }

    ManualClock clock;
    QPointF pointer{5000, 5000};
    QList<std::pair<QImage, CaptureAction>> delivered;
    std::unique_ptr<PinList> list;
};

} // namespace

TEST_F(PinPieces, TheBarShowsNearThePointerAndHidesAfterItLeaves)
{
    PinWindow &pin = pinAt({100, 100, 200, 100});
    PinBar *bar = pin.bar();
    EXPECT_EQ(bar->barSize(), QSize(304, 42));
    ASSERT_TRUE(bar->isVisible()) << "a new pin starts with its bar";
    EXPECT_EQ(bar->geometry(), QRect(48, 208, 304, 42));
    EXPECT_FALSE(bar->button(PinAction::actualSize)->isEnabled());
    EXPECT_FALSE(bar->button(PinAction::arrangeRows)->isEnabled());
    clock.advance(2499ms);
    EXPECT_TRUE(bar->isVisible());
    clock.advance(1ms);
    EXPECT_FALSE(bar->isVisible());

    pointer = {200, 150};
    enter(pin.view());
    EXPECT_TRUE(bar->isVisible());
    leave(pin.view());
    pointer = {200, 204}; // the gap down to the bar
    clock.advance(350ms * 4);
    EXPECT_TRUE(bar->isVisible());
    pointer = {700, 500};
    clock.advance(350ms);
    EXPECT_FALSE(bar->isVisible());

    // A second pin on the screen: the bars offer arranging.
    pinAt({400, 300, 100, 100});
    EXPECT_TRUE(bar->button(PinAction::arrangeRows)->isEnabled());
    EXPECT_TRUE(bar->button(PinAction::arrangeColumns)->isEnabled());
}

TEST_F(PinPieces, AZoomShowsItsPercentageForAMoment)
{
    PinWindow &pin = pinAt({100, 100, 200, 100});
    pin.zoomBy(std::log(1.5));
    EXPECT_EQ(tipText(pin), "150%");
    EXPECT_TRUE(pin.hintShowsZoom());
    EXPECT_EQ(pin.hint()->geometry().bottom() + 1, pin.view()->geometry().bottom() + 1 - 12);
    EXPECT_TRUE(pin.bar()->button(PinAction::actualSize)->isEnabled());
    clock.advance(899ms);
    EXPECT_TRUE(pin.hint()->isVisible());
    clock.advance(1ms);
    EXPECT_FALSE(pin.hint()->isVisible());

    // A tooltip shown meanwhile replaces the badge and stays.
    pin.zoomBy(0.1);
    pin.bar()->button(PinAction::copy)->onHover(true);
    EXPECT_EQ(tipText(pin), "拷贝");
    EXPECT_FALSE(pin.hintShowsZoom());
    clock.advance(2s);
    EXPECT_TRUE(pin.hint()->isVisible());
    pin.bar()->button(PinAction::copy)->onHover(false);
    EXPECT_FALSE(pin.hint()->isVisible());
}

TEST_F(PinPieces, TheHeadMovesAndClosesThePin)
{
    PinWindow &pin = pinAt({300, 300, 200, 150});
    PinHead *head = pin.head();
    EXPECT_TRUE(head->isVisible());
    EXPECT_EQ(head->pos(), QPoint(277, 277));
    EXPECT_TRUE(head->containsGlobal({296.5, 296.5}));
    EXPECT_FALSE(head->containsGlobal({279, 279}));
    head->onPress(false);
    head->onDrag({30.4, -20.5});
    head->onRelease();
    EXPECT_EQ(pin.frame().topLeft(), QPointF(330, 279));
    QCoreApplication::processEvents();
    EXPECT_EQ(head->pos(), QPoint(307, 256)) << "the head follows";
    head->onPress(true);
    EXPECT_TRUE(pin.isClosed());
}

TEST_F(PinPieces, TheRingOpensOnTheHeadAndRunsAPickedCommand)
{
    PinWindow &pin = pinAt({300, 300, 200, 150});
    pointer = {296.5, 296.5}; // the ball
    pin.head()->onHover(true);
    clock.advance(249ms);
    EXPECT_EQ(pin.ring(), nullptr);
    clock.advance(1ms);
    PinRing *ring = pin.ring();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->layout().radius, 72);
    EXPECT_EQ(ring->size(), QSize(190, 190));
    const QList<ToolbarButton *> buttons = ring->buttons();
    ASSERT_EQ(buttons.size(), 8);
    EXPECT_EQ(buttons[2]->accessibleName(), "保存并关闭");
    EXPECT_FALSE(buttons[4]->isEnabled()) << "already at its actual size";
    EXPECT_FALSE(buttons[5]->isEnabled()) << "alone on its screen";
    // The first disc sits straight above the ball.
    EXPECT_EQ(ring->mapToGlobal(ring->discFrame(0).center()), QPoint(296, 224));

    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(pin.ring(), nullptr);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].second, CaptureAction::quickCopy);

    // Leaving the head before the pause is up opens nothing.
    pin.head()->onHover(true);
    pin.head()->onHover(false);
    clock.advance(1s);
    EXPECT_EQ(pin.ring(), nullptr);
}

// From the first moment of editing only the shown bars take the panel: no band where the
// toolbar's hidden buttons were, before the layout had settled.
TEST_F(PinPieces, TheEditingPanelIsMaskedToItsShownBarsFromTheStart)
{
    PinWindow &pin = pinAt({100, 100, 200, 100}, Qt::white);
    pin.beginEditing();
    PinEditor *editor = pin.editor();
    ASSERT_NE(editor, nullptr);
    const QRegion first = editor->panel()->mask();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    editor->placeBar();
    const QRegion settled = editor->panel()->mask();
    EXPECT_EQ(first.boundingRect(), settled.boundingRect());
    EXPECT_EQ(settled.boundingRect().width(), editor->toolbar()->width());
    EXPECT_LT(settled.boundingRect().width(), editor->panel()->width());
}

TEST_F(PinPieces, MarksStayEditableAtTheSameSizeOnly)
{
    PinWindow &pin = pinAt({100, 100, 200, 100}, Qt::white);
    const QImage original = pin.image();
    pin.beginEditing();
    PinEditor *editor = pin.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(pin.bar()->isVisible());
    EditorCanvas *canvas = editor->canvas();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(canvas, QPoint(50, 40));
    QTest::mouseMove(canvas, QPoint(80, 60));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(80, 60));
    ASSERT_EQ(canvas->annotations().size(), 1u);
    QTest::keyClick(canvas, Qt::Key_Return);
    EXPECT_FALSE(pin.isEditing());
    ASSERT_EQ(pin.marks().size(), 1u);
    EXPECT_EQ(pin.unmarked(), original);
    EXPECT_NE(pin.image().pixel(20, 40), original.pixel(20, 40)) << "the rectangle's left side";
    EXPECT_EQ(pin.image().pixel(50, 40), original.pixel(50, 40)) << "its inside";
    EXPECT_TRUE(pin.bar()->isVisible());

    // Again at the same size: the rectangle can still be moved or erased. Esc drops the tool, a
    // second Esc finishes.
    pin.beginEditing();
    EXPECT_EQ(pin.editor()->canvas()->annotations().size(), 1u);
    QTest::keyClick(pin.editor()->canvas(), Qt::Key_Escape);
    EXPECT_TRUE(pin.isEditing());
    QTest::keyClick(pin.editor()->canvas(), Qt::Key_Escape);
    EXPECT_FALSE(pin.isEditing());
    EXPECT_FALSE(pin.isClosed());

    // Zoomed, the marks are part of the picture; cancelling changes nothing.
    const QImage marked = pin.image();
    pin.zoomBy(0.3);
    pin.beginEditing();
    EXPECT_TRUE(pin.editor()->canvas()->annotations().empty());
    EXPECT_EQ(pin.editor()->base(), marked);
    pin.editor()->perform(EditorCommand::cancel);
    EXPECT_EQ(pin.image(), marked);
    EXPECT_EQ(pin.marks().size(), 1u);

    // Copying while editing finishes the edit first.
    pin.beginEditing();
    QTest::keyClick(pin.editor()->canvas(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(pin.isEditing());
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].first, marked);
}

TEST_F(PinPieces, ArrangingLinesUpTheScreensPins)
{
    PinWindow &a = pinAt({300, 300, 100, 100});
    PinWindow &b = pinAt({50, 50, 200, 100});
    PinWindow &c = pinAt({500, 100, 100, 50});
    list->arrange(PinArrangement::horizontal);
    EXPECT_EQ(b.frame(), QRectF(50, 50, 200, 100));
    EXPECT_EQ(a.frame(), QRectF(270, 50, 100, 100));
    EXPECT_EQ(c.frame(), QRectF(390, 50, 100, 50));
    // From a pin's own bar, down.
    a.bar()->button(PinAction::arrangeColumns)->click();
    EXPECT_EQ(b.frame(), QRectF(50, 50, 200, 100));
    EXPECT_EQ(a.frame(), QRectF(50, 170, 100, 100));
    EXPECT_EQ(c.frame(), QRectF(50, 290, 100, 50));
    EXPECT_DOUBLE_EQ(a.zoom(), 1);
}

TEST_F(PinPieces, AStaleReportOfThePanelsPlaceIsPutRightAndAForeignMoveKept)
{
    PinWindow &pin = pinAt(QRect(100, 120, 80, 60));
    pinAt(QRect(400, 120, 80, 60));
    // Qt reports the corner of the root while the server still shows the pin where it was put.
    server = QPoint(100, 120);
    pin.view()->move(0, 0);
    EXPECT_EQ(pin.view()->pos(), QPoint(100, 120));
    EXPECT_EQ(pin.frame(), QRectF(100, 120, 80, 60));
    EXPECT_EQ(pin.head()->pos(), QPoint(100 - 23, 120 - 23)) << "the head follows where the pin shows";

    // The window manager moved it (the server agrees with the report): that is where it is now, and
    // arranging starts from there.
    server = QPoint(300, 300);
    pin.view()->move(300, 300);
    EXPECT_EQ(pin.frame(), QRectF(300, 300, 80, 60));
    server = std::nullopt;
    list->arrange(PinArrangement::horizontal);
    EXPECT_EQ(list->frames(), (QList<QRectF>{QRectF(300, 120, 80, 60), QRectF(400, 120, 80, 60)}));
}

TEST(PinHeadArt, DrawnOncePerScaleOfTheScreen)
{
    PinHead head;
    ASSERT_TRUE(head.renderArt(1));
    EXPECT_FALSE(head.renderArt(1)) << "placing the head again on the same screen draws nothing";
    EXPECT_EQ(head.art().size(), QSize(50, 50));
    ASSERT_TRUE(head.renderArt(2)) << "a screen of another scale";
    EXPECT_EQ(head.art().size(), QSize(100, 100));
    EXPECT_EQ(head.art().devicePixelRatio(), 2);
    // The ball's centre, (19.5, 19.5) points, is red at both scales.
    const QColor ball = head.art().pixelColor(39, 39);
    EXPECT_GT(ball.red(), 150);
    EXPECT_LT(ball.green(), 120);
    EXPECT_EQ(head.art().pixelColor(2, 2).alpha(), 0);
}

TEST(PinActionLooks, EveryActionNamesAnIconOfTheSet)
{
    for (PinAction action : PinActions::ringOrder())
        EXPECT_TRUE(Symbols::isKnown(PinActions::look(action).symbol)) << PinActions::look(action).symbol.toStdString();
}
