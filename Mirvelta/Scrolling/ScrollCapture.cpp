/*
 * Moves frames from a source's thread to a one-thread pool that stitches them, and steps through
 * configuring, starting, running and stopped around that. The Stream is shared by the source's
 * callbacks, the worker's tasks and the capture; its atomic flag and counters are what they use
 * across threads, while m_state and m_waiters belong to the thread of start() and stop(). A stop
 * during a start waits for that start or for the time limit, and the final image is made on the
 * same worker as the stitching.
 */
#include "Scrolling/ScrollCapture.h"

#include "Common/WorkPools.h"
#include "Logging/Logging.h"

#include <atomic>
#include <optional>
#include <QtConcurrent>
#include <QThreadPool>
#include <QTimer>

// What the worker and the source's thread share with the capture.
struct ScrollCapture::Stream {
    std::atomic<bool> stopped{false}; // set once stopping began or the start failed; never cleared
    std::atomic<int> waiting{0};
    std::atomic<int> dropped{0};
    std::atomic<int> stitched{0};
    QSize previewLimit;
    OnChange onChange;
    OnPreview onPreview;
    OnError onError;
    // The worker's own; crop is written before the first frame.
    ScrollStitcher stitcher;
    ScrollStitcher::Change lastChange;
    std::optional<QRectF> crop;

    // Runs on the worker, one frame at a time, so the stitcher and lastChange need no lock. The
    // flag is read again after each slow step because a stop can arrive while a frame is stitched
    // or reported.
    void add(const QImage &frame)
    {
        if (stopped || frame.isNull())
            return;
        const ScrollStitcher::Change change = stitcher.add(frame, crop);
        ++stitched;
        // An outcome equal to the last one reported is passed over, and no preview is made for it
        // either.
        if (stopped || change.kind == ScrollStitcher::Change::waiting || change == lastChange)
            return;
        lastChange = change;
        onChange(change, stitcher.leavesOutStillColumns());
        if (change.kind != ScrollStitcher::Change::extended || stopped)
            return;
        const QImage preview = stitcher.preview(previewLimit);
        if (!preview.isNull())
            onPreview(preview);
    }
};

ScrollCapture::ScrollCapture(std::unique_ptr<FrameSource> source, QSize previewLimit, OnChange onChange,
                             OnPreview onPreview, OnError onError, std::chrono::milliseconds stopWaitLimit,
                             QObject *parent)
    : QObject(parent)
    , m_worker(std::make_unique<QThreadPool>())
    , m_stream(std::make_shared<Stream>())
    , m_source(std::move(source))
    , m_stopWaitLimit(stopWaitLimit)
{
    m_worker->setMaxThreadCount(1);
    m_worker->setObjectName(QStringLiteral("scroll"));
    m_stream->previewLimit = previewLimit;
    m_stream->onChange = std::move(onChange);
    m_stream->onPreview = std::move(onPreview);
    m_stream->onError = std::move(onError);
}

ScrollCapture::~ScrollCapture()
{
    // Set first, so that a frame being stitched reports nothing new and queued ones return at
    // once.
    m_stream->stopped = true;
    // The source goes first: its thread posts into the worker.
    m_source.reset();
    // Queued frames are discarded, then the one in progress is waited for, so no task of this
    // worker outlives the capture.
    m_worker->clear();
    m_worker->waitForDone();
}

int ScrollCapture::droppedFrames() const { return m_stream->dropped; }
int ScrollCapture::stitchedFrames() const { return m_stream->stitched; }

QFuture<void> ScrollCapture::start(const CaptureTarget &target)
{
    // A second call, or one after stop(), does nothing and returns a finished future without an
    // error.
    if (m_state != State::idle)
        return QtFuture::makeReadyFuture();
    m_state = State::configuring;
    return m_source->configure(target)
        .then(this, [this](QFuture<FrameSource::Setup> configured) { return afterConfigure(configured); })
        .unwrap();
}

