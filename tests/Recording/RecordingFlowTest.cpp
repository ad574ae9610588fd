// The recording session's phases through the controller, with a recorder whose start and stop the
// test finishes by hand.
#include "Recording/RecordingFlow.h"
#include "ClipFixture.h"
#include "Glass/Toast.h"
#include "PrivatePulseServer.h"
#include "Recording/BarButton.h"
#include "Recording/ClipDescription.h"
#include "Recording/KeptRecording.h"
#include "Recording/RecordingBar.h"
#include "Recording/RecordingFailure.h"
#include "Recording/RecordingOptions.h"
#include "Recording/RecordingsFolder.h"
#include "RecordingEditor/RecordingEditorModel.h"
#include "RecordingEditor/RecordingEditors.h"
#include "Shell/AppController.h"
#include "Shell/QuitGuard.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPromise>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <stdexcept>
#include <thread>

namespace {

// Stands in for the real recorder and does nothing by itself. Start and stop hand out futures that
// stay open until a test finishes their promises, so a test can hold the session in a phase for as
// long as it needs. What the flow asked for is kept in the fields below.
class FakeRecorder : public Recorder {
public:
    explicit FakeRecorder(ErrorHandler onError) : onError(std::move(onError))
    {
        // Both promises are started at once, so their futures count as running from the beginning
        // and TearDown can tell which ones are still open.
        starting.start();
        stopping.start();
    }
    QFuture<void> start(const CaptureTarget &t, bool systemAudio, bool microphone) override
    {
        target = t;
        sound = {systemAudio, microphone};
        return starting.future();
    }
    QFuture<RecordedClip> stop() override
    {
        stopped = true;
        return stopping.future();
    }
    QFuture<void> cancel() override
    {
        // Cancelling is done at once, so tests need to check just how often it was asked for.
        ++cancels;
        return QtFuture::makeReadyFuture();
    }

