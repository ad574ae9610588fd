/*
 * Drives the one recording session through its phases, from a selection to a finished movie.
 * prepareScreenRecording puts up the bar, beginScreenRecording asks which sounds can be had and
 * starts the recorder, and stopScreenRecording turns the recording into a clip for the editor or
 * the save folder, while a cancel drops it. The session's state is in m_run, which the host's
 * active session also points to, and it counts as live only while both agree. Slow work comes back
 * as continuations on this object carrying the session's id and often its start task, so that an
 * answer arriving after the session has ended changes nothing in a newer one.
 */
#include "Recording/RecordingFlow.h"

#include "Capture/CaptureHost.h"
#include "Common/WorkPools.h"
#include "Files/FileToolkit.h"
#include "Glass/Toast.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "LogindInhibitor.h"
#include "Output/OutputFolder.h"
#include "Recording/KeptRecording.h"
#include "Recording/LiveRecorder.h"
#include "Recording/RecordingBar.h"
#include "Recording/RecordingFailure.h"
#include "Recording/RecordingOptions.h"
#include "Recording/RecordingsFolder.h"
#include "Threads/BoundedWait.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>

// What the flow keeps of the one recording session beside its phase.
struct RecordingFlow::Run : RecordingSession {
    // Hidden, not destroyed, when the session ends: m_run keeps the run until the next
    // prepareScreenRecording. A button's callback can therefore end the session without destroying
    // the bar that is calling it.
    std::unique_ptr<RecordingBar> bar;
    // Filled while ready, taken by beginScreenRecording and cleared when the session ends.
    std::optional<SelectionResult> pending;
    // Stop and cancel take it out with std::exchange, so a second call finds null and does not end
    // the same recorder twice.
    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<StartTask> startTask;
    // The recorder's own stop, waited for at quit without the GUI thread.
    QFuture<RecordedClip> stopping;
};

// Shared by the run and the continuations of one start. It outlives the run's own pointer, so a
// start whose session has ended still finds the flag and the recorder it has to cancel.
struct RecordingFlow::StartTask {
    bool cancelled = false;
    std::shared_ptr<Recorder> recorder;
};

