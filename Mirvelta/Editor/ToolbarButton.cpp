/*
 * Draws a round symbol button whose colours depend on its role and on the active, hovered and
 * enabled states. Every change of those states runs updateLook, which works out the plate and
 * symbol colours and asks for a repaint; paintEvent then just uses the stored colours.
 */
#include "Editor/ToolbarButton.h"

#include "Common/ShotStyle.h"
#include "Common/Symbols.h"

#include <QEvent>
#include <QPainter>

namespace {

QColor alpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

QColor white(double a) { return QColor::fromRgbF(1, 1, 1, float(a)); }

} // namespace

ToolbarButton::ToolbarButton(QString symbol, const QString &label, Role role, QWidget *parent)
    : QAbstractButton(parent), m_icon(std::move(symbol)), m_role(role)
{
    setFixedSize(32, 32);
    setAccessibleName(label);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // Needed here because the symbol colour has no default of its own.
    updateLook();
}

void ToolbarButton::setSymbol(const QString &symbol)
{
    m_icon = symbol;
    update();
}

void ToolbarButton::setActive(bool on)
{
    if (m_active == on)
        return;
    m_active = on;
    updateLook();
}

bool ToolbarButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter: setHovering(true); break;
    case QEvent::Leave: setHovering(false); break;
    // Hovering is recorded while the button is disabled too, so enabling it under a resting
    // pointer brings the plate in at once.
    case QEvent::EnabledChange: updateLook(); break;
    default: break;
    }
    return QAbstractButton::event(event);
}

void ToolbarButton::setHovering(bool on)
{
    const bool changed = m_hovering != on;
    m_hovering = on;
    updateLook();
    // Repeated enter or leave events refresh the look but are not reported twice. The callback
    // comes last, when the new state is already in place.
    if (changed && onHover)
        onHover(on);
}

void ToolbarButton::updateLook()
{
    const bool enabled = isEnabled();
    switch (m_role) {
    case Role::plain:
        // An active plain button keeps its mint look when disabled, unlike an inactive one, whose
        // symbol drops from 0.92 to 0.3.
        if (m_active) {
            m_plate = alpha(ShotStyle::mint(), m_hovering ? 0.34 : 0.26);
            m_tint = ShotStyle::mint();
        } else {
            m_plate = m_hovering && enabled ? white(0.14) : QColor(Qt::transparent);
            m_tint = white(enabled ? 0.92 : 0.3);
        }
        break;
    case Role::primary:
        m_plate = alpha(ShotStyle::mint(), enabled ? (m_hovering ? 1 : 0.9) : 0.3);
        m_tint = alpha(ShotStyle::ink(), enabled ? 1 : 0.6);
        break;
    case Role::destructive:
        m_plate = m_hovering && enabled ? QColor::fromRgbF(1, 0.23f, 0.19f, 0.22f) : QColor(Qt::transparent);
        m_tint = QColor::fromRgbF(1, 0.58f, 0.54f, enabled ? 1 : 0.35f);
        break;
    }
    update();
}

void ToolbarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    if (m_plate.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_plate);
        p.drawEllipse(centre, 14, 14);
    }
    // In the 32 × 32 button the symbol starts at (8, 8), and the plate of radius 14 leaves 2 free
    // around it.
    const int side = 16;
    const QImage symbol = Symbols::image(m_icon, side, m_tint, devicePixelRatioF());
    p.drawImage(QPointF(centre.x() - side / 2.0, centre.y() - side / 2.0), symbol);
}