    // A test calls this to play a failure in the middle of a recording. The flag tells whether the
    // failure is fatal, or whether what was recorded so far can be kept.
    ErrorHandler onError;
    QPromise<void> starting;
    QPromise<RecordedClip> stopping;
    std::optional<CaptureTarget> target;
    Recorder::Sound sound;
    bool stopped = false;
    int cancels = 0;
};

// What a user or the system can do to a session. Some steps reach the flow through the bar's real
// buttons, others through the controller or the flow itself; take() holds the mapping.
enum class Step { menu, startButton, stopButton, cancelButton, escape, hotKeyStop, sleep, screens, keptFailure, fatal };

// Drives a whole AppController with two parts replaced: the recorder and the answers to alerts.
// Tests move a session along with prepare(), reach() and take(), then look at its phase, the
// recorder, the alerts and the toast.
class RecordingFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppController::Options options;
        options.recorder = [this](Recorder::ErrorHandler onError) {
            auto recorder = std::make_shared<FakeRecorder>(std::move(onError));
            // The list shares ownership of each recorder, so a test can still inspect or call one
            // after the flow has let go of it.
            recorders.append(recorder);
            return recorder;
        };
        // Notes the texts and answers at once, so no alert waits for a person. With an answer set,
        // the first button of that role is clicked.
        options.onAlertShown = [this](QMessageBox &alert) {
            alerts << alert.informativeText();
            questions << alert.text();
            for (QAbstractButton *button : alert.buttons()) {
                if (answer && alert.buttonRole(button) == *answer) {
                    button->click();
                    // Returning here keeps the accept below from overriding the button just
                    // clicked.
                    return;
                }
            }
            alert.accept();
        };
        controller = std::make_unique<AppController>(std::move(options));
        // Points the save folder at a temporary one, so a test neither reads nor fills the user's
        // own.
        controller->preferences().setValue(OutputFolder::defaultsKey, shots.path());
    }
    // A fake holds the promises whose continuations hold the fake: end what a test left running,
    // as a real recorder's start and stop always end, so nothing is kept alive past the test.
    void TearDown() override
    {
        for (const auto &r : recorders) {
            if (!r->starting.future().isFinished())
                r->starting.finish();
            if (!r->stopping.future().isFinished()) {
                // A stop that finished with neither a clip nor an error would leave its
                // continuation nothing to take, so it ends with an error. The exception has to be
                // set before finish(), since a finished promise takes no more.
                r->stopping.setException(std::make_exception_ptr(std::runtime_error("the test ended")));
                r->stopping.finish();
            }
        }
        // Continuations can be queued on the event loop, so it runs briefly while the controller
        // and the recorders still exist.
        QTest::qWait(50);
    }

    RecordingFlow &flow() { return controller->recording(); }
    // The newest recorder belongs to the current session. The list must not be empty, so reach a
    // phase that has a recorder first.
    FakeRecorder &recorder() { return *recorders.last(); }
    // No value means that no recording session is active.
    std::optional<RecordingPhase> phase() const { return controller->activeSession().recordingPhase(); }
    QString toastText()
    {
        // Joins the text of all labels in the toast and gives an empty string when there is no
        // panel, so a test can check for a part of the message or for silence.
        QStringList texts;
        if (QWidget *panel = controller->toast().panel())
            for (QLabel *label : panel->findChildren<QLabel *>())
                texts << label->text();
        return texts.join(' ');
    }

    void prepare(std::optional<QRectF> rect = QRectF(100, 100, 400, 300))
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        // The target's rectangle is relative to the display and the region is in desktop
        // coordinates, so the same area is given in both. Without a rectangle the region is the
        // whole screen.
        const QRectF region = rect ? rect->translated(screen->geometry().topLeft()) : QRectF(screen->geometry());
        flow().prepareScreenRecording(SelectionResult(CaptureTarget::display(1, rect), screen, region, std::nullopt));
        ASSERT_EQ(phase(), RecordingPhase::ready);
    }
    // Walks the phases in order and stops at the one asked for, leaving the next promise open. A
    // failed ASSERT leaves just this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    void reach(RecordingPhase target)
    {
        ASSERT_NO_FATAL_FAILURE(prepare());
        if (target == RecordingPhase::ready)
            return;
        flow().beginScreenRecording();
        // The recorder may be made later, from the event loop, so the loop has to run before
        // recorder() can be used.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorders.isEmpty(); }, 2000));
        if (target == RecordingPhase::starting)
            return;
        recorder().starting.finish();
        ASSERT_TRUE(QTest::qWaitFor([&] { return phase() == RecordingPhase::recording; }, 2000));
        if (target == RecordingPhase::recording)
            return;
        // The phase changes within this call, before the recorder has finished its movie, so no
        // wait is needed before the check.
        flow().stopScreenRecording();
        ASSERT_EQ(phase(), RecordingPhase::stopping);
    }
    void take(Step step)
    {
        // Needs a session with a bar for the button steps. A click may end the session, so the
        // pointer is not used again after the step.
        RecordingBar *bar = flow().bar();
        switch (step) {
        case Step::menu: flow().stopFromMenu(); break;
        case Step::startButton: bar->startButton()->click(); break;
        case Step::stopButton: bar->stopButton()->click(); break;
        case Step::cancelButton: bar->closeButton()->click(); break;
        case Step::escape: flow().escape(); break;
        case Step::hotKeyStop: flow().stopScreenRecording(); break;
        case Step::sleep: controller->willSleep(); break;
        case Step::screens: controller->applicationDidChangeScreenParameters(); break;
        case Step::keptFailure:
        case Step::fatal:
            // Both failure steps send the same error. What differs is the fatal flag, which
            // decides between throwing the recording away and stopping to keep it.
            recorder().onError(std::make_exception_ptr(RecordingFailure(RecordingFailure::writerFailed)),
                               step == Step::fatal);
            break;
        }
        // Gives handlers queued by the step a chance to run before the caller looks at the phase.
        QTest::qWait(20);
    }
    // A finished movie in a folder of its own, as the recorder leaves it.
    RecordedClip finishedClip()
    {
        // The path is the same on each call, so a later clip in one test overwrites the earlier
        // file. Its five bytes are no playable movie, which is enough where a test follows the
        // file and not its contents.
        const QString path = raw.filePath("clip.mov");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("movie");
        return RecordedClip{path, QSizeF(800, 600), 2.0, {}, {}, {}};
    }

    PrivateXdg xdg{PrivateXdg::thisProcess};
    // The first folder is where saved files go, the second where recorders leave raw movies.
    // Keeping them apart lets a test see that a recording has not been saved yet.
    QTemporaryDir shots;
    QTemporaryDir raw;
    QList<std::shared_ptr<FakeRecorder>> recorders;
    std::unique_ptr<AppController> controller;
    QStringList alerts;
    QStringList questions;
    // The button an alert is answered with; none accepts it without one.
    std::optional<QMessageBox::ButtonRole> answer;
};