namespace {

// False when the work was still running as the deadline passed.
template <typename T> bool waitFor(const QFuture<T> &work, QDeadlineTimer deadline)
{
    // An invalid future counts as finished: terminate leaves its future unset when there is no
    // recorder to cancel.
    return BoundedWait::block(deadline, [&work] { return !work.isValid() || work.isFinished(); });
}

// Rethrowing is how the type behind an exception_ptr is found. The pointer must not be null.
bool isWriterFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RecordingFailure &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

RecordingFlow::RecordingFlow(std::unique_ptr<CaptureHost> host, Hooks hooks, QObject *parent)
    : QObject(parent), m_hostOwned(std::move(host)), m_host(*m_hostOwned), m_hooks(std::move(hooks))
{
    // These two hooks get defaults because they are called unchecked; the others may stay empty
    // and are tested before each call.
    if (!m_hooks.recorder)
        m_hooks.recorder = LiveRecorder::factory();
    if (!m_hooks.soundAvailable)
        m_hooks.soundAvailable = &LiveRecorder::soundAvailable;
}

// Defined here because the header only declares CaptureHost and LogindInhibitor, and unique_ptr
// needs the full types to delete them.
RecordingFlow::~RecordingFlow() = default;

// Empty as soon as the host's active session is no longer this run, even though m_run still points
// to it. A value also guarantees that m_run is set, which callers rely on.
std::optional<RecordingPhase> RecordingFlow::phase() const
{
    if (!m_run || m_host.activeSession().recordingRecord() != m_run.get())
        return std::nullopt;
    return m_run->phase;
}

RecordingBar *RecordingFlow::bar() const { return m_run ? m_run->bar.get() : nullptr; }

std::optional<SelectionResult> RecordingFlow::pending() const { return m_run ? m_run->pending : std::nullopt; }

// The id matters beside the phase: when session A's start answers after session B was prepared,
// there is a live phase, but not A's.
bool RecordingFlow::isCurrent(const QUuid &id) const { return phase() && m_run->id == id; }

void RecordingFlow::setPhase(RecordingPhase phase)
{
    // Stored before the hook runs, so that a listener asking phase() gets the new value.
    m_run->phase = phase;
    if (m_hooks.phaseChanged)
        m_hooks.phaseChanged();
}

void RecordingFlow::prepareScreenRecording(const SelectionResult &s)
{
    if (!m_host.activeSession().isIdle())
        return;
    const bool adjustable = s.target.asDisplay() != nullptr;
    const QString shortcut = m_hooks.shortcutDisplay ? m_hooks.shortcutDisplay() : QString();
    const CanvasRatio ratio = s.ratio ? CanvasRatio::matching(s.ratio) : RecordingOptions::selectionRatio();
    const QPointer<RecordingFlow> self(this);
    // Wraps a method as a callback for the bar that does nothing once the flow is gone.
    const auto call = [self](void (RecordingFlow::*method)()) {
        return [self, method] {
            if (self)
                (self.data()->*method)();
        };
    };
    auto run = std::make_shared<Run>();
    run->bar = std::make_unique<RecordingBar>(
        s.region, s.screen, adjustable, ratio, shortcut, call(&RecordingFlow::beginScreenRecording),
        [self] {
            if (!self)
                return;
            // Cancelled before the new selection, since prepareScreenRecording ignores a selection
            // while the host is not idle.
            self->cancelScreenRecording();
            if (self->m_hooks.reselect)
                self->m_hooks.reselect();
        },
        call(&RecordingFlow::stopScreenRecording), call(&RecordingFlow::cancelScreenRecording));
    run->bar->onRegionChange = [self](QRectF region) {
        if (self)
            self->moveRecordingArea(region);
    };
    run->pending = s;
    // The run and the active session are both set before the bar shows and the hooks run; with
    // either missing, phase() would still be empty and the bar's callbacks would be ignored.
    m_run = run;
    m_host.setActiveSession(ActiveSession::makeRecording(run));
    run->bar->show();
    if (m_hooks.phaseChanged)
        m_hooks.phaseChanged();
    if (m_hooks.showRecordingLook)
        m_hooks.showRecordingLook(true);
}

void RecordingFlow::moveRecordingArea(const QRectF &r)
{
    if (phase() != RecordingPhase::ready || !m_run->pending || !m_run->pending->target.asDisplay())
        return;
    SelectionResult &s = *m_run->pending;
    const QRectF f = s.screen ? QRectF(s.screen->geometry()) : r;
    // An area within one point of the screen's size is recorded as the whole display, with no
    // local rectangle: 1919.5 × 1080 on a 1920 × 1080 screen counts as whole.
    const bool whole = std::abs(r.width() - f.width()) < 1 && std::abs(r.height() - f.height()) < 1;
    std::optional<QRectF> local;
    if (!whole)
        local = r.translated(-f.topLeft());
    // s refers into pending, so the new result is built in full before the assignment replaces it.
    m_run->pending =
        SelectionResult(CaptureTarget::display(s.target.asDisplay()->displayID, local), s.screen, r, s.previousApp);
}

void RecordingFlow::beginScreenRecording()
{
    if (phase() != RecordingPhase::ready)
        return;
    // Closed while still ready and before pending is taken: an edit the panel applies on closing
    // reaches pending through moveRecordingArea, which refuses it in any later phase.
    m_run->bar->closeAreaPanel(false);
    if (!m_run->pending)
        return;
    const SelectionResult selection = *std::exchange(m_run->pending, std::nullopt);
    setPhase(RecordingPhase::starting);
    m_run->bar->showStarting();

    auto task = std::make_shared<StartTask>();
    m_run->startTask = task;
    const QUuid id = m_run->id;
    const Recorder::Sound wanted{RecordingOptions::systemAudio(), RecordingOptions::microphone()};
    // With both sounds off nobody is asked, and the start goes on with a finished future.
    QFuture<Recorder::Sound> available = wanted.system || wanted.microphone ? m_hooks.soundAvailable(wanted)
                                                                            : QtFuture::makeReadyFuture(wanted);
    // Unwrapped, so that m_lastWork finishes with the whole start and not as soon as the sounds
    // are known.
    m_lastWork = available
                     .then(this,
                           [this, task = std::move(task), id, selection, wanted](Recorder::Sound sound) mutable {
                               sayMissingSound(wanted, sound);
                               return startRecorder(std::move(task), id, selection.target, sound);
                           })
                     .unwrap();
}

// Said before the recording starts, so nobody finds out from a silent movie.
void RecordingFlow::sayMissingSound(Recorder::Sound wanted, Recorder::Sound available)
{
    // A sound that was not asked for is not missing: wanting only the microphone and getting it
    // shows nothing, whatever the system sound's answer.
    const bool noSystem = wanted.system && !available.system;
    const bool noMicrophone = wanted.microphone && !available.microphone;
    if (noSystem && noMicrophone)
        m_host.toast().show(L("无法录制系统声音和麦克风，这次只录画面"), QStringLiteral("volume-x"));
    else if (noSystem)
        m_host.toast().show(L("无法录制系统声音，这次不录系统声音"), QStringLiteral("volume-x"));
    else if (noMicrophone)
        m_host.toast().show(L("无法录制麦克风，这次不录麦克风"), QStringLiteral("mic-off"));
}

// The task is taken by value and moved into each continuation: Qt keeps a continuation as long as its
// future lives, and only a capture that moves out when it runs stops a recorder holding that future
// from keeping its own task alive.
QFuture<void> RecordingFlow::startRecorder(std::shared_ptr<StartTask> task, const QUuid &id,
                                           const CaptureTarget &target, Recorder::Sound sound)
{
    // The session may have ended while the sounds were looked up. No recorder exists yet, so there
    // is nothing to cancel.
    if (task->cancelled || !isCurrent(id))
        return QtFuture::makeReadyFuture();
    const QPointer<RecordingFlow> self(this);
    // The report carries the id because it is queued: by its turn the session may be over or
    // another one begun, and failed() then drops it.
    std::shared_ptr<Recorder> recorder = m_hooks.recorder([self, id](const std::exception_ptr &error, bool fatal) {
        // From the recorder's threads: handled on the GUI thread.
        QMetaObject::invokeMethod(
            self,
            [self, error, fatal, id] {
                if (self)
                    self->failed(error, fatal, id);
            },
            Qt::QueuedConnection);
    });
    // Kept in both places before the start: the run's copy serves stop and cancel, the task's copy
    // remains reachable once the session has let go of its own.
    task->recorder = recorder;
    m_run->recorder = recorder;
    // The continuation takes the future itself, so it runs after a failed start too; one taking no
    // argument would be skipped.
    return recorder->start(target, sound.system, sound.microphone)
        .then(this, [this, task = std::move(task), id](QFuture<void> started) mutable {
            return recorderStarted(std::move(task), id, started);
        })
        .unwrap();
}

QFuture<void> RecordingFlow::recorderStarted(std::shared_ptr<StartTask> task, const QUuid &id, QFuture<void> started)
{
    std::exception_ptr error;
    try {
        // The future has already finished, so this does not block; it only rethrows the error of a
        // failed start.
        started.waitForFinished();
    } catch (...) {
        error = std::current_exception();
    }
    const std::shared_ptr<Recorder> recorder = task->recorder;
    if (!error) {
        // Ended meanwhile: the recorder is this task's to cancel.
        if (task->cancelled || !isCurrent(id))
            return recorder->cancel();
        setPhase(RecordingPhase::recording);
        beginSleepActivity();
        m_host.captureSucceeded();
        m_run->bar->showRecording();
        return QtFuture::makeReadyFuture();
    }
    // The error is shown only after the recorder has been cancelled, and not at all if the session
    // ended during that wait.
    return recorder->cancel().then(this, [this, task = std::move(task), id, error] {
        if (task->cancelled || !isCurrent(id))
            return;
        m_run->recorder.reset();
        endScreenRecordingUI();
        showError(error);
    });
}

void RecordingFlow::failed(const std::exception_ptr &error, bool fatal, const QUuid &id)
{
    if (!isCurrent(id))
        return;
    if (m_run->phase == RecordingPhase::starting) {
        // This also marks the start task as cancelled, so if the start itself then fails,
        // recorderStarted does not show a second error.
        cancelScreenRecording();
        showError(error);
        return;
    }
    // While stopping, the outcome of the stop decides what is shown, so a late report is dropped.
    if (m_run->phase != RecordingPhase::recording || !m_run->recorder)
        return;
    // A fatal failure drops the recording; any other stops it and keeps what was recorded so far.
    if (fatal) {
        cancelScreenRecording();
        showError(error);
        return;
    }
    m_host.toast().show(L("录屏已中断，保留了已录制的部分"), QStringLiteral("circle-alert"));
    // A writer that failed (a full disk) is the user's to mend before the next recording.
    if (isWriterFailure(error))
        showError(error);
    stopScreenRecording();
}

void RecordingFlow::showError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qCWarning(lcRecording) << "recording failed:" << e.what();
        m_host.showError(e);
    } catch (...) {
        qCWarning(lcRecording) << "recording failed for an unknown reason";
        // The host takes a std::exception, so anything else thrown is shown as a failed writer.
        m_host.showError(RecordingFailure(RecordingFailure::writerFailed));
    }
}

