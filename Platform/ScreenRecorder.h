#pragma once

#include "Geometry/CaptureTarget.h"
#include "Recording/RecordedClip.h"

#include <exception>
#include <functional>
#include <memory>
#include <QRect>
#include <QString>
#include <vector>

// Records one area of the screen into a raw movie (H.264, system sound and microphone as AAC
// tracks) while following the pointer, clicks and cursor looks, all on the monotonic clock, without
// this process's own windows where the desktop can leave them out. The movie is closed in a
// fragment every second, so that a crash or a kill loses about the last second. One recorder, one
// recording: start, then stop or cancel. stop() and cancel() wait for the recorder's threads: call
// them off the GUI thread.
class ScreenRecorder {
public:
    struct Setup {
        QRect pixels; // root pixels to read
        QSize frameSize; // even sides; the area is stretched to it when they differ
        double pixelsPerPoint = 1; // recorded pixels per point of the area, for the cursor's scale
        bool systemSound = false;
        bool microphone = false;
        QString path; // the movie to write
    };
    // How the frames fared: read and changed (offered), in the movie, dropped by the full queue.
    struct Figures {
        uint64_t offered = 0;
        uint64_t written = 0;
        uint64_t dropped = 0;
        uint64_t unchanged = 0;
        uint64_t late = 0; // deadlines passed over because a read or conversion took too long
        // Milliseconds one frame spent in each stage: mean and longest.
        struct Stage {
            double mean = 0, longest = 0;
        };
        Stage read, convert, encode;
        // Per second of the recording: frames dropped, the deepest the queue of reads was, and the
        // longest conversion and encoding in milliseconds.
        struct Second {
            uint64_t dropped = 0;
            size_t deepest = 0;
            double convert = 0, encode = 0;
        };
        std::vector<Second> seconds;
    };
    // From any thread, once per cause: the writer failed (a full disk) or the capture stopped by
    // itself. Neither is fatal: stop() keeps what the movie holds so far.
    using ErrorHandler = std::function<void(std::exception_ptr error, bool fatal)>;

    virtual ~ScreenRecorder() = default;

    // The setup for a display (whole, or its rectangle in display points), read from the desktop
    // now: throws CaptureFailure(displayGone). Window targets are recorded as the area they
    // cover: throws CaptureFailure(windowGone) when the window is not there.
    virtual Setup setup(const CaptureTarget &target, const QString &path) = 0;

    // Throws RecordingFailure(writerFailed) or CaptureFailure when recording cannot begin.
    virtual void start(const Setup &setup) = 0;
    // Throws RecordingFailure(nothingRecorded, tooShort, writerFailed); the file is gone then. After
    // a writer failure the clip is the part of the movie written before it.
    virtual RecordedClip stop() = 0;
    // Ends the recording and deletes the file. Any time, also after a failed start.
    virtual void cancel() = 0;

    virtual Figures figures() const = 0;
    virtual QSize pixelSize() const = 0;
    // Monotonic seconds of the first frame in the movie; 0 before it.
    virtual double sessionStart() const = 0;
};