struct Transition {
    const char *name;
    RecordingPhase from;
    Step step;
    // No value means that the step ends the session.
    std::optional<RecordingPhase> to;
    int cancels; // of the recorder, once its start has come back
};

// Joins the fixture with the parameter interface, as TEST_P needs both from one class.
class RecordingTransitions : public RecordingFlowTest, public ::testing::WithParamInterface<Transition> {};

TEST_P(RecordingTransitions, FollowTheSessionRules)
{
    const Transition &t = GetParam();
    ASSERT_NO_FATAL_FAILURE(reach(t.from));
    ASSERT_NO_FATAL_FAILURE(take(t.step));
    EXPECT_EQ(phase(), t.to);
    // A start cancelled meanwhile cancels its own recorder when it comes back.
    if (!recorders.isEmpty() && t.from == RecordingPhase::starting) {
        // The start comes back after the step has already ended the session, which is the moment
        // the count of cancels depends on.
        recorder().starting.finish();
        QTest::qWait(20);
    }
    // A session ended while still ready has made no recorder, which counts as zero cancels.
    EXPECT_EQ(recorders.isEmpty() ? 0 : recorder().cancels, t.cancels);
    EXPECT_EQ(controller->statusMenuState().recordingPhase, t.to);
    // A failure is the one kind of step that may raise an alert; for the others the list must be
    // empty.
    EXPECT_TRUE(alerts.isEmpty() || t.step == Step::fatal || t.step == Step::keptFailure);
}

// The menu item changes its meaning with the phase: it starts when ready, cancels while starting,
// stops while recording and does nothing while stopping. While recording, sleep, a screen change
// and a kept failure stop and keep the movie, but the cancel button and a fatal failure discard
// it, so the recorder is cancelled once. Once stopping, the steps listed can't take the movie
// away.
INSTANTIATE_TEST_SUITE_P(
    Phases, RecordingTransitions,
    ::testing::Values(
        Transition{"ReadyMenuStarts", RecordingPhase::ready, Step::menu, RecordingPhase::starting, 0},
        Transition{"ReadyStartButtonStarts", RecordingPhase::ready, Step::startButton, RecordingPhase::starting, 0},
        Transition{"ReadyEscapeCancels", RecordingPhase::ready, Step::escape, std::nullopt, 0},
        Transition{"ReadyCancelButtonCancels", RecordingPhase::ready, Step::cancelButton, std::nullopt, 0},
        Transition{"ReadyHotKeyStopCancels", RecordingPhase::ready, Step::hotKeyStop, std::nullopt, 0},
        Transition{"ReadySleepCancels", RecordingPhase::ready, Step::sleep, std::nullopt, 0},
        Transition{"ReadyScreenChangeCancels", RecordingPhase::ready, Step::screens, std::nullopt, 0},
        Transition{"StartingMenuCancels", RecordingPhase::starting, Step::menu, std::nullopt, 1},
        Transition{"StartingCancelButtonCancels", RecordingPhase::starting, Step::cancelButton, std::nullopt, 1},
        Transition{"StartingFailureCancels", RecordingPhase::starting, Step::fatal, std::nullopt, 1},
        Transition{"RecordingMenuStops", RecordingPhase::recording, Step::menu, RecordingPhase::stopping, 0},
        Transition{"RecordingStopButtonStops", RecordingPhase::recording, Step::stopButton, RecordingPhase::stopping,
                   0},
        Transition{"RecordingSleepStops", RecordingPhase::recording, Step::sleep, RecordingPhase::stopping, 0},
        Transition{"RecordingScreenChangeStops", RecordingPhase::recording, Step::screens, RecordingPhase::stopping, 0},
        Transition{"RecordingCancelButtonDiscards", RecordingPhase::recording, Step::cancelButton, std::nullopt, 1},
        Transition{"RecordingKeptFailureStops", RecordingPhase::recording, Step::keptFailure, RecordingPhase::stopping,
                   0},
        Transition{"RecordingFatalFailureDiscards", RecordingPhase::recording, Step::fatal, std::nullopt, 1},
        Transition{"StoppingMenuIgnored", RecordingPhase::stopping, Step::menu, RecordingPhase::stopping, 0},
        Transition{"StoppingCancelIgnored", RecordingPhase::stopping, Step::cancelButton, RecordingPhase::stopping, 0},
        Transition{"StoppingEscapeIgnored", RecordingPhase::stopping, Step::escape, RecordingPhase::stopping, 0}),
    [](const auto &info) { return std::string(info.param.name); });