void RecordingFlow::stopFromMenu()
{
    // While ready, stopScreenRecording would cancel the session, so this case begins the recording
    // instead.
    if (phase() == RecordingPhase::ready)
        beginScreenRecording();
    else
        stopScreenRecording();
}

void RecordingFlow::stopScreenRecording()
{
    const std::optional<RecordingPhase> now = phase();
    if (!now)
        return;
    // Nothing has been recorded yet, so stopping means cancelling.
    if (*now == RecordingPhase::ready || *now == RecordingPhase::starting) {
        cancelScreenRecording();
        return;
    }
    if (*now != RecordingPhase::recording || !m_run->recorder)
        return;
    // From here a second stop, a cancel and a failure report all return early, leaving the movie
    // to be finished.
    setPhase(RecordingPhase::stopping);
    m_run->bar->showStopping();
    std::shared_ptr<Recorder> recorder = std::exchange(m_run->recorder, nullptr);
    const QUuid id = m_run->id;
    // Weak, because the run holds the stopping future and that future holds this continuation: a
    // shared pointer would make a ring. The recorder is captured strongly to live until its stop
    // has settled.
    const std::weak_ptr<Run> run = m_run;
    m_run->stopping = recorder->stop();
    m_lastWork = m_run->stopping.then(this, [this, id, run, recorder](QFuture<RecordedClip> stopped) {
        std::optional<RecordedClip> clip;
        std::exception_ptr error;
        try {
            clip = stopped.result();
        } catch (...) {
            error = std::current_exception();
        }
        if (isCurrent(id))
            endScreenRecordingUI();
        if (clip) {
            if (m_host.isTerminating()) {
                if (m_keepsRecordingOnQuit)
                    qCInfo(lcRecording) << "quitting: the recording stays for the next launch:" << clip->path;
                else if (const auto removed = RecordingsFolder::removeMovie(clip->path); !removed)
                    qCWarning(lcRecording) << "could not delete the recording while quitting:" << removed;
            } else {
                openRecordingEditor(*clip);
            }
        } else if (!m_host.isTerminating()) {
            showError(error);
        }
        // A newer session keeps its locks in the same two members, so they are released only while
        // no other run has taken this one's place.
        if (run.lock() == m_run || !m_run)
            endSleepActivity();
    });
}

