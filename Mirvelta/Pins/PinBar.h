#pragma once

#include "Pins/PinAction.h"
#include "Pins/PinSidePanel.h"

#include <functional>
#include <optional>
#include <QMap>

// The glass bar of a pin's commands that shows while the pointer is near the pin. It reports
// presses, hovered buttons and the pointer entering and leaving it; the pin decides the rest.
class PinBar : public PinSidePanel {
    Q_OBJECT
public:
    PinBar();

    QSize barSize() const { return m_size; }
    // Arranging needs another pin on the screen; actual size a zoom other than 100 %.
    void update(bool canArrange, bool canReset);
    ToolbarButton *button(PinAction action) const { return m_buttons.value(action); }

    std::function<void(PinAction)> onAction;
    // A button's hint and its global rectangle when hovered; none when left.
    std::function<void(std::optional<ToolbarHint>, QRectF)> onHover;
    std::function<void(bool)> onPointer;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QMap<PinAction, ToolbarButton *> m_buttons;
    QSize m_size;
};