struct SoundCase {
    const char *name;
    bool server; // a sound server runs
    // The wanted sound is what the user switched on, and the recorded sound is what the recorder
    // must be asked for after the check.
    Recorder::Sound wanted;
    Recorder::Sound recorded;
    const char *said; // the notice before the start; none when empty
};

class SoundAtTheStart : public RecordingFlowTest, public ::testing::WithParamInterface<SoundCase> {};

// Sound switched on that the sound server cannot give is said before the recording starts, and the
// recording goes on without it.
TEST_P(SoundAtTheStart, SoundThatCannotBeRecordedIsSaidAndLeftOut)
{
    const SoundCase &c = GetParam();
    // Both live to the end of the test, since the sound check runs later, inside the waits. Ending
    // either one sooner would change what the check finds.
    std::optional<PrivatePulseServer> server;
    std::optional<ScopedEnv> nowhere;
    if (c.server) {
        server.emplace();
        ASSERT_TRUE(server->running()) << server->errors().toStdString();
    } else {
        // Points clients at a socket inside the temporary folder where nothing listens. A sound
        // server running on the machine would otherwise answer and the case would fail.
        nowhere.emplace("PULSE_SERVER", QStringLiteral("unix:") + raw.filePath(QStringLiteral("no-server")));
    }
    RecordingOptions::setSystemAudio(c.wanted.system);
    RecordingOptions::setMicrophone(c.wanted.microphone);
    ASSERT_NO_FATAL_FAILURE(prepare());
    flow().beginScreenRecording();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorders.isEmpty(); }, 10000));
    // Read as soon as a recorder exists, so the flow must settle the sound before it makes one and
    // start it in the same turn of the event loop.
    EXPECT_EQ(recorder().sound.system, c.recorded.system);
    EXPECT_EQ(recorder().sound.microphone, c.recorded.microphone);
    // Tests the first character, which is zero for an empty string. In that case there must be no
    // toast at all, not just a different one.
    if (*c.said)
        EXPECT_TRUE(toastText().contains(QString::fromUtf8(c.said))) << toastText().toStdString();
    else
        EXPECT_EQ(toastText(), QString());
}

// Losing both sources gives one message saying that just the picture is recorded, while losing one
// names that source. With a server running, both wishes go through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Sources, SoundAtTheStart,
    ::testing::Values(
        SoundCase{"NoServerBoth", false, {true, true}, {false, false}, "无法录制系统声音和麦克风，这次只录画面"},
        SoundCase{"NoServerSystem", false, {true, false}, {false, false}, "无法录制系统声音，这次不录系统声音"},
        SoundCase{"NoServerMicrophone", false, {false, true}, {false, false}, "无法录制麦克风，这次不录麦克风"},
        SoundCase{"ServerBoth", true, {true, true}, {true, true}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RecordingFlowTest, AFinishedRecordingOpensInAnEditorThatHoldsItsMovie)
{
    ASSERT_NO_FATAL_FAILURE(reach(RecordingPhase::stopping));
    // The result must be added before finish(), because a finished promise ignores later results.
    recorder().stopping.addResult(finishedClip());
    recorder().stopping.finish();
    // The session has to end and the editor has to open, in either order, so the wait asks for
    // both.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !phase() && controller->recordingEditors().windows().size() == 1; }, 5000));
    EXPECT_EQ(controller->recordingEditors().windows().first()->model().clip().path, raw.filePath("clip.mov"));
    EXPECT_TRUE(QFile::exists(raw.filePath("clip.mov")));
    // The editor works on the raw file where it lies. Nothing reaches the save folder just because
    // a recording finished.
    EXPECT_TRUE(QDir(shots.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(RecordingFlowTest, AFailedFinishShowsItsTextAndEndsTheSession)
{
    ASSERT_NO_FATAL_FAILURE(reach(RecordingPhase::stopping));
    recorder().stopping.setException(std::make_exception_ptr(RecordingFailure(RecordingFailure::tooShort)));
    recorder().stopping.finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.isEmpty(); }, 2000));
    // Comparing the whole list also proves that the failure was shown once, not twice.
    EXPECT_EQ(alerts, QStringList{RecordingFailure(RecordingFailure::tooShort).errorDescription()});
    EXPECT_FALSE(phase());
}

TEST_F(RecordingFlowTest, AFailedStartShowsItsTextAndLeavesNoSession)
{
    ASSERT_NO_FATAL_FAILURE(reach(RecordingPhase::starting));
    // This error comes from the capture side and not from the recorder, and its own text must
    // still reach the alert unchanged.
    recorder().starting.setException(std::make_exception_ptr(CaptureFailure(CaptureFailure::displayGone)));
    recorder().starting.finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.isEmpty(); }, 2000));
    EXPECT_EQ(alerts, QStringList{CaptureFailure(CaptureFailure::displayGone).errorDescription()});
    // A recorder whose start failed is cancelled all the same, so that whatever it had begun is
    // ended.
    EXPECT_EQ(recorder().cancels, 1);
    EXPECT_FALSE(phase());
}

