/*
 * Keeps the chosen and hovered state of a button and turns it into a plate colour; painting is
 * left to subclasses, which call plate() from their paintEvent().
 */
#include "Editor/ChoiceButton.h"

#include <QEvent>

ChoiceButton::ChoiceButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void ChoiceButton::setChosen(bool on)
{
    m_chosen = on;
    update();
}

bool ChoiceButton::event(QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        m_hovering = event->type() == QEvent::Enter;
        update();
    }
    return QAbstractButton::event(event);
}

QColor ChoiceButton::plate() const
{
    // Chosen wins over hovered, so pointing at the current choice does not dim it.
    if (m_chosen)
        return QColor::fromRgbF(1, 1, 1, 0.2f);
    if (m_hovering)
        return QColor::fromRgbF(1, 1, 1, 0.1f);
    return Qt::transparent;
}
