// The desk window: its keys, zoom and fit mode, the close question and the look preview, with a
// dress hook the test completes by hand.
#include "Desk/EditorDesk.h"

#include "../Editor/EditorTestSupport.h"
#include "Desk/DeskView.h"
#include "Editor/CanvasTextField.h"
#include "Editor/EditorCanvas.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace EditorTest;

namespace {

// One picture the desk handed out, with the kind of output it was meant for.
struct Output {
    EditorOutput output;
    QImage image;
};

// A desk with every hook it calls replaced by a recorder, so a test can count beeps, closes,
// outputs and look toggles. The hooks capture this object, so it must stay at its address: moving
// it would leave them pointing at the old place.
struct Desk {
    explicit Desk(QSize pixels = QSize(200, 100), bool isLong = false)
    {
        desk = std::make_unique<EditorDesk>(filled(pixels), 1, QRectF(QPointF(40, 40), QSizeF(pixels)),
                                            QGuiApplication::primaryScreen(), std::nullopt,
                                            EditorCommand::defaultKeys(), isLong);
        desk->beep = [this] { ++beeps; };
        desk->onOutput = [this](EditorDesk *, EditorOutput o, const QImage &image) { outputs.push_back({o, image}); };
        desk->onClose = [this](EditorDesk *) { ++closes; };
        // The style is read at each call, so a test changes the field and then tells the desk to
        // refresh.
        desk->style = [this] { return style; };
        desk->onToggleLook = [this](EditorCommand c) { toggles << c; };
    }
    // Dressing waits for the test: each call is answered through its promise.
    void dressByHand()
    {
        // Records what the desk asked for and returns a future that stays open until answer()
        // fills it. This lets a test look at the desk while a rendering is under way, or deliver
        // the result too late.
        desk->dress = [this](const QImage &image, double, const BeautifyStyle &s) {
            // A QPromise can be moved but not copied, so the shared pointer is what lets the call
            // record keep it.
            auto promise = std::make_shared<QPromise<Dressing::Placed>>();
            promise->start();
            calls.push_back({image, s, promise});
            return promise->future();
        };
    }
    // Completes one recorded rendering with a white picture of the given size. The call must
    // already have been made, since at() throws for an index that is not there; tests wait for the
    // call count first.
    void answer(size_t call, QSize dressed, QRectF shot, bool hasBackdrop)
    {
        Dressing::Placed placed{filled(dressed, Qt::white), ShotPlacement(shot, shot, {}, hasBackdrop)};
        calls.at(call).promise->addResult(placed);
        calls.at(call).promise->finish();
        // Runs the event loop so that the checks after an answer see the desk with the result
        // already taken in.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void drawRectangle()
    {
        desk->perform(EditorCommand::rectangle);
        drag(desk->canvas(), QPointF(20, 20), QPointF(80, 60));
    }

    struct Call {
        QImage image;
        BeautifyStyle style;
        std::shared_ptr<QPromise<Dressing::Placed>> promise;
    };
    std::unique_ptr<EditorDesk> desk;
    BeautifyStyle style;
    std::vector<Output> outputs;
    std::vector<Call> calls;
    QList<EditorCommand> toggles;
    int beeps = 0;
    int closes = 0;
};

using Kind = EditorDesk::KeyAction::Kind;
using A = EditorDesk::KeyAction;

// Only asks what the desk would do with a key and carries nothing out. Tests that need the effect
// call perform() or zoom() themselves.
EditorDesk::KeyAction actionFor(Desk &d, Qt::Key k, Qt::KeyboardModifiers m, const QString &text, int inputCode = 0,
                                bool repeat = false)
{
    return d.desk->keyAction(EditorTest::keyDown(k, m, text, inputCode, repeat));
}

QPushButton *button(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    // With no match the result is null, and callers click it unchecked, so a renamed button
    // crashes the test instead of failing a check.
    return nullptr;
}

} // namespace

TEST(EditorDesk, KeysRunCommandsZoomAndSwallowUnboundLetters)
{
    Desk d;
    const auto zoomBy = [](DeskViewport::Zoom z) { return A{Kind::zoom, std::nullopt, z}; };
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString text;
        // Zoom does not depend on this code: Ctrl and = zooms in with 24 in the table and with
        // KEY_EQUAL further down.
        int inputCode;
        // A held key must not run its command again: tool keys toggle, so repeats of 4 would
        // switch the arrow on and off. The repeat is consumed instead.
        bool repeat;
        // The kinds differ in who gets the key: perform, zoom and fit act on the desk, consume
        // swallows it, and pass leaves it to others. A plain unbound Q is swallowed, but Shift+Q
        // and Ctrl+X are passed on.
        EditorDesk::KeyAction expected;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Case cases[] = {
        {Qt::Key_Escape, {}, {}, KEY_ESC, false, A{Kind::perform, EditorCommand::cancel}},
        {Qt::Key_Equal, ctrl, "=", 24, false, zoomBy(DeskViewport::Zoom::in)},
        {Qt::Key_Plus, ctrlShift, "+", 24, false, zoomBy(DeskViewport::Zoom::in)},
        {Qt::Key_Minus, ctrl, "-", 27, false, zoomBy(DeskViewport::Zoom::out)},
        {Qt::Key_0, ctrl, "0", 29, false, zoomBy(DeskViewport::Zoom::actual)},
        {Qt::Key_9, ctrl, "9", KEY_9, false, A{Kind::fit, std::nullopt}},
        {Qt::Key_Z, ctrl, "z", KEY_Z, false, A{Kind::perform, EditorCommand::undo}},
        {Qt::Key_C, ctrl, "c", KEY_C, false, A{Kind::perform, EditorCommand::copyCommand}},
        {Qt::Key_S, ctrl, "s", KEY_S, false, A{Kind::perform, EditorCommand::saveAs}},
        {Qt::Key_S, ctrlShift, "S", KEY_S, false, A{Kind::perform, EditorCommand::saveAs}},
        {Qt::Key_C, ctrlShift, "C", KEY_C, false, A{Kind::pass, {}}},
        {Qt::Key_X, ctrl, "x", KEY_X, false, A{Kind::pass, {}}},
        {Qt::Key_4, {}, "4", KEY_4, false, A{Kind::perform, EditorCommand::arrow}},
        {Qt::Key_4, {}, "4", KEY_4, true, A{Kind::consume, {}}},
        {Qt::Key_Return, {}, "\r", KEY_ENTER, false, A{Kind::perform, EditorCommand::copy}},
        {Qt::Key_Q, {}, "q", KEY_Q, false, A{Kind::consume, {}}},
        {Qt::Key_Q, Qt::ShiftModifier, "Q", KEY_Q, false, A{Kind::pass, {}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(actionFor(d, c.key, c.mods, c.text, c.inputCode, c.repeat), c.expected) << c.key << " " << c.mods;

    // In a tool, Escape puts the tool away; while typing, zoom still works and Escape is the field's.
    d.desk->perform(EditorCommand::text);
    EXPECT_EQ(actionFor(d, Qt::Key_Escape, {}, {}, KEY_ESC).kind, Kind::leaveTool);
    // The question about Escape above did not put the tool away, so this press still opens a text
    // field.
    press(d.desk->canvas(), QPointF(50, 50));
    ASSERT_TRUE(d.desk->canvas()->isEditingText());
    EXPECT_EQ(actionFor(d, Qt::Key_Escape, {}, {}, KEY_ESC).kind, Kind::pass);
    EXPECT_EQ(actionFor(d, Qt::Key_Equal, ctrl, "=", KEY_EQUAL).kind, Kind::zoom);
    // The field is still empty, so Ctrl+C means the picture. Once a letter has been typed, the
    // same key is passed on to the field.
    EXPECT_EQ(actionFor(d, Qt::Key_C, ctrl, "c", KEY_C).command, EditorCommand::copyCommand);
    QTest::keyClicks(d.desk->canvas()->textField(), QStringLiteral("x"));
    EXPECT_EQ(actionFor(d, Qt::Key_C, ctrl, "c", KEY_C).kind, Kind::pass);
}

TEST(EditorDesk, ToolKeysToggleAndTheLongPictureHasNoDeviceFrame)
{
    Desk d;
    d.desk->perform(EditorCommand::arrow);
    EXPECT_EQ(d.desk->canvas()->tool(), EditorTool::arrow);
    EXPECT_TRUE(d.desk->action(EditorCommand::arrow)->isChecked());
    // Choosing the active tool again puts it away, which leaves no tool and checks the select
    // action.
    d.desk->perform(EditorCommand::arrow);
    EXPECT_EQ(d.desk->canvas()->tool(), std::nullopt);
    EXPECT_TRUE(d.desk->selectAction()->isChecked());
    EXPECT_EQ(d.desk->tip(EditorCommand::copyCommand), QStringLiteral("拷贝（Return / Ctrl+C）"));

    Desk tall(QSize(200, 2000), true);
    EXPECT_FALSE(tall.desk->action(EditorCommand::deviceFrame)->isEnabled());
    // A disabled command must also do nothing when it is run directly, so only the background
    // toggle is recorded below.
    tall.desk->perform(EditorCommand::deviceFrame);
    tall.desk->perform(EditorCommand::background);
    EXPECT_EQ(tall.toggles, QList<EditorCommand>{EditorCommand::background});
}

TEST(EditorDesk, ZoomKeysLeaveFitModeUntilTheFitKey)
{
    // Larger than the window below in both directions, so fitting has to shrink it and the
    // magnification falls under 1.
    Desk d(QSize(3000, 2000));
    d.desk->show();
    d.desk->resize(1000, 700);
    QCoreApplication::processEvents();
    ASSERT_TRUE(d.desk->fitsWindow());
    const double fitted = d.desk->view()->magnification();
    EXPECT_LT(fitted, 1);
    EXPECT_EQ(d.desk->zoomText(), DeskViewport::zoomText(fitted));

    // Twenty steps of 1.25 multiply by about 87, enough to go from the lowest magnification, 0.1,
    // past the limit of 8. The value must stop there.
    for (int i = 0; i < 20; ++i)
        d.desk->zoom(DeskViewport::Zoom::in);
    EXPECT_DOUBLE_EQ(d.desk->view()->magnification(), 8);
    EXPECT_EQ(d.desk->zoomText(), QStringLiteral("800%"));
    EXPECT_FALSE(d.desk->fitsWindow());
    // Thirty steps of 0.8 would take 8 down to about 0.01, so the result is the lower limit of
    // 0.1.
    for (int i = 0; i < 30; ++i)
        d.desk->zoom(DeskViewport::Zoom::out);
    EXPECT_DOUBLE_EQ(d.desk->view()->magnification(), 0.1);

    // A zoom step has ended fit mode, so a new window size no longer changes the magnification.
    d.desk->resize(1200, 800);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(d.desk->view()->magnification(), 0.1);
    // Fits once and turns the mode back on: the larger window gives a larger value, and going back
    // to 1000 by 700 gives the first one again.
    d.desk->fit();
    const double refitted = d.desk->view()->magnification();
    EXPECT_GT(refitted, fitted);
    d.desk->resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(d.desk->view()->magnification(), fitted);
}

TEST(EditorDesk, ClosingWithUnsavedMarksAsksAndOnlyACompletedCopyCloses)
{
    Desk d;
    d.desk->show();
    d.desk->close();
    EXPECT_EQ(d.closes, 1) << "nothing drawn: no question";

    Desk marked;
    marked.desk->show();
    marked.drawRectangle();
    // Makes sure that the drag drew something, since an unmarked desk closes without a question.
    ASSERT_EQ(marked.desk->canvas()->annotations().size(), 1u);
    marked.desk->close();
    // close() returns while the question is still open, which is why the test can find its buttons
    // and click them.
    ASSERT_TRUE(marked.desk->closeQuestion());
    button(marked.desk->closeQuestion(), QStringLiteral("取消"))->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(marked.desk->isVisible());
    // Cancelling counts as no close at all, so the same desk can be closed again and must ask
    // again.
    EXPECT_EQ(marked.closes, 0);

    // Copy and close: the desk waits for the copy; a failed one keeps it open with its marks.
    marked.desk->close();
    button(marked.desk->closeQuestion(), QStringLiteral("拷贝并关闭"))->click();
    // The picture is handed out during the click itself, before any events are run.
    ASSERT_EQ(marked.outputs.size(), 1u);
    EXPECT_EQ(marked.outputs[0].output, EditorOutput::copy);
    EXPECT_NE(marked.outputs[0].image.pixel(20, 40), filled(QSize(1, 1)).pixel(0, 0)) << "the mark is burnt in";
    // Stands for a copy that failed: the marks become unsaved again, and the wish to close is
    // dropped with it.
    marked.desk->releasePendingDelivery();
    QCoreApplication::processEvents();
    EXPECT_TRUE(marked.desk->isVisible());
    EXPECT_TRUE(marked.desk->hasUnsavedMarks());
    // The marks are unsaved again, so the question has to come up a second time.
    marked.desk->close();
    button(marked.desk->closeQuestion(), QStringLiteral("拷贝并关闭"))->click();
    // Stands for a copy that succeeded. It returns true because this revision has not been claimed
    // before, and it lets the waiting desk close once events run.
    EXPECT_TRUE(marked.desk->claimHistory());
    QCoreApplication::processEvents();
    EXPECT_FALSE(marked.desk->isVisible());
    EXPECT_EQ(marked.closes, 1);

    Desk thrown;
    thrown.desk->show();
    thrown.drawRectangle();
    thrown.desk->close();
    button(thrown.desk->closeQuestion(), QStringLiteral("放弃"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(thrown.closes, 1);
    // Discarding closes the desk without handing out a picture.
    EXPECT_TRUE(thrown.outputs.empty());
}

TEST(EditorDesk, StyleChangesWithinThePauseRenderOnceAndALateResultAfterClosingIsDropped)
{
    Desk d;
    d.dressByHand();
    // With neither background nor frame there is nothing to render, so the future is already
    // finished and the hook is not called.
    EXPECT_TRUE(d.desk->prepareLook().isFinished()) << "a plain style shows the bare capture at once";
    EXPECT_TRUE(d.calls.empty());
    // The padding goes through 10, 11 and 12 without a pause between the changes. One rendering
    // must follow, and it must carry the last style, with 12.
    for (int i = 0; i < 3; ++i) {
        d.style.backgroundOn = true;
        d.style.padding = 10 + i;
        d.desk->refreshLook();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.calls.empty(); }, 2000));
    // Waits a little longer after the first call, so that a surplus second rendering would show up
    // in the count.
    QTest::qWait(150);
    ASSERT_EQ(d.calls.size(), 1u);
    EXPECT_EQ(d.calls[0].style, d.style);
    d.answer(0, QSize(300, 200), QRectF(50, 50, 200, 100), true);
    EXPECT_TRUE(d.desk->showsLook());
    EXPECT_EQ(d.desk->sizeText(), QStringLiteral("300 × 200"));
    // The document is the dressed picture plus 104 in each direction: 300 by 200 becomes 404 by
    // 304.
    EXPECT_EQ(d.desk->view()->documentSize(), QSizeF(404, 304));

    d.style.padding = 40;
    d.desk->refreshLook();
    // The second rendering has to be under way before the desk closes, or there would be no late
    // result to drop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.calls.size() == 2; }, 2000));
    d.desk->show();
    d.desk->close();
    EXPECT_EQ(d.closes, 1);
    d.answer(1, QSize(500, 400), QRectF(50, 50, 200, 100), true);
    // The late picture was 500 by 400, so the old size text shows that it was not taken in.
    EXPECT_EQ(d.desk->sizeText(), QStringLiteral("300 × 200"));
    EXPECT_EQ(d.closes, 1);
}

TEST(EditorDesk, AFramedCaptureOnABackdropRendersAgainWithItsMarksBurntIn)
{
    Desk d;
    d.dressByHand();
    d.drawRectangle();
    // A frame on a backdrop needs two passes: one from the clean capture, then one from the
    // capture with its marks drawn in. The future from prepareLook() finishes only after the
    // second.
    d.style.frameOn = true;
    d.style.backgroundOn = true;
    QFuture<void> prepared = d.desk->prepareLook();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.calls.size() == 1; }, 2000));
    EXPECT_EQ(d.calls[0].image.pixel(20, 40), filled(QSize(1, 1)).pixel(0, 0)) << "the first rendering is clean";
    d.answer(0, QSize(400, 300), QRectF(100, 100, 200, 100), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.calls.size() == 2; }, 2000)) << "no second rendering";
    EXPECT_NE(d.calls[1].image.pixel(20, 40), filled(QSize(1, 1)).pixel(0, 0)) << "the marks are burnt in";
    // The first result alone is not the final look, so whoever waits for it must go on waiting.
    EXPECT_FALSE(prepared.isFinished());
    d.answer(1, QSize(400, 300), QRectF(100, 100, 200, 100), true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return prepared.isFinished(); }, 2000));
    // A frame without a backdrop: changed marks never render again.
    Desk framed;
    // The same frame, but its answer reports no backdrop. The marks drawn afterwards must then
    // leave the rendering as it is.
    framed.dressByHand();
    framed.style.frameOn = true;
    framed.desk->prepareLook();
    ASSERT_TRUE(QTest::qWaitFor([&] { return framed.calls.size() == 1; }, 2000));
    framed.answer(0, QSize(260, 160), QRectF(30, 30, 200, 100), false);
    framed.drawRectangle();
    // Nothing signals that a rendering did not happen, so the test waits a while before it counts
    // the calls.
    QTest::qWait(450);
    EXPECT_EQ(framed.calls.size(), 1u);
}