TEST_F(RecordingFlowTest, AKeptFailureSaysSoAndKeepsWhatWasRecorded)
{
    // A capture that stopped by itself needs no more words; a writer that failed (a full disk) says
    // what the user must mend.
    const struct {
        std::exception_ptr error;
        QStringList alerts;
    } cases[] = {{std::make_exception_ptr(CaptureFailure(CaptureFailure::displayGone)), {}},
                 {std::make_exception_ptr(RecordingFailure(RecordingFailure::writerFailed)),
                  {RecordingFailure(RecordingFailure::writerFailed).errorDescription()}}};
    for (const auto &c : cases) {
        // Both cases run in one fixture, so the alerts of the first must not count for the second.
        alerts.clear();
        ASSERT_NO_FATAL_FAILURE(reach(RecordingPhase::recording));
        // The false flag marks the failure as one that leaves a usable movie, so the flow goes on
        // to stop the recorder instead of cancelling it.
        recorder().onError(c.error, false);
        QTest::qWait(20);
        EXPECT_TRUE(toastText().contains(QStringLiteral("录屏已中断，保留了已录制的部分"))) << toastText().toStdString();
        EXPECT_TRUE(recorder().stopped);
        EXPECT_EQ(phase(), RecordingPhase::stopping);
        // Waits for the exact list. In the first case it is empty and matches at once; in the
        // second it needs the writer's one message.
        EXPECT_TRUE(QTest::qWaitFor([&] { return alerts == c.alerts; }, 2000)) << alerts.join(' ').toStdString();
        recorder().stopping.addResult(finishedClip());
        recorder().stopping.finish();
        // The session has to be over before the next pass, since reach() begins with a new one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !phase(); }, 5000));
        EXPECT_EQ(controller->recordingEditors().windows().size(), 1);
        // Closes the editor, so the next pass again finds exactly one window.
        controller->recordingEditors().terminate(QDeadlineTimer(2000));
    }
}

