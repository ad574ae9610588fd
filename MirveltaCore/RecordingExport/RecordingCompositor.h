#pragma once

#include "RecordingExport/RecordingRenderer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <QFuture>
#include <QImage>
#include <QThreadPool>

// Renders frames in the order they were asked for, on a serial worker of its own; with more
// workers several frames are drawn at once (each future still belongs to its own request).
// A cancellation makes every request asked for before it stale: those still waiting finish as
// cancelled without being drawn; one already drawing finishes normally.
class RecordingCompositor {
public:
    explicit RecordingCompositor(int workers = 1);
    ~RecordingCompositor();
    RecordingCompositor(const RecordingCompositor &) = delete;
    RecordingCompositor &operator=(const RecordingCompositor &) = delete;

    // Callable from any thread. The future holds the frame, or is cancelled.
    QFuture<QImage> request(std::shared_ptr<const RecordingRenderer> renderer, QImage source, double movieTime);
    QFuture<QImage> request(std::function<QImage()> render);
    void cancelAll();

private:
    std::atomic<qint64> m_generation{0};
    QThreadPool m_queue;
};
