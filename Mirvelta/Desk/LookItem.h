#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QList>
#include <QPixmap>

// A picture in the desk's scene, stretched to its rectangle. Reduced, it keeps one pixmap scaled
// to the magnification it was last drawn at, made from the nearest halved copy of the picture, so
// scrolling copies pixels and zooming resamples little; larger, it draws only what is exposed.
// It takes no pointer events: they reach the canvas beneath.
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
    // The smallest halved copy at least `width` pixels wide.
    const QImage &levelFor(double width);

    QImage m_image;
    QList<QImage> m_levels;
    QRectF m_rect;
    QPixmap m_scaled;
    double m_scaledFor = 0;
};