TEST_F(RecordingFlowTest, AFailureFromARecorderNoLongerCurrentChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(reach(RecordingPhase::recording));
    // The reference outlives the cancelled session because the fixture's list still shares the
    // recorder.
    FakeRecorder &old = recorder();
    take(Step::cancelButton);
    ASSERT_NO_FATAL_FAILURE(reach(RecordingPhase::recording));
    // A fatal failure would end the session if it came from the current recorder, so an unchanged
    // phase shows that the flow tells the two apart.
    old.onError(std::make_exception_ptr(RecordingFailure(RecordingFailure::writerFailed)), true);
    QTest::qWait(20);
    EXPECT_EQ(phase(), RecordingPhase::recording);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(RecordingFlowTest, EscapeWithTheAreaPanelOpenClosesOnlyThePanel)
{
    ASSERT_NO_FATAL_FAILURE(reach(RecordingPhase::ready));
    flow().bar()->toggleAreaPanel();
    ASSERT_NE(flow().bar()->areaPanel(), nullptr);
    take(Step::escape);
    // The first Escape takes away the panel and leaves the session ready; the second finds no
    // panel and ends the session.
    EXPECT_EQ(flow().bar()->areaPanel(), nullptr);
    EXPECT_EQ(phase(), RecordingPhase::ready);
    take(Step::escape);
    EXPECT_FALSE(phase());
}

TEST_F(RecordingFlowTest, TheRecordedAreaFollowsTheBarAndTheWholeDisplayNeedsNoRectangle)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    const QRectF screen = QGuiApplication::primaryScreen()->geometry();
    flow().bar()->moveArea(QRectF(screen.topLeft() + QPointF(10, 20), QSizeF(200, 100)));
    ASSERT_TRUE(flow().pending());
    // The bar's area is in desktop coordinates, but the target's is relative to its display, so
    // the screen's origin is gone again: (10, 20).
    EXPECT_EQ(flow().pending()->target.asDisplay()->rect, QRectF(10, 20, 200, 100));
    // Each edge is off by half a point or less, which still counts as the whole display. The
    // target then has no rectangle instead of one that almost covers the screen.
    flow().bar()->moveArea(screen.adjusted(0.2, 0.2, 0.5, 0.5));
    EXPECT_EQ(flow().pending()->target.asDisplay()->rect, std::nullopt);

    flow().beginScreenRecording();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorders.isEmpty(); }, 2000));
    // The recorder gets the area as the bar last left it, not the 400 × 300 the session was
    // prepared with.
    EXPECT_EQ(recorder().target->asDisplay()->rect, std::nullopt);
}

TEST_F(RecordingFlowTest, TheQuitQuestionListsARecordingOnlyOnceItHasBegun)
{
    ASSERT_NO_FATAL_FAILURE(reach(RecordingPhase::ready));
    // A session that is merely ready has recorded nothing, so quitting needs no question.
    EXPECT_TRUE(controller->quitGuard().collect().isEmpty());
    flow().beginScreenRecording();
    // Checked straight after the call, without waiting for a recorder: the entry must appear as
    // soon as the start is under way.
    ASSERT_EQ(controller->quitGuard().collect().size(), 1);
    EXPECT_EQ(controller->quitGuard().collect()[0].item, QStringLiteral("正在录制的录屏"));
}

TEST_F(RecordingFlowTest, QuittingWhileRecordingCancelsTheRecorderAndEndsTheSession)
{
    ASSERT_NO_FATAL_FAILURE(reach(RecordingPhase::recording));
    // Without the second argument this is a quit that may discard. The cancel and the end of the
    // session have to be done when the call returns, as no event loop runs after it.
    flow().terminate(QDeadlineTimer(1000));
    EXPECT_EQ(recorder().cancels, 1);
    EXPECT_FALSE(phase());
    EXPECT_FALSE(flow().bar()->panel()->isVisible());
}

// A signal or a logout: nobody confirmed the quit, so nothing recorded may be lost.
TEST_F(RecordingFlowTest, AQuitNobodyConfirmedFinishesTheRecordingAndKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(reach(RecordingPhase::recording));
    // Made here and copied into the thread, so the thread touches neither the fixture's helpers
    // nor its folders.
    const RecordedClip clip = finishedClip();
    // The recorder finishes its movie on a thread of its own while the quit waits.
    std::thread finishing([promise = &recorder().stopping, clip] {
        // The short sleep makes it likely that the quit is already waiting when the clip arrives,
        // so the result must get through while the main thread is held.
        QThread::msleep(50);
        promise->addResult(clip);
        promise->finish();
    });
    // The true flag asks to keep what was recorded, so the call stops the recorder and waits for
    // its movie, for two seconds at most.
    flow().terminate(QDeadlineTimer(2000), true);
    // The thread has to be joined before it goes out of scope, or the program would be terminated.
    finishing.join();
    EXPECT_TRUE(recorder().stopped);
    EXPECT_EQ(recorder().cancels, 0);
    EXPECT_TRUE(recorder().stopping.future().isFinished());
    EXPECT_TRUE(QFile::exists(clip.path));
}

