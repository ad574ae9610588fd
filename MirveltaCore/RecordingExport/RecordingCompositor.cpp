/*
 * Each request becomes a pool job stamped with the current generation; cancelling only raises that
 * number, and a job compares the two when its turn comes.
 */
#include "RecordingExport/RecordingCompositor.h"

#include <algorithm>
#include <QPromise>

RecordingCompositor::RecordingCompositor(int workers)
{
    m_queue.setMaxThreadCount(std::max(1, workers));
    m_queue.setObjectName(QStringLiteral("compose"));
}

RecordingCompositor::~RecordingCompositor()
{
    // Raised before the wait, so jobs still queued finish undrawn and only frames already drawing
    // hold up destruction.
    cancelAll();
    m_queue.waitForDone();
}

QFuture<QImage> RecordingCompositor::request(std::shared_ptr<const RecordingRenderer> renderer, QImage source,
                                             double movieTime)
{
    return request([renderer = std::move(renderer), source = std::move(source), movieTime] {
        return renderer->renderFrame(source, movieTime);
    });
}

QFuture<QImage> RecordingCompositor::request(std::function<QImage()> render)
{
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    // Read here, not in the job, where it would match even after a cancellation: stamped 3, run at
    // 4, the job is dropped.
    const qint64 seen = m_generation.load();
    m_queue.start([this, promise, seen, render = std::move(render)] {
        if (m_generation.load() != seen) {
            promise->future().cancel();
        } else {
            promise->addResult(render());
        }
        promise->finish();
    });
    return future;
}

void RecordingCompositor::cancelAll() { ++m_generation; }
