#pragma once

#include "Geometry/CaptureTarget.h"
#include "Recording/RecordedClip.h"

#include <exception>
#include <functional>
#include <memory>
#include <QRect>
#include <QString>
#include <vector>

// Records one area of the X screen into a raw movie (H.264 up to 60 frames a second, system sound
// and microphone as AAC tracks) while following the pointer, clicks and cursor looks, all on the
// monotonic clock. A capture thread reads the screen on fixed deadlines through MIT-SHM, skips
// unchanged frames and hands the reads to the record thread through a queue of 8 that drops new
// frames when full; a convert thread turns them into yuv420p (BT.709) for the record thread. While
// a compositing manager runs, the picture is painted from the windows' pixmaps without this
// process's windows. The movie is closed in a fragment every second, so that a crash or a kill
// loses about the last second. One recorder, one recording: start, then stop or cancel. stop() and
// cancel() wait for the threads: call them off the GUI thread.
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

    explicit ScreenRecorder(ErrorHandler onError = {});
    ~ScreenRecorder();
    ScreenRecorder(const ScreenRecorder &) = delete;
    ScreenRecorder &operator=(const ScreenRecorder &) = delete;

    // The setup for a display (whole, or its rectangle in display points), read from the X
    // server: throws CaptureFailure(displayGone). Window targets are recorded as the area they
    // cover: throws CaptureFailure(windowGone) when the window is not there.
    static Setup setup(const CaptureTarget &target, const QString &path);

    // Throws RecordingFailure(writerFailed) or CaptureFailure when recording cannot begin.
    void start(const Setup &setup);
    // Throws RecordingFailure(nothingRecorded, tooShort, writerFailed); the file is gone then. After
    // a writer failure the clip is the part of the movie written before it.
    RecordedClip stop();
    // Ends the recording and deletes the file. Any time, also after a failed start.
    void cancel();

    Figures figures() const;
    QSize pixelSize() const;
    // Monotonic seconds of the first frame in the movie; 0 before it.
    double sessionStart() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