TEST_F(RecordingFlowTest, AQuitNobodyConfirmedKeepsRecordingsWaitingUnexportedInTheirEditors)
{
    // The same steps run for both kinds of quit, and the flag alone decides whether the movie and
    // its description outlive the editor.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "a signal" : "a confirmed quit");
        const RecordedClip clip = finishedClip();
        const QString description = RecordingsFolder::descriptionPath(clip.path);
        // Opening for writing creates an empty file, and the temporary object closes it again at
        // the end of the statement. The file's presence is all this test looks at.
        QFile(description).open(QIODevice::WriteOnly);
        flow().openRecordingEditor(clip);
        ASSERT_EQ(controller->recordingEditors().windows().size(), 1);
        controller->recordingEditors().terminate(QDeadlineTimer(2000), keep);
        EXPECT_TRUE(controller->recordingEditors().windows().isEmpty());
        EXPECT_EQ(QFile::exists(clip.path), keep);
        EXPECT_EQ(QFile::exists(description), keep);
    }
}

TEST_F(RecordingFlowTest, LeftRecordingsThatPlayAreOfferedBackAndOpenWithTheirClicks)
{
    // Finished with its description; cut off by a crash inside its last fragment; no movie; shorter
    // than a recording can be.
    const QString finished = raw.filePath("A.mov"), cut = raw.filePath("B.mov"), broken = raw.filePath("C.mov"),
                  brief = raw.filePath("D.mov");
    ClipFixture::write(finished, {.seconds = 2, .soundTracks = 1});
    // The scale, clicks and cursor positions given here go into the description beside the movie,
    // and the opened editor must show the clicks and the cursor again.
    const RecordedClip described{finished, QSizeF(320, 180), 2, {{1, 0.5, 0.25}}, {{0.5, 0.1, 0.2}}, {}};
    QFile description(RecordingsFolder::descriptionPath(finished));
    ASSERT_TRUE(description.open(QIODevice::WriteOnly));
    description.write(ClipDescription::encode(described));
    // Closing writes out what is still buffered; without it the offer could read half a
    // description.
    description.close();
    ClipFixture::write(cut, {.seconds = 3});
    // Three fragments of about the same size: this is inside the third.
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() * 85 / 100));
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no movie");
    junk.close();
    ClipFixture::write(brief, {.seconds = 0.3});

    answer = QMessageBox::AcceptRole;
    controller->offerLeftRecordings({finished, cut, broken, brief});
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->recordingEditors().windows().size() == 2; }, 10000));
    // Four paths go in, but the question speaks of two: the file that is no movie and the 0.3 s
    // one are sorted out before the user is asked.
    EXPECT_EQ(questions, QStringList{QStringLiteral("上次有 2 段录屏没有导出")});
    const RecordedClip &first = controller->recordingEditors().windows()[0]->model().clip();
    EXPECT_EQ(first.path, finished);
    EXPECT_EQ(first.pixelSize, QSizeF(320, 180));
    EXPECT_NEAR(first.duration, 2, 0.05);
    EXPECT_EQ(first.clicks, described.clicks);
    EXPECT_EQ(first.cursor, described.cursor);
    const RecordedClip &second = controller->recordingEditors().windows()[1]->model().clip();
    EXPECT_EQ(second.path, cut);
    // The file was cut at 85 percent, inside the third of three fragments, so the two whole ones
    // remain and two of the three seconds can play.
    EXPECT_NEAR(second.duration, 2, 0.05);
    // This movie has no description beside it, so it opens without clicks instead of being
    // refused.
    EXPECT_TRUE(second.clicks.empty());
    // Files that can't be offered are deleted, so they do not come up again at the next start.
    EXPECT_FALSE(QFile::exists(broken));
    EXPECT_FALSE(QFile::exists(brief));
    controller->recordingEditors().terminate(QDeadlineTimer(2000));
}

TEST_F(RecordingFlowTest, ALeftRecordingDiscardedGoesWithItsDescription)
{
    const QString movie = raw.filePath("A.mov");
    ClipFixture::write(movie, {.seconds = 1});
    QFile(RecordingsFolder::descriptionPath(movie)).open(QIODevice::WriteOnly);
    // Chooses the discarding button of the question, where the test above took the accepting one.
    answer = QMessageBox::DestructiveRole;
    controller->offerLeftRecordings({movie});
    // The offer may do its work after the call returns, so the test waits for the movie to go
    // before it checks the rest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(movie); }, 10000));
    // A single recording gets a sentence of its own, without a number.
    EXPECT_EQ(questions, QStringList{QStringLiteral("上次有一段录屏没有导出")});
    EXPECT_FALSE(QFile::exists(RecordingsFolder::descriptionPath(movie)));
    EXPECT_TRUE(controller->recordingEditors().windows().isEmpty());
}

