#pragma once

#include "Recording/Recorder.h"

#include <memory>

class ScreenRecorder;

// The screen recorder behind the session: the X screen, PulseAudio and a movie in the recordings
// folder. Its calls run in order on a thread of their own, since stop and cancel wait for the
// recorder's threads.
class LiveRecorder : public Recorder {
public:
    explicit LiveRecorder(ErrorHandler onError);
    ~LiveRecorder() override;

    QFuture<void> start(const CaptureTarget &target, bool systemAudio, bool microphone) override;
    QFuture<RecordedClip> stop() override;
    QFuture<void> cancel() override;

    static Factory factory();
    // Of the sounds asked for, those whose source the sound server opens now; the others are
    // logged with the reason.
    static QFuture<Sound> soundAvailable(Sound wanted);

private:
    std::shared_ptr<ScreenRecorder> m_recorder;
};
