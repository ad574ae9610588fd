/*
 * Builds a pin's command bar as a row of buttons on a glass surface and passes its events on
 * through callbacks. The constructor walks the bar groups, puts a separator between neighbours and
 * records each button by action, which later lookups depend on. The bar's size is fixed once from
 * the finished row.
 */
#include "Pins/PinBar.h"

#include "Editor/ToolbarParts.h"
#include "Glass/GlassSurface.h"
#include "Localization/Localization.h"

#include <cmath>
#include <QHBoxLayout>

PinBar::PinBar() : PinSidePanel(QStringLiteral("pinBar"))
{
    auto *row = new QWidget;
    auto *stack = new QHBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    const QList<QList<PinAction>> groups = PinActions::barGroups();
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (g > 0)
            stack->addWidget(ToolbarParts::separator(row), 0, Qt::AlignVCenter);
        for (PinAction action : groups[g]) {
            ToolbarButton *button = PinActions::button(
                action,
                [this](std::optional<ToolbarHint> hint, QRectF over) {
                    // The member is read when the hover happens, so the owner can set or replace
                    // it after construction.
                    if (onHover)
                        onHover(hint, over);
                },
                row);
            connect(button, &QAbstractButton::clicked, this, [this, action] {
                if (onAction)
                    onAction(action);
            });
            if (action == PinAction::save)
                stack->addSpacing(3); // 6 points before the last button
            stack->addWidget(button, 0, Qt::AlignVCenter);
            m_buttons.insert(action, button);
        }
    }
    // The 7 and 5 match the left and right margins given to embed(): a row 300 wide makes a bar of
    // 312. The height of 42 less 5 above and below leaves 32 for the row.
    const int w = int(std::ceil(row->sizeHint().width())) + 7 + 5;
    m_size = QSize(w, 42);
    auto *glass = new GlassSurface(21, false, true, std::nullopt, GlassSurface::Blending::behindWindow, this);
    glass->setGeometry(0, 0, w, 42);
    glass->embed(row, QMargins(7, 5, 5, 5));
    glass->setAccessibleName(L("钉图"));
    setFixedSize(m_size);
}

void PinBar::update(bool canArrange, bool canReset)
{
    // These lookups need the constructor to have added the three buttons; an action missing from
    // the bar groups would give a null pointer here.
    m_buttons.value(PinAction::arrangeRows)->setEnabled(canArrange);
    m_buttons.value(PinAction::arrangeColumns)->setEnabled(canArrange);
    m_buttons.value(PinAction::actualSize)->setEnabled(canReset);
}

void PinBar::enterEvent(QEnterEvent *event)
{
    PinSidePanel::enterEvent(event);
    if (onPointer)
        onPointer(true);
}

void PinBar::leaveEvent(QEvent *event)
{
    PinSidePanel::leaveEvent(event);
    if (onPointer)
        onPointer(false);
}
