#pragma once

#include "Geometry/CaptureTarget.h"
#include "Recording/RecordedClip.h"

#include <exception>
#include <functional>
#include <memory>
#include <QFuture>

// What the recording session asks of a recorder: one recording, started, then stopped or
// cancelled. Every call returns at once; the work runs off the GUI thread and the futures finish
// there. A failed start leaves nothing to clean up but still takes a cancel.
class Recorder {
public:
    // From any thread: a writer failure (fatal) or a capture that ended by itself (not fatal).
    using ErrorHandler = std::function<void(std::exception_ptr error, bool fatal)>;
    using Factory = std::function<std::shared_ptr<Recorder>(ErrorHandler onError)>;
    // The sound tracks of a recording.
    struct Sound {
        bool system = false;
        bool microphone = false;
    };

    virtual ~Recorder() = default;
    virtual QFuture<void> start(const CaptureTarget &target, bool systemAudio, bool microphone) = 0;
    // The finished clip; fails with the reason, the movie deleted.
    virtual QFuture<RecordedClip> stop() = 0;
    // Ends the recording and deletes the movie.
    virtual QFuture<void> cancel() = 0;
};
