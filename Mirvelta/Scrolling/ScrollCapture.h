#pragma once

#include "Scrolling/FrameSource.h"
#include "Scrolling/ScrollStitcher.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QSize>

class QThreadPool;

// The frame stream of one scrolling capture: frames from a source go, at most 24 a second and
// at most four waiting, to a stitcher on a serial worker of their own; each new outcome and, after
// each extension, a fresh preview are reported from that worker. Stopping is orderly, also while
// the stream is still starting, and renders the long image on the same worker. Used once: a
// stopped capture never starts again. start and stop run on the GUI thread.
class ScrollCapture : public QObject {
    Q_OBJECT
public:
    using OnChange = std::function<void(ScrollStitcher::Change change, bool leavesOutStillColumns)>;
    using OnPreview = std::function<void(const QImage &preview)>;
    using OnError = std::function<void(std::exception_ptr error)>;

    static constexpr int framesPerSecond = 24;
    static constexpr int queueDepth = 4;
    static constexpr qint64 maximumPixels = 36'000'000;

    // onChange and onPreview are called on the worker, onError on the source's thread: each must
    // move to the GUI thread itself. `stopWaitLimit` bounds how long stop() waits for a start.
    ScrollCapture(std::unique_ptr<FrameSource> source, QSize previewLimit, OnChange onChange, OnPreview onPreview,
                  OnError onError, std::chrono::milliseconds stopWaitLimit = std::chrono::seconds(5),
                  QObject *parent = nullptr);
    ~ScrollCapture() override;

    // Only from the first call; fails with the source's error, or CaptureFailure::imageTooLarge for
    // a region of more than 36,000,000 pixels.
    QFuture<void> start(const CaptureTarget &target);
    // Never fails; the image is null unless `render` and something was stitched.
    QFuture<QImage> stop(bool render);

    // Pixels per point of the frames.
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    // Frames the full queue turned away.
    int droppedFrames() const;
    // Frames stitched.
    int stitchedFrames() const;

    struct Stream;

private:
    enum class State { idle, configuring, starting, running, stopped };
    QFuture<void> afterConfigure(QFuture<FrameSource::Setup> configured);
    void finishToStopped();

    std::unique_ptr<QThreadPool> m_worker;
    std::shared_ptr<Stream> m_stream;
    std::unique_ptr<FrameSource> m_source;
    std::chrono::milliseconds m_stopWaitLimit;
    State m_state = State::idle;
    QList<std::shared_ptr<QPromise<void>>> m_waiters;
    double m_scale = 2;
};
