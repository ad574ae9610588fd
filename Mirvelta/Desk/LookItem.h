#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QPixmap>

// A picture in the desk's scene, stretched to its rectangle. It keeps one pixmap scaled to the
// magnification it was last drawn at, so scrolling repaints copy pixels instead of resampling the
// whole picture. It takes no pointer events: they reach the canvas beneath.
class LookItem : public QGraphicsItem {
public:
    explicit LookItem(QGraphicsItem *parent = nullptr);

    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);
    QRectF rect() const { return m_rect; }
    void setRect(const QRectF &rect);

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QImage m_image;
    QRectF m_rect;
    QPixmap m_scaled;
    double m_scaledFor = 0;
};
