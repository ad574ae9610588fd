#pragma once

#include "Capture/ActiveSession.h"
#include "Recording/Recorder.h"
#include "Selection/SelectionResult.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <QDeadlineTimer>
#include <QFuture>
#include <QObject>
#include <QUuid>

class CaptureHost;
class LogindInhibitor;
class RecordingBar;

// A screen recording from the chosen area to its editor: the bar, the phases (ready, starting,
// recording, stopping) of the app's one recording session, the recorder, its failures, sleep and
// quitting. Runs as the `recording` case of the app's one capture state. Main thread only; the
// recorder's work and its failure reports are moved here first.
class RecordingFlow : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The phase changed: the status menu and the Escape hot key follow it.
        std::function<void()> phaseChanged;
        // The status item's recording look.
        std::function<void(bool)> showRecordingLook;
        // A new selection for a recording.
        std::function<void()> reselect;
        // The record shortcut's text; empty when its hot key is not registered.
        std::function<QString()> shortcutDisplay;
        // Of the sounds asked for, those that can be recorded; the sound server's answer when
        // not set.
        std::function<QFuture<Recorder::Sound>(Recorder::Sound wanted)> soundAvailable;
        // The live recorder when not set.
        Recorder::Factory recorder;
        // Holds sleep off while recording; none in tests.
        std::function<std::unique_ptr<LogindInhibitor>()> inhibitor;
        // Opens the recording editor on a finished recording; false when it could not.
        std::function<bool(const RecordedClip &)> openEditor;
    };

    RecordingFlow(std::unique_ptr<CaptureHost> host, Hooks hooks, QObject *parent = nullptr);
    ~RecordingFlow() override;

    void prepareScreenRecording(const SelectionResult &selection);
    void moveRecordingArea(const QRectF &region);
    void beginScreenRecording();
    void stopScreenRecording();
    void cancelScreenRecording();
    void endScreenRecordingUI();
    void stopFromMenu();
    // The temporary Escape hot key, registered while the phase is `ready`.
    void escape();
    // The machine is about to sleep: a recording is finished and kept, anything before it ends.
    void willSleep();
    // Quitting: the session ends by its phase, and the recorder's work is waited for until
    // `deadline`. A quit the user confirmed drops the recording; one nobody was asked about (a
    // signal, a logout) finishes the movie and leaves it for the next launch to offer back.
    void terminate(QDeadlineTimer deadline, bool keepRecording = false);

    // The finished recording opens in an editor; one that cannot be edited goes into the save
    // folder as it is, so it is not lost with the recordings folder at the next launch.
    void openRecordingEditor(const RecordedClip &clip);

    std::optional<RecordingPhase> phase() const;
    RecordingBar *bar() const;
    std::optional<SelectionResult> pending() const;
    // The last start, stop, cancel or keep, done once it has settled (tests).
    QFuture<void> lastWork() const { return m_lastWork; }

private:
    struct Run;
    struct StartTask;
    bool isCurrent(const QUuid &id) const;
    QFuture<void> startRecorder(std::shared_ptr<StartTask> task, const QUuid &id, const CaptureTarget &target,
                                Recorder::Sound sound);
    QFuture<void> recorderStarted(std::shared_ptr<StartTask> task, const QUuid &id, QFuture<void> started);
    void failed(const std::exception_ptr &error, bool fatal, const QUuid &id);
    void showError(const std::exception_ptr &error);
    void sayMissingSound(Recorder::Sound wanted, Recorder::Sound available);
    void setPhase(RecordingPhase phase);
    void beginSleepActivity();
    void endSleepActivity();
    void keep(const RecordedClip &clip, const QString &folder);
    // Quitting: waits for the stop under way; the movie goes unless it is kept for the next launch.
    void waitForStop(QDeadlineTimer deadline);

    std::unique_ptr<CaptureHost> m_hostOwned;
    CaptureHost &m_host;
    Hooks m_hooks;
    std::shared_ptr<Run> m_run;
    std::unique_ptr<LogindInhibitor> m_idleLock;
    std::unique_ptr<LogindInhibitor> m_sleepLock;
    QFuture<void> m_lastWork;
    bool m_keepsRecordingOnQuit = false;
};
