#pragma once

#include "Pins/PinAction.h"
#include "Pins/PinRingLayout.h"
#include "Pins/PinSidePanel.h"

#include <functional>
#include <optional>
#include <QList>
#include <QTimer>

class QVariantAnimation;

// The ring menu round a pin's head: one glass disc per command on a circle, or on an arc where
// the screen ends. It closes itself once the pointer leaves it, on a click between the discs and
// when a disc is pressed (before the command runs). Closed once, then discarded.
class PinRing : public PinSidePanel {
    Q_OBJECT
public:
    struct Item {
        PinAction action;
        bool enabled = true;
    };

    // `ball` and `usable` in global points; no usable area lays the ring out as a plain circle.
    PinRing(QList<Item> items, QPointF ball, double ballRadius, std::optional<QRectF> usable,
            std::function<QPointF()> pointer);
    ~PinRing() override;

    const PinRingLayout::Layout &layout() const { return m_layout; }
    QPointF ball() const { return m_ball; }
    bool isInside(QPointF p, double padding) const;
    // The discs fly out from the centre unless motion is reduced.
    void open(bool reducesMotion);
    void closeRing();
    bool isClosed() const { return m_closed; }
    QList<ToolbarButton *> buttons() const { return m_buttons; }
    // The disc's final frame in the ring's own coordinates.
    QRect discFrame(qsizetype index) const;

    std::function<void(PinAction)> onAction;
    std::function<void(std::optional<ToolbarHint>, QRectF)> onHover;
    std::function<void()> onClose;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void updateShape();
    void pressed(qsizetype index);

    QList<Item> m_items;
    QPointF m_ball;
    double m_ballRadius;
    PinRingLayout::Layout m_layout;
    std::function<QPointF()> m_pointer;
    QList<QWidget *> m_discs;
    QList<ToolbarButton *> m_buttons;
    QTimer m_check;
    QVariantAnimation *m_animation = nullptr;
    bool m_closed = false;
};
