#pragma once

#include "History/HistoryEntry.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUuid>

class HistoryStore;

// The grid's thumbnails, each decoded at the size its tile draws it, with its rounded corners and
// faint edge already drawn, so a frame only copies them. Held for the tiles on screen and near it:
// a paint pass starts with `beginPass()`, asks for what it shows or may show soon, and
// `endPass()` lets the rest go and cancels their loads that have not started.
class HistoryTilePictures : public QObject {
    Q_OBJECT
public:
    // What each picture has around its `size`, for its edge, in points.
    static constexpr double margin = 1;

    explicit HistoryTilePictures(HistoryStore &store, QObject *parent = nullptr);
    ~HistoryTilePictures() override;

    // The picture of a capture drawn at `size` points on a `ratio` screen, `margin` larger on every
    // side; null until it is there (`loaded` follows). One already in the store's memory is made
    // here, so it shows on the first frame.
    QImage picture(const QUuid &id, QSizeF size, qreal ratio);
    void beginPass() { m_asked.clear(); }
    void endPass();
    qsizetype held() const { return m_held.size(); }

    // `thumbnail` fitted to `size` points at `ratio`, clipped to corners of radius 4 and edged.
    static QImage shape(const QImage &thumbnail, QSizeF size, qreal ratio);

signals:
    void loaded(const QUuid &id);

private:
    struct Held {
        QImage image;
        QSizeF size;
        qreal ratio;
    };
    HistoryStore &m_store;
    QHash<QUuid, Held> m_held;
    struct Loading {
        QFuture<QImage> future;
        quint64 number; // tells a load apart from a later one of the same capture
    };
    QHash<QUuid, Loading> m_loading;
    quint64 m_loads = 0;
    QSet<QUuid> m_asked;
};
