#pragma once

#include "Capture/CaptureEngine.h"
#include "Scrolling/FrameSource.h"

#include <memory>

// Frames of a screen region read from the X server (MIT-SHM) on a thread of the source's own, on
// a steady beat. The app's own windows are never placed over the region, so the screen is read
// as it is.
class ScreenFrameSource : public FrameSource {
public:
    ScreenFrameSource();
    ~ScreenFrameSource() override;

    QFuture<Setup> configure(const CaptureTarget &target) override;
    QFuture<void> start(int framesPerSecond, Sink sink) override;
    QFuture<void> stop() override;

    struct Beat;

private:
    std::optional<CaptureEngine::Setup> m_setup;
    std::shared_ptr<Beat> m_beat;
};
