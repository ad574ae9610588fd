// The in-place editor session: its keys, its one output, the bars' place and the moved selection.
#include "Editor/EditorSession.h"

#include "Editor/CanvasTextField.h"
#include "Editor/EditorCanvas.h"
#include "Editor/EditorProperties.h"
#include "Editor/EditorToolbar.h"
#include "EditorTestSupport.h"
#include "Glass/GlassLabel.h"
#include "Selection/OverlayWindow.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>

using namespace EditorTest;

namespace {

// One report from the session's callback. The tests count these to prove that a session ends with
// a single output.
struct Output {
    EditorOutput output;
    // Empty when the session was cancelled; a copy or a text reading carries a picture.
    std::optional<QImage> image;
};

// Owns one editor session and records what it reports. The callback and the beep hook capture
// `this`, so a Session has to stay where it was built and must not be moved.
struct Session {
    explicit Session(CaptureAction action = CaptureAction::quickCopy, QRectF region = QRectF(100, 100, 200, 100))
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        // `region` is given relative to the screen's corner, while the session takes desktop
        // coordinates. The shift keeps the tests right on a primary screen that does not start at
        // (0, 0).
        session = std::make_unique<EditorSession>(screen, region.translated(screen->geometry().topLeft()), action,
                                                  std::nullopt, EditorCommand::defaultKeys(), nullptr, std::nullopt,
                                                  [this](EditorSession *, EditorOutput o, std::optional<QImage> image) {
                                                      outputs.push_back({o, std::move(image)});
                                                  });
        // Counts the beeps, so a refused command can be checked without sound.
        session->beep = [this] { ++beeps; };
        backdrop = filled(screen->geometry().size());
    }
    // Brings the session to the state in which it can give a picture. Tests of the time before the
    // image leave this call out, and one that needs its own backdrop must set it first.
    void ready()
    {
        // `true` lets the selection be moved by dragging.
        session->setBackdrop(backdrop, true);
        session->show();
        // The capture is cut from the same backdrop at scale 1, so its pixels match the frozen
        // screen under the selection.
        session->setImage(backdrop.copy(session->canvas()->imageRect().toRect()), 1);
    }
    // Delivers a key to the widget that would have it in use: the text field while text is being
    // typed, else the canvas. The event is handled before the call returns, so outputs can be
    // checked straight after.
    bool key(Qt::Key k, Qt::KeyboardModifiers m = {}, const QString &text = {}, int inputCode = 0,
             bool autoRepeat = false)
    {
        QKeyEvent event = EditorTest::keyDown(k, m, text, inputCode, autoRepeat);
        QWidget *target = session->canvas()->isEditingText() ? static_cast<QWidget *>(session->canvas()->textField())
                                                             : session->canvas();
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    std::unique_ptr<EditorSession> session;
    std::vector<Output> outputs;
    int beeps = 0;
    QImage backdrop;
};

using Kind = EditorSession::KeyAction::Kind;

// Asks what the session would do with a key without doing it, so one session serves a whole table
// of cases.
EditorSession::KeyAction actionFor(Session &s, Qt::Key k, Qt::KeyboardModifiers m, const QString &text,
                                   int inputCode = 0, bool repeat = false)
{
    return s.session->keyAction(EditorTest::keyDown(k, m, text, inputCode, repeat));
}

} // namespace

