#pragma once

#include "Pins/PinSidePanel.h"

class ToolTip;
struct ToolbarHint;

// A pin's one tooltip window: a hovered button's title and keys, or the zoom badge. Never takes
// the pointer.
class PinHint : public PinSidePanel {
    Q_OBJECT
public:
    PinHint();

    // Fills the tip and gives the width it needs.
    double fill(const ToolbarHint &hint);
    ToolTip *tip() const { return m_tip; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ToolTip *m_tip;
};