void RecordingFlow::cancelScreenRecording()
{
    const std::optional<RecordingPhase> was = phase();
    // A stop under way cannot be cancelled.
    if (!was || *was == RecordingPhase::stopping)
        return;
    std::shared_ptr<Recorder> recorder = std::exchange(m_run->recorder, nullptr);
    endScreenRecordingUI();
    // During a start the recorder is not cancelled here: ending the session has flagged the task,
    // and recorderStarted cancels the recorder once its start has settled.
    if (*was == RecordingPhase::recording && recorder)
        m_lastWork = recorder->cancel();
}

void RecordingFlow::endScreenRecordingUI()
{
    if (phase()) {
        // Flagged before the run lets go of it: the start's continuations hold the task themselves
        // and read the flag on their turn.
        if (m_run->startTask)
            m_run->startTask->cancelled = true;
        m_run->startTask.reset();
        m_run->pending.reset();
        m_run->bar->hide();
        endSleepActivity();
        // Last of these steps, since phase() is empty from here on and a new session may be
        // prepared.
        m_host.setActiveSession(ActiveSession::makeIdle());
    }
    // Both hooks run even when no session was live.
    if (m_hooks.showRecordingLook)
        m_hooks.showRecordingLook(false);
    if (m_hooks.phaseChanged)
        m_hooks.phaseChanged();
}