TEST(EditorSession, KeysRunTheirCommandsAndSwallowTheRest)
{
    Session s;
    s.ready();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString text;
        int inputCode;
        bool repeat;
        EditorSession::KeyAction expected;
    };
    using A = EditorSession::KeyAction;
    // Three outcomes are told apart: a bound key performs its command, a plain key without one (Q)
    // or a held-down repeat (4) is consumed, and unbound combinations such as Ctrl+X, Alt+A or
    // Shift+Escape are passed on.
    const Case cases[] = {
        {Qt::Key_Escape, {}, {}, KEY_ESC, false, A{Kind::perform, EditorCommand::cancel}},
        {Qt::Key_Escape, Qt::ShiftModifier, {}, KEY_ESC, false, A{Kind::pass, {}}},
        {Qt::Key_Z, Qt::ControlModifier, "z", KEY_Z, false, A{Kind::perform, EditorCommand::undo}},
        {Qt::Key_C, Qt::ControlModifier, "c", KEY_C, false, A{Kind::perform, EditorCommand::copyCommand}},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "S", KEY_S, false,
         A{Kind::perform, EditorCommand::saveAs}},
        {Qt::Key_X, Qt::ControlModifier, "x", KEY_X, false, A{Kind::pass, {}}},
        {Qt::Key_4, {}, "4", KEY_4, false, A{Kind::perform, EditorCommand::arrow}},
        {Qt::Key_4, {}, "4", KEY_4, true, A{Kind::consume, {}}},
        {Qt::Key_Return, {}, "\r", KEY_ENTER, false, A{Kind::perform, EditorCommand::copy}},
        {Qt::Key_Space, {}, " ", KEY_SPACE, false, A{Kind::perform, EditorCommand::saveFile}},
        {Qt::Key_T, {}, "t", KEY_T, false, A{Kind::perform, EditorCommand::pin}},
        {Qt::Key_O, {}, "o", KEY_O, false, A{Kind::perform, EditorCommand::ocr}},
        {Qt::Key_F, {}, "f", KEY_F, false, A{Kind::perform, EditorCommand::deviceFrame}},
        {Qt::Key_B, {}, "b", KEY_B, false, A{Kind::perform, EditorCommand::background}},
        {Qt::Key_Q, {}, "q", KEY_Q, false, A{Kind::consume, {}}},
        {Qt::Key_A, Qt::AltModifier, "a", KEY_A, false, A{Kind::pass, {}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(actionFor(s, c.key, c.mods, c.text, c.inputCode, c.repeat), c.expected) << c.key << " " << c.mods;
}

TEST(EditorSession, WhileTextIsTypedOnlyEmptyFieldsGiveCopyAndUndoBack)
{
    Session s;
    s.ready();
    s.session->perform(EditorCommand::text);
    // (150, 150) lies inside the default selection, which spans 100 to 300 across and 100 to 200
    // down, so the press opens a text field.
    press(s.session->canvas(), QPointF(150, 150));
    ASSERT_TRUE(s.session->canvas()->isEditingText());
    EXPECT_EQ(actionFor(s, Qt::Key_C, Qt::ControlModifier, "c", KEY_C).command, EditorCommand::copyCommand);
    // Escape and 4 would be commands on the canvas; here the field gets them, even while it is
    // empty.
    EXPECT_EQ(actionFor(s, Qt::Key_Escape, {}, {}, KEY_ESC).kind, Kind::pass);
    EXPECT_EQ(actionFor(s, Qt::Key_4, {}, "4", KEY_4).kind, Kind::pass);
    // A single character is enough to turn Ctrl+C and Ctrl+Z over to the field, while Ctrl+S stays
    // with the session.
    QTest::keyClicks(s.session->canvas()->textField(), QStringLiteral("x"));
    EXPECT_EQ(actionFor(s, Qt::Key_C, Qt::ControlModifier, "c", KEY_C).kind, Kind::pass);
    EXPECT_EQ(actionFor(s, Qt::Key_Z, Qt::ControlModifier, "z", KEY_Z).kind, Kind::pass);
    EXPECT_EQ(actionFor(s, Qt::Key_S, Qt::ControlModifier, "s", KEY_S).command, EditorCommand::saveAs);
    // Copy then keeps the text being typed as a mark.
    s.key(Qt::Key_S, Qt::ControlModifier, "s", KEY_S);
    ASSERT_EQ(s.outputs.size(), 1u);
    EXPECT_EQ(s.outputs[0].output, EditorOutput::saveAs);
    EXPECT_EQ(s.session->canvas()->annotations().size(), 1u);
}

TEST(EditorSession, TheOutputIsReportedOnceWithTheMarksExceptForText)
{
    Session s;
    // Before the image, copy only beeps; cancel still ends the session.
    s.session->perform(EditorCommand::copy);
    EXPECT_EQ(s.beeps, 1);
    EXPECT_TRUE(s.outputs.empty());
    s.ready();
    s.session->perform(EditorCommand::rectangle);
    drag(s.session->canvas(), QPointF(110, 110), QPointF(200, 180));
    ASSERT_EQ(s.session->canvas()->annotations().size(), 1u);
    s.session->perform(EditorCommand::copy);
    ASSERT_EQ(s.outputs.size(), 1u);
    ASSERT_TRUE(s.outputs[0].image);
    // The rectangle is drawn into the picture handed out, while the canvas keeps its image
    // unmarked.
    EXPECT_NE(*s.outputs[0].image, s.session->canvas()->image());
    EXPECT_TRUE(s.session->isFinished());
    // Neither a later cancel nor closing the window may add a second report.
    s.session->perform(EditorCommand::cancel);
    s.session->close();
    EXPECT_EQ(s.outputs.size(), 1u);

    Session text;
    text.ready();
    text.session->perform(EditorCommand::rectangle);
    drag(text.session->canvas(), QPointF(110, 110), QPointF(200, 180));
    text.session->perform(EditorCommand::ocr);
    ASSERT_EQ(text.outputs.size(), 1u);
    // Text reading gets the bare capture, without the rectangle drawn over it.
    EXPECT_EQ(*text.outputs[0].image, text.session->canvas()->image());

    Session cancel;
    // No image was ever set, yet cancel is still reported.
    cancel.session->perform(EditorCommand::cancel);
    ASSERT_EQ(cancel.outputs.size(), 1u);
    EXPECT_FALSE(cancel.outputs[0].image);
}

TEST(EditorSession, PressingTheCurrentToolsKeyPutsTheToolAway)
{
    Session s;
    s.ready();
    s.session->perform(EditorCommand::arrow);
    EXPECT_EQ(s.session->canvas()->tool(), EditorTool::arrow);
    EXPECT_FALSE(s.session->properties()->isHidden());
    s.session->perform(EditorCommand::arrow);
    EXPECT_FALSE(s.session->canvas()->tool());
    EXPECT_TRUE(s.session->properties()->isHidden());
}

TEST(EditorSession, ARightClickKeepsMarksAndSaysSo)
{
    Session s;
    s.ready();
    s.session->perform(EditorCommand::rectangle);
    drag(s.session->canvas(), QPointF(110, 110), QPointF(200, 180));
    s.session->perform(EditorCommand::rectangle); // no tool
    // (5, 5) is outside the selection. With a mark present, the click must give a notice instead
    // of an output.
    send(s.session->canvas(), QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(s.outputs.empty());
    EXPECT_FALSE(s.session->notice()->isHidden());
    EXPECT_EQ(s.session->notice()->text(), QStringLiteral("已有标注，右键不会丢弃；按 Esc 放弃截图"));
    // After its time the notice fades out rather than vanishing.
    const auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(s.session->notice()->graphicsEffect());
    ASSERT_NE(opacity, nullptr);
    // Catches the notice half faded: an opacity strictly between 0.05 and 0.95 while still shown.
    // A notice hidden at once would never meet this.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !s.session->notice()->isHidden() && opacity->opacity() > 0.05 && opacity->opacity() < 0.95; },
        4000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.session->notice()->isHidden(); }, 2000));

    Session empty;
    empty.ready();
    // The same click without marks cancels.
    send(empty.session->canvas(), QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton, Qt::RightButton);
    ASSERT_EQ(empty.outputs.size(), 1u);
    EXPECT_EQ(empty.outputs[0].output, EditorOutput::cancel);
}

