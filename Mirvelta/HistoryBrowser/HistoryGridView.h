#pragma once

#include "History/HistoryEntry.h"
#include "HistoryBrowser/HistoryGridGeometry.h"
#include "HistoryBrowser/HistoryItemView.h"
#include "HistoryBrowser/HistoryPress.h"

#include <functional>
#include <memory>
#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QUuid>

class HistoryBrowserModel;
class HistoryTilePictures;
class QVariantAnimation;
struct HistoryEntry;

// The grid layout: day sections of tiles, newest first. Only the tiles in view are painted; their
// pictures, and those of the tiles a screen around, are made off the main thread and held here.
class HistoryGridView : public QAbstractScrollArea, public HistoryItemView {
    Q_OBJECT
public:
    explicit HistoryGridView(std::shared_ptr<HistoryBrowserModel> model, QWidget *parent = nullptr);

    // The tile of a capture, in viewport coordinates; empty when the capture is not shown.
    QRectF tileRect(const QUuid &id) const;
    // Pictures held for the tiles on screen and near it.
    qsizetype heldThumbnails() const;
    QList<Item> items() const override;
    void pressItem(const QUuid &id) override;

protected:
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void relayout();
    void scrollToSelection(bool centred);
    std::optional<HistoryEntry> entryAt(QPointF viewportPoint) const;
    void paintTiles(class QPainter &painter, const QRectF &area);
    // Calls `visit` for each tile that meets `area` of the content, in reading order.
    void forTiles(const QRectF &area, const std::function<void(const HistoryEntry &, const QRectF &)> &visit) const;
    void paintTile(class QPainter &painter, const HistoryEntry &entry, const QRectF &tile);
    // The parts every tile shares, drawn once for the screen's pixel ratio: the picture block in its
    // three looks (plain, hovered, selected) and the star badge.
    void makeTileParts(qreal ratio);
    QImage caption(const HistoryEntry &entry, bool selected);
    static QSizeF pictureSize(const HistoryEntry &entry);

    // Held, so the grid can still paint while its window fades out after the browser closed.
    std::shared_ptr<HistoryBrowserModel> m_keep;
    HistoryBrowserModel &m_model;
    std::unique_ptr<HistoryGridGeometry> m_geometry;
    HistoryTilePictures *m_pictures;
    QVariantAnimation *m_scroll;
    HistoryPress m_press;
    QImage m_band; // the tiles of one fading edge, before they fade
    qreal m_partsRatio = 0;
    QImage m_blocks[3];
    QImage m_star;
    struct Caption {
        QImage image;
        bool selected;
    };
    QHash<QUuid, Caption> m_captions; // for the tiles in view
    QSet<QUuid> m_captionsAsked; // the tiles the last frame showed
    bool m_centring = false; // shown, and not yet moved or scrolled by the user
};
