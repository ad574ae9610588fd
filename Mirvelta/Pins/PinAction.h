#pragma once

#include "Editor/ToolbarButton.h"
#include "Editor/ToolTip.h"

#include <functional>
#include <optional>
#include <QList>
#include <QRectF>

// What a pin's bar and ring offer; the two show the same commands in different orders.
enum class PinAction { edit, copy, saveAs, actualSize, arrangeRows, arrangeColumns, close, save };

namespace PinActions {

struct Look {
    QString symbol;
    ToolbarHint hint; // the label and its key caps
    ToolbarButton::Role role;
};

Look look(PinAction action);
// Left to right on the bar, in groups.
QList<QList<PinAction>> barGroups();
// Clockwise round the ring from the top.
QList<PinAction> ringOrder();

// The action's button; `onHover` gets its hint and global rectangle when the pointer enters it,
// no hint when it leaves.
ToolbarButton *button(PinAction action, std::function<void(std::optional<ToolbarHint>, QRectF)> onHover,
                      QWidget *parent = nullptr);

} // namespace PinActions
