/*
 * Runs a row callback over contiguous bands on one lazily created pool, blocking the caller until
 * the last band ends.
 */
#include "RecordingExport/RenderBands.h"

#include <algorithm>
#include <QtConcurrent/QtConcurrentMap>
#include <QThreadPool>
#include <vector>

namespace RenderBands {

namespace {

QThreadPool &pool()
{
    static QThreadPool *p = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        created->setExpiryTimeout(-1);
        return created;
    }();
    return *p;
}

} // namespace

void run(int height, const std::function<void(int, int)> &rows)
{
    // With 8 threads, 1080 rows make 16 bands; fewer than 128 rows run on the calling thread.
    const int threads = pool().maxThreadCount();
    // Small frames are not worth the hand-over.
    const int bands = std::clamp(height / 64, 1, threads * 2);
    if (bands == 1) {
        rows(0, height);
        return;
    }
    std::vector<int> index(static_cast<size_t>(bands));
    for (int i = 0; i < bands; ++i)
        index[size_t(i)] = i;
    // Each band ends where the next begins, so rounding neither skips nor repeats a row.
    QtConcurrent::blockingMap(
        &pool(), index, [&](int i) { rows(int(qint64(height) * i / bands), int(qint64(height) * (i + 1) / bands)); });
}

} // namespace RenderBands