void RecordingFlow::escape()
{
    if (m_host.modalDepth() > 0 || QApplication::activeModalWidget())
        return;
    // One press closes one layer: an open area panel goes first, without its edits, and the next
    // press cancels the session.
    if (phase() && m_run->bar->closeAreaPanel(true))
        return;
    cancelScreenRecording();
}

void RecordingFlow::willSleep()
{
    const std::optional<RecordingPhase> now = phase();
    if (now == RecordingPhase::ready || now == RecordingPhase::starting) {
        cancelScreenRecording();
    } else if (now == RecordingPhase::recording) {
        // logind waits for the delay lock taken at the start until the movie is finished.
        stopScreenRecording();
    }
}

void RecordingFlow::terminate(QDeadlineTimer deadline, bool keepRecording)
{
    // Set first, since both waitForStop and the continuation of a stop already under way read it
    // to decide whether the movie is deleted.
    m_keepsRecordingOnQuit = keepRecording;
    const std::optional<RecordingPhase> now = phase();
    if (!now)
        return;
    // The recorder's own cancel, not a continuation of this flow, which would need a turn on the
    // GUI thread.
    QFuture<void> work;
    switch (*now) {
    case RecordingPhase::ready: cancelScreenRecording(); return;
    case RecordingPhase::starting: {
        // The task first, since ending the interface forgets it.
        const std::shared_ptr<StartTask> task = m_run->startTask;
        endScreenRecordingUI();
        // The recorder's queue runs a cancel after a start still under way.
        if (task && task->recorder)
            work = task->recorder->cancel();
        break;
    }
    case RecordingPhase::recording: {
        if (keepRecording) {
            // Sets m_run->stopping before it returns, which is what waitForStop waits for.
            stopScreenRecording();
            waitForStop(deadline);
            return;
        }
        std::shared_ptr<Recorder> recorder = std::exchange(m_run->recorder, nullptr);
        endScreenRecordingUI();
        if (recorder)
            work = recorder->cancel();
        break;
    }
    case RecordingPhase::stopping: waitForStop(deadline); return;
    }
    if (!waitFor(work, deadline))
        qCWarning(lcRecording) << "quitting before the recorder had stopped";
}

