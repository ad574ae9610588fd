#include "Beautify/BeautifyPreviewStore.h"

#include "Beautify/Beautifier.h"
#include "Beautify/SampleShot.h"
#include "Logging/Logging.h"

#include <mutex>
#include <QCoreApplication>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QThreadPool>

// Shared with the tasks, which may outlive the store.
struct BeautifyPreviewStore::Worker {
    Renderer renderer;
    QThreadPool queue; // one thread: previews run one at a time and own `sample`
    QThreadPool thumbnailQueue; // one thread, never waited on by `queue`
    std::mutex lock;
    uint64_t generation = 0; // under `lock`
    QImage sample; // on `queue` only

    uint64_t advance()
    {
        std::lock_guard guard(lock);
        return ++generation;
    }
    bool isCurrent(uint64_t token)
    {
        std::lock_guard guard(lock);
        return generation == token;
    }
};

BeautifyPreviewStore &BeautifyPreviewStore::shared()
{
    static auto *store = [] {
        auto *made = new BeautifyPreviewStore();
        // A preview or thumbnail still running when the application ends would read images with
        // plugins that are being unloaded under it: nothing new starts, the running ones finish.
        qAddPostRoutine([] {
            const std::shared_ptr<Worker> worker = shared().m_worker;
            worker->advance();
            for (QThreadPool *pool : {&worker->queue, &worker->thumbnailQueue}) {
                pool->clear();
                pool->waitForDone();
            }
        });
        return made;
    }();
    return *store;
}

BeautifyPreviewStore::BeautifyPreviewStore(Renderer renderer, QObject *parent)
    : QObject(parent), m_worker(std::make_shared<Worker>())
{
    if (!renderer)
        renderer = [](const BeautifyStyle &style, const MacBookModel &model, const QImage &sample) {
            return Beautifier::apply(style, sample, 2, model, 1100.0, false);
        };
    m_worker->renderer = std::move(renderer);
    for (QThreadPool *pool : {&m_worker->queue, &m_worker->thumbnailQueue}) {
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(-1);
    }
}

BeautifyPreviewStore::~BeautifyPreviewStore()
{
    // Nothing queued may start against a store that is gone; the one running finishes on its own.
    m_worker->advance();
    m_worker->queue.clear();
    m_worker->thumbnailQueue.clear();
}

void BeautifyPreviewStore::render(const BeautifyStyle &style, const MacBookModel &model)
{
    const uint64_t token = m_worker->advance();
    std::weak_ptr<Worker> weak = m_worker;
    QtConcurrent::run(&m_worker->queue, [weak, token, style, model]() -> QImage {
        const auto worker = weak.lock();
        // Overtaken while it waited: costs nothing.
        if (!worker || !worker->isCurrent(token))
            return {};
        if (worker->sample.isNull())
            worker->sample = SampleShot::make();
        if (worker->sample.isNull()) {
            qCWarning(lcOutput) << "the sample shot for the beautify preview could not be made";
            return {};
        }
        QImage dressed = worker->renderer(style, model, worker->sample);
        return worker->isCurrent(token) ? dressed : QImage();
    }).then(this, [this, token, backgroundOn = style.backgroundOn](const QImage &dressed) {
        if (!m_worker->isCurrent(token) || dressed.isNull())
            return;
        m_previewHasBackground = backgroundOn;
        m_preview = dressed;
        emit previewChanged();
    });
}

void BeautifyPreviewStore::cancelRender() { m_worker->advance(); }

void BeautifyPreviewStore::clearPreview()
{
    m_worker->advance();
    std::weak_ptr<Worker> weak = m_worker;
    // After every render already queued, as the queue runs in order.
    m_worker->queue.start([weak] {
        if (const auto worker = weak.lock())
            worker->sample = QImage();
    });
    m_preview = QImage();
    emit previewChanged();
}

void BeautifyPreviewStore::loadThumbnail(const BackgroundImage &image)
{
    if (m_thumbnails.contains(image.id))
        return;
    QtConcurrent::run(&m_worker->thumbnailQueue, [image] {
        return image.thumbnail(QSizeF(thumbnailPoints));
    }).then(this, [this, id = image.id](const QImage &thumbnail) {
        if (thumbnail.isNull()) {
            qCWarning(lcOutput) << "no thumbnail for the backdrop" << id;
            return;
        }
        m_thumbnails.insert(id, thumbnail);
        emit thumbnailsChanged();
    });
}

void BeautifyPreviewStore::removeThumbnail(const QString &id)
{
    if (m_thumbnails.remove(id) > 0)
        emit thumbnailsChanged();
}

void BeautifyPreviewStore::pruneThumbnails(const QSet<QString> &keeping)
{
    QHash<QString, QImage> kept;
    for (auto it = m_thumbnails.cbegin(); it != m_thumbnails.cend(); ++it)
        if (keeping.contains(it.key()))
            kept.insert(it.key(), it.value());
    m_thumbnails = std::move(kept);
    emit thumbnailsChanged();
}