QFuture<void> ScrollCapture::afterConfigure(QFuture<FrameSource::Setup> configured)
{
    FrameSource::Setup setup;
    try {
        setup = configured.result();
    } catch (...) {
        m_stream->stopped = true;
        m_state = State::stopped;
        return failedTask<void>(std::current_exception());
    }
    // stop() came while the source was being configured; the source is then never started.
    if (m_state != State::configuring || m_stream->stopped) {
        m_state = State::stopped;
        return QtFuture::makeReadyFuture();
    }
    const QSize pixels = setup.crop ? setup.crop->size() : setup.size;
    // Multiplied in 64 bits, since two large int sides could overflow. The limit itself passes:
    // 6000 × 6000 is exactly 36,000,000, while 6001 × 6000 fails.
    if (qint64(pixels.width()) * pixels.height() > maximumPixels) {
        m_stream->stopped = true;
        m_state = State::stopped;
        return failedTask<void>(std::make_exception_ptr(CaptureFailure(CaptureFailure::imageTooLarge)));
    }
    m_scale = setup.scale;
    if (setup.crop)
        m_stream->crop = QRectF(*setup.crop);

    // The sink shares ownership of the stream but holds the pool by plain pointer, which is why
    // the destructor destroys the source before the pool.
    const std::shared_ptr<Stream> stream = m_stream;
    QThreadPool *worker = m_worker.get();
    FrameSource::Sink sink;
    sink.frame = [stream, worker](const QImage &frame) {
        if (stream->stopped)
            return;
        // Like a stream with four buffers: a frame that finds them all waiting is dropped.
        if (stream->waiting.fetch_add(1) >= queueDepth) {
            // The frame was counted before the test, so a refused one is taken off again: with
            // four waiting, the next reads 4, raises the count to 5 and puts it back to 4.
            --stream->waiting;
            ++stream->dropped;
            return;
        }
        worker->start([stream, frame] {
            // Counted off as its stitching begins, so up to four frames can wait besides the one
            // in progress.
            --stream->waiting;
            stream->add(frame);
        });
    };
    sink.stopped = [stream](std::exception_ptr error) {
        if (!stream->stopped && stream->onError)
            stream->onError(error);
    };
    m_state = State::starting;
    return m_source->start(framesPerSecond, std::move(sink))
        .then(this,
              [this](QFuture<void> started) -> QFuture<void> {
                  try {
                      // The start has already finished here; this call just rethrows its error, if
                      // there is one.
                      started.waitForFinished();
                  } catch (...) {
                      const std::exception_ptr error = std::current_exception();
                      // Also releases a stop() that was waiting for this start, which would
                      // otherwise wait until the time limit.
                      finishToStopped();
                      return failedTask<void>(error);
                  }
                  if (m_stream->stopped) {
                      // A stop came during the start: it waits for this.
                      return m_source->stop().then(this, [this](QFuture<void>) { finishToStopped(); });
                  }
                  m_state = State::running;
                  return QtFuture::makeReadyFuture();
              })
        .unwrap();
}

void ScrollCapture::finishToStopped()
{
    m_stream->stopped = true;
    m_state = State::stopped;
    // The list is emptied before the waiters are finished, so nothing a continuation does can
    // alter the list being walked.
    const auto waiters = std::exchange(m_waiters, {});
    for (const auto &waiter : waiters)
        waiter->finish();
}

QFuture<QImage> ScrollCapture::stop(bool render)
{
    // Set before the state is looked at: from here new frames are refused and queued ones are
    // skipped, whichever state applies.
    m_stream->stopped = true;
    QFuture<void> stopped = QtFuture::makeReadyFuture();
    switch (m_state) {
    case State::starting: {
        auto waiter = std::make_shared<QPromise<void>>();
        waiter->start();
        m_waiters.append(waiter);
        stopped = waiter->future();
        // A start that never returns must not hold the app busy for good.
        QTimer::singleShot(m_stopWaitLimit, this, [this] {
            // The start ended in time, and the waiters were finished then.
            if (m_state != State::starting)
                return;
            qCWarning(lcCapture) << "the scrolling stream did not finish starting within" << m_stopWaitLimit.count()
                                 << "ms; it is taken as stopped";
            (void)m_source->stop();
            finishToStopped();
        });
        break;
    }
    case State::running:
        // Changed before the source has finished stopping, so a second stop() does not stop it
        // again.
        m_state = State::stopped;
        stopped = m_source->stop();
        break;
    case State::idle:
    case State::configuring: m_state = State::stopped; break;
    case State::stopped: break;
    }
    const std::shared_ptr<Stream> stream = m_stream;
    // The continuation takes the future rather than its result, so an error from stopping the
    // source does not keep the image from being made.
    return stopped
        .then(this,
              [this, stream, render](QFuture<void>) {
                  if (!render)
                      return QtFuture::makeReadyFuture(QImage());
                  // After any frame still being stitched.
                  return QtConcurrent::run(m_worker.get(), [stream] { return stream->stitcher.image(); });
              })
        .unwrap();
}
