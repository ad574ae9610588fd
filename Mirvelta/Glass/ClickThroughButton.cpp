/*
 * Keeps a push button's title colour and weight in its palette and font, and rebuilds them when
 * the colour or the enabled state changes.
 */
#include "Glass/ClickThroughButton.h"

#include <QEvent>

ClickThroughButton::ClickThroughButton(QWidget *parent) : QPushButton(parent) { restyleTitle(); }

ClickThroughButton::ClickThroughButton(const QString &title, QWidget *parent) : QPushButton(title, parent)
{
    restyleTitle();
}

void ClickThroughButton::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    restyleTitle();
}

QColor ClickThroughButton::shownTitleColor() const { return palette().color(QPalette::ButtonText); }

void ClickThroughButton::restyleTitle()
{
    QColor c = m_titleColor;
    // Replaces the alpha of the colour that was set, so a translucent title colour shows opaque
    // while enabled.
    c.setAlphaF(isEnabled() ? 1.0f : 0.4f);
    QPalette pal = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::ButtonText, c);
    setPalette(pal);
    QFont f = font();
    f.setWeight(QFont::Medium);
    setFont(f);
}

void ClickThroughButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // restyleTitle itself causes palette and font change events; reacting to the enabled state
    // alone keeps it from calling itself again.
    if (event->type() == QEvent::EnabledChange)
        restyleTitle();
}

void glassBezel(QPushButton *button)
{
    if (button)
        button->setFlat(false);
}
