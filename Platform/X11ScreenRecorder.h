#pragma once

#include "ScreenRecorder.h"

#include <memory>

// Records one area of the X screen into a raw movie (H.264 up to 60 frames a second, system sound
// and microphone as AAC tracks) while following the pointer, clicks and cursor looks, all on the
// monotonic clock. A capture thread reads the screen on fixed deadlines through MIT-SHM, skips
// unchanged frames and hands the reads to the record thread through a queue of 8 that drops new
// frames when full; a convert thread turns them into yuv420p (BT.709) for the record thread. While
// a compositing manager runs, the picture is painted from the windows' pixmaps without this
// process's windows. The movie is closed in a fragment every second, so that a crash or a kill
// loses about the last second. One recorder, one recording: start, then stop or cancel. stop() and
// cancel() wait for the threads: call them off the GUI thread.
class X11ScreenRecorder final : public ScreenRecorder {
public:
    explicit X11ScreenRecorder(ErrorHandler onError = {});
    ~X11ScreenRecorder() override;
    X11ScreenRecorder(const X11ScreenRecorder &) = delete;
    X11ScreenRecorder &operator=(const X11ScreenRecorder &) = delete;

    Setup setup(const CaptureTarget &target, const QString &path) override;
    void start(const Setup &setup) override;
    RecordedClip stop() override;
    void cancel() override;
    Figures figures() const override;
    QSize pixelSize() const override;
    double sessionStart() const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