// Needs a stop already begun. A stop that failed finishes without a result, so the result count is
// checked before result(), which would rethrow the error.
void RecordingFlow::waitForStop(QDeadlineTimer deadline)
{
    const QFuture<RecordedClip> stopping = m_run->stopping;
    if (!waitFor(stopping, deadline)) {
        // Its fragments so far are in the file, for the next launch to offer back.
        qCWarning(lcRecording) << "quitting before the recording was finished";
        return;
    }
    // The stop task would delete it on its turn, which may not come before the exit.
    if (stopping.resultCount() > 0 && !m_keepsRecordingOnQuit) {
        if (const auto removed = RecordingsFolder::removeMovie(stopping.result().path); !removed)
            qCWarning(lcRecording) << "could not delete the recording while quitting:" << removed;
    }
}

void RecordingFlow::beginSleepActivity()
{
    // A held sleep lock means both were already taken.
    if (!m_hooks.inhibitor || m_sleepLock)
        return;
    const QString why = QStringLiteral("Finishing Mirvelta screen recording before sleep");
    // No idle sleep while recording; a sleep asked for waits until the movie is finished.
    m_idleLock = m_hooks.inhibitor();
    m_idleLock->take(QStringLiteral("idle"), why, QStringLiteral("block"));
    m_sleepLock = m_hooks.inhibitor();
    m_sleepLock->take(QStringLiteral("sleep"), why, QStringLiteral("delay"));
}

void RecordingFlow::endSleepActivity()
{
    // May run twice for one recording, as the interface ends and as the stop settles; resetting an
    // empty pointer does nothing.
    m_idleLock.reset();
    m_sleepLock.reset();
}

void RecordingFlow::openRecordingEditor(const RecordedClip &clip)
{
    // Tried in order: the editor, the save folder already set, then asking for one.
    if (m_hooks.openEditor && m_hooks.openEditor(clip))
        return;
    if (const std::optional<QString> folder = m_host.folder().url()) {
        keep(clip, *folder);
        return;
    }
    const QPointer<RecordingFlow> self(this);
    m_lastWork = m_host.folder().choose().then(this, [this, clip](QFuture<std::optional<QString>> chosen) {
        std::optional<QString> folder;
        try {
            folder = chosen.result();
        } catch (const std::exception &e) {
            // The folder stays empty after an error, so it goes on like a declined choice and the
            // user still learns where the movie is.
            m_host.showError(e);
        }
        if (folder) {
            keep(clip, *folder);
            return;
        }
        // Left where it is, it is offered back at the next launch: say where it is now.
        qCWarning(lcRecording) << "no save folder chosen; the recording stays in" << clip.path;
        m_host.toast().show(L("录屏暂存在临时文件夹，下次启动时可以再打开"), QStringLiteral("circle-alert"), clip.path);
    });
}

void RecordingFlow::keep(const RecordedClip &clip, const QString &folder)
{
    const QString movie = clip.path;
    // The file work runs on the output pool with its own copies of the paths, as clip and folder
    // may be gone by then.
    m_lastWork = runTask(WorkPools::output(), [movie, folder] {
                     const QString name = KeptRecording::fileName(QDateTime::currentDateTime());
                     const std::optional<QString> kept = KeptRecording::keep(movie, folder, name);
                     // Thrown so that a missing result reaches the continuation as an error
                     // instead of an empty path.
                     if (!kept)
                         throw RecordingFailure(RecordingFailure::writerFailed);
                     return *kept;
                 }).then(this, [this](QFuture<QString> kept) {
        try {
            const QString file = kept.result();
            // Names only the last folder: a movie in /home/me/Videos is reported as saved to
            // "Videos".
            m_host.toast().show(L("录屏已保存到「%@」", QDir(QFileInfo(file).absolutePath()).dirName()),
                                QStringLiteral("circle-check"), file);
        } catch (const std::exception &e) {
            m_host.showError(e);
        }
    });
}
