#pragma once

#include "Pins/PinSidePanel.h"

#include <functional>
#include <optional>
#include <QImage>
#include <QPoint>

class QVariantAnimation;

// The push-pin stuck into a pin's top-left corner: its handle. Only the drawn ball and needle take
// the pointer (the window is cut to them); it reports presses, drags, the wheel, the context menu
// and hovering, and the pin acts on them.
class PinHead : public PinSidePanel {
    Q_OBJECT
public:
    PinHead();
    ~PinHead() override;

    double scale() const { return m_scale; }
    // The art's scale for the pin's size; hidden on pins too small for it.
    void setScale(double scale, bool hidden);
    bool isHiddenBySize() const { return m_hiddenBySize; }
    // Whether a global point lies on the drawn shape of a head that shows.
    bool containsGlobal(QPointF p) const;
    // The drop-in: the art falls from 1.35 times its size and fades in.
    void drop();
    // Draws the art again when the window's pixels per point differ from those it was drawn for
    // (the pin went to a screen of another scale); true when it drew.
    bool renderArt();
    bool renderArt(double backingScale);
    const QImage &art() const { return m_art; }
    void stopMotion();

    std::function<void(bool doubleClick)> onPress;
    std::function<void(QPointF delta)> onDrag; // global movement since the press
    std::function<void()> onRelease;
    std::function<void(QWheelEvent *)> onWheel;
    std::function<void(QPoint global)> onMenu;
    std::function<void(bool)> onHover;

    // The art in a 50-point square, top-left origin.
    static void drawArt(QPainter &p);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void updateShape();
    void updateHover(QPointF p);

    double m_scale = 1;
    QImage m_art;
    double m_renderedScale = 0; // none yet
    double m_drop = 1; // the drop-in's extra scale
    bool m_hiddenBySize = false;
    bool m_hovering = false;
    std::optional<QPointF> m_dragStart;
    QVariantAnimation *m_animation = nullptr;
};
