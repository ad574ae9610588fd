#pragma once

#include "Geometry/CaptureTarget.h"

#include <exception>
#include <functional>
#include <optional>
#include <QFuture>
#include <QImage>
#include <QRect>
#include <QSize>

// Where the frames of a scrolling capture come from: the screen, or a replay in tests.
// configure, start and stop are called on the GUI thread; the sink is called on the source's own
// thread and must never wait for the GUI thread.
class FrameSource {
public:
    struct Setup {
        QSize size; // pixels of each frame
        std::optional<QRect> crop; // the part of each frame to stitch; none for all of it
        double scale = 1; // pixels per point
    };
    struct Sink {
        std::function<void(const QImage &frame)> frame;
        // The source stopped by itself; not called after stop() began.
        std::function<void(std::exception_ptr error)> stopped;
    };

    virtual ~FrameSource() = default;
    // Throws what the capture engine throws for the target (through the future).
    virtual QFuture<Setup> configure(const CaptureTarget &target) = 0;
    // At most `framesPerSecond` frames a second into `sink` until stop().
    virtual QFuture<void> start(int framesPerSecond, Sink sink) = 0;
    // Finishes once no sink call runs or follows.
    virtual QFuture<void> stop() = 0;
};
