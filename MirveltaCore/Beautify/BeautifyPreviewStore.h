#pragma once

#include "Beautify/BackgroundImage.h"
#include "Beautify/BeautifyStyle.h"
#include "Beautify/MacBookModel.h"

#include <functional>
#include <memory>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>

// The live preview of the beautify settings and the backdrop thumbnails, drawn off the GUI thread.
// Every request takes a new generation; a preview that a newer request overtook is dropped before
// it is drawn, after it is drawn and before it is published, so a burst of style changes draws at
// most the one in progress and the last. Used on the GUI thread only.
class BeautifyPreviewStore : public QObject {
    Q_OBJECT
public:
    // Dresses the sample shot; runs on the preview thread.
    using Renderer = std::function<QImage(const BeautifyStyle &, const MacBookModel &, const QImage &sample)>;

    // The app's one store.
    static BeautifyPreviewStore &shared();
    // A store with its own threads; `renderer` defaults to the beautify renderer at scale 2 and
    // 1100 pixels wide.
    explicit BeautifyPreviewStore(Renderer renderer = {}, QObject *parent = nullptr);
    ~BeautifyPreviewStore() override;

    // The newest published preview, null before the first; its size in points is half its pixels,
    // rounded down.
    QImage preview() const { return m_preview; }
    QSize previewPointSize() const { return QSize(m_preview.width() / 2, m_preview.height() / 2); }
    bool previewHasBackground() const { return m_previewHasBackground; }
    const QHash<QString, QImage> &thumbnails() const { return m_thumbnails; }

    void render(const BeautifyStyle &style, const MacBookModel &model);
    // Makes every render in flight stale and clears the preview; the sample is made again next time.
    void clearPreview();
    // Makes the render in flight stale, as when the page that asked for it goes away.
    void cancelRender();

    static constexpr QSize thumbnailPoints{132, 84};
    void loadThumbnail(const BackgroundImage &image);
    void removeThumbnail(const QString &id);
    void pruneThumbnails(const QSet<QString> &keeping);

signals:
    void previewChanged();
    void thumbnailsChanged();

private:
    struct Worker;
    std::shared_ptr<Worker> m_worker;
    QImage m_preview;
    bool m_previewHasBackground = false;
    QHash<QString, QImage> m_thumbnails;
};