TEST(EditorSession, TheBarsSitBelowTheSelectionElseAboveElseInside)
{
    const QRectF screen = QGuiApplication::primaryScreen()->geometry();
    Session below(CaptureAction::quickCopy, QRectF(600, 100, 150, 100));
    below.ready();
    // 208 is the selection's bottom, 100 + 100, plus a gap of 8. QRect's right() and bottom() name
    // the last pixel inside, hence the + 1 in the checks that use them.
    EXPECT_EQ(below.session->toolbar()->geometry().top(), 208);
    EXPECT_EQ(below.session->toolbar()->geometry().right() + 1, 750); // right-aligned with the selection

    // Only 50 pixels remain under this selection, so the bar goes 8 above its top edge.
    Session above(CaptureAction::quickCopy, QRectF(300, screen.height() - 150, 200, 100));
    above.ready();
    EXPECT_EQ(above.session->toolbar()->geometry().bottom() + 1, screen.height() - 150 - 8);

    // A selection filling the screen leaves no room outside, so the bar sits inside, 8 above the
    // bottom.
    Session inside(CaptureAction::quickCopy, QRectF(0, 0, screen.width(), screen.height()));
    inside.ready();
    EXPECT_EQ(inside.session->toolbar()->geometry().bottom() + 1, screen.height() - 8);
    // The primary button is save for the save action.
    Session save(CaptureAction::quickSave);
    EXPECT_EQ(save.session->toolbar()->commands().last(), EditorCommand::saveFile);
}

TEST(EditorSession, MovingTheSelectionCutsTheNewRegionOutOfTheFrozenScreen)
{
    Session s;
    QImage backdrop = s.backdrop;
    // Each pixel holds its own position modulo 256, so a cut-out shows where it was taken from.
    for (int y = 0; y < backdrop.height(); ++y)
        for (int x = 0; x < backdrop.width(); ++x)
            backdrop.setPixel(x, y, qRgb(x % 256, y % 256, 0));
    s.backdrop = backdrop;
    s.ready();
    // With no tool chosen, the drag moves the selection by (30, 10), from (100, 100) to (130,
    // 110), and its size stays 200 by 100.
    drag(s.session->canvas(), QPointF(200, 150), QPointF(230, 160));
    const QPointF origin = QGuiApplication::primaryScreen()->geometry().topLeft();
    EXPECT_EQ(s.session->region(), QRectF(130, 110, 200, 100).translated(origin));
    const QImage &image = s.session->canvas()->image();
    ASSERT_EQ(image.size(), QSize(200, 100));
    EXPECT_EQ(image.pixel(0, 0), qRgb(130, 110, 0));
    // Not movable: the frame stays.
    Session fixed;
    // Done by hand because ready() would make the selection movable.
    fixed.session->setBackdrop(fixed.backdrop, false);
    fixed.session->show();
    fixed.session->setImage(fixed.backdrop.copy(100, 100, 200, 100), 1);
    drag(fixed.session->canvas(), QPointF(200, 150), QPointF(230, 160));
    EXPECT_EQ(fixed.session->region().topLeft() - origin, QPointF(100, 100));
}
