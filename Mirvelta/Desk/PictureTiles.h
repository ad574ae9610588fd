#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QSet>
#include <QSizeF>

class QPainter;
class QThreadPool;

// A picture drawn stretched to any size from square tiles that are scaled off the GUI thread, from
// the nearest halved copy at least as large, with bilinear filtering. A tile not made yet is drawn
// coarsely (nearest pixel) and drawn again once it arrives, so a scroll or a zoom step costs the GUI
// thread little more than copying pixels. Tiles are kept for one size at a time. GUI thread only.
class PictureTiles : public QObject {
    Q_OBJECT
public:
    static constexpr int tileSize = 256;

    explicit PictureTiles(QObject *parent = nullptr);
    ~PictureTiles() override;

    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);

    // Draws the `exposed` part of the picture stretched to `target`; both in the painter's
    // coordinates, which must map to device pixels without rotation.
    void draw(QPainter &painter, const QRectF &target, const QRectF &exposed);
    // Every tile the last draw needed was there.
    bool isSharp() const { return m_missing == 0; }
    // A tile arrived: the part of the picture to draw again, as fractions of its width and height.
    std::function<void(const QRectF &)> onTileReady;

    // The pool the tiles are scaled on.
    static QThreadPool &pool();

private:
    struct Grid {
        QSizeF size; // the stretched picture, device pixels
        double ratio = 1; // device pixels per painter unit
        bool operator==(const Grid &) const = default;
    };

    // The smallest halved copy made so far at least `width` pixels wide, else the largest.
    const QImage &levelFor(double width) const;
    // The ideal copy for `width` is there (or will never be).
    bool hasLevelFor(double width) const;
    QRect cellRect(QPoint cell) const;
    // Drops the tiles and what is asked for: the size or the picture changed.
    void restart();
    void pump();
    void evict(QPointF centre);

    QImage m_image;
    QList<QImage> m_levels;
    bool m_levelsDone = false;
    quint64 m_imageSerial = 0;
    quint64 m_generation = 0;
    // What running work compares its generation with, to skip work already overtaken.
    std::shared_ptr<std::atomic<quint64>> m_current;
    Grid m_grid;
    QHash<QPoint, QImage> m_tiles;
    QList<QPoint> m_pending;
    QSet<QPoint> m_inFlight;
    int m_missing = 0;
};