TEST_F(RecordingFlowTest, QuittingWhileStartingCancelsTheRecorderItStarts)
{
    ASSERT_NO_FATAL_FAILURE(reach(RecordingPhase::starting));
    // The start is still open when the quit comes, so the call can't rely on it coming back. The
    // recorder must be cancelled by the time the call returns; TearDown finishes the start later.
    flow().terminate(QDeadlineTimer(1000));
    EXPECT_EQ(recorder().cancels, 1);
    EXPECT_FALSE(phase());
}

TEST_F(RecordingFlowTest, TheStatusItemShowsTheRecordingLookForTheWholeSession)
{
    ASSERT_NO_FATAL_FAILURE(reach(RecordingPhase::recording));
    EXPECT_EQ(controller->statusMenuState().recordingPhase, RecordingPhase::recording);
    take(Step::cancelButton);
    // Once the recording is cancelled the state has no phase, so the status item can go back to
    // its usual look.
    EXPECT_EQ(controller->statusMenuState().recordingPhase, std::nullopt);
}

} // namespace

namespace {

TEST(KeptRecordingTest, AMovieNeverReplacesAFileInTheSaveFolder)
{
    QTemporaryDir raw, folder;
    const QDateTime date(QDate(2026, 12, 17), QTime(11, 5, 9));
    // Makes a source file named after its contents, so the test can tell later which movie ended
    // up where. The file is closed when the lambda returns, before anything moves it.
    const auto movie = [&](const QByteArray &bytes) {
        QFile f(raw.filePath(QString::fromLatin1(bytes) + ".mov"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString name = KeptRecording::fileName(date);
    const std::optional<QString> first = KeptRecording::keep(movie("first"), folder.path(), name);
    // The same name a second time must lead to another path, with the first file left alone.
    const std::optional<QString> second = KeptRecording::keep(movie("second"), folder.path(), name);
    ASSERT_TRUE(first && second);
    // The time is written with dots and leading zeros, so 11:05:09 becomes 11.05.09.
    EXPECT_EQ(QFileInfo(*first).fileName(), QStringLiteral("录屏 2026-12-17 11.05.09.mov"));
    EXPECT_NE(*first, *second);
    QFile kept(*first);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArrayLiteral("first"));
    // Both sources are gone, which shows that keeping moves a movie and leaves no copy behind.
    EXPECT_TRUE(QDir(raw.path()).isEmpty());

    const QString left = movie("left");
    // When the target folder does not exist there is no path to return, and the movie stays where
    // it was, so a failed save loses nothing.
    EXPECT_FALSE(KeptRecording::keep(left, folder.filePath("missing"), name));
    EXPECT_TRUE(QFile::exists(left));
}

TEST(KeptRecordingTest, ATakenNameGetsASuffixAndNothingIsReplaced)
{
    QTemporaryDir folder;
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("Recording.mp4"), "old");
    // The source lies in the target folder itself, under a hidden name, so keeping it amounts to a
    // rename within one folder.
    write(QStringLiteral(".temp.mp4"), "new");
    const auto placed =
        KeptRecording::keep(folder.filePath(QStringLiteral(".temp.mp4")), folder.path(), "Recording.mp4");
    ASSERT_TRUE(placed);
    // The suffix is a space and eight uppercase hex digits, put before the extension so that the
    // file type stays intact.
    EXPECT_TRUE(QFileInfo(*placed).fileName().contains(QRegularExpression("^Recording [0-9A-F]{8}\\.mp4$")))
        << placed->toStdString();
    QFile old(folder.filePath(QStringLiteral("Recording.mp4")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The file that held the name first still has its old bytes.
    EXPECT_EQ(old.readAll(), "old");
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral(".temp.mp4"))));

    write(QStringLiteral(".second.mp4"), "x");
    // A free name is used exactly as given; the suffix is added just when the name is taken.
    EXPECT_EQ(KeptRecording::keep(folder.filePath(QStringLiteral(".second.mp4")), folder.path(), "Free.mp4"),
              folder.filePath(QStringLiteral("Free.mp4")));
}

} // namespace
