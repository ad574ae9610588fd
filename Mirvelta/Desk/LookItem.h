#pragma once

#include <memory>
#include <QGraphicsItem>
#include <QImage>

class PictureTiles;

// A picture in the desk's scene, stretched to its rectangle, drawn from tiles scaled off the GUI
// thread for the magnification it shows at. It takes no pointer events: they reach the canvas
// beneath.
class LookItem : public QGraphicsItem {
public:
    explicit LookItem(QGraphicsItem *parent = nullptr);
    ~LookItem() override;

    const QImage &image() const;
    void setImage(const QImage &image);
    QRectF rect() const { return m_rect; }
    void setRect(const QRectF &rect);
    // Every part the last paint showed was drawn from finished tiles.
    bool isSharp() const;

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    std::unique_ptr<PictureTiles> m_tiles;
    QRectF m_rect;
};
