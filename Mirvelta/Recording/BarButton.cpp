/*
 * Paints a flat button by hand: a plate or capsule first, then an icon alone or a centred row of
 * icon, text and chevron. The setters store what to show and call refresh, which has the layout
 * ask for the size again and schedules a repaint. Painting takes its colours from contentColor and
 * plateColor, which derive them afresh from the fill, on, hover, pressed and enabled states.
 * titleWidth measures the row that paintEvent lays out, so both must add up the same pieces.
 */
#include "Recording/BarButton.h"

#include "Common/ShotStyle.h"
#include "Common/Symbols.h"

#include <cmath>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// Saving and restoring the painter keeps the pen, brush and render hint set here from leaking into
// the caller's painting.
void drawSymbol(QPainter &p, const QString &name, const QRectF &box, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (name == QLatin1String("circle-fill")) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
    } else if (name == QLatin1String("stop-fill")) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
    } else {
        // The side is rounded up to a whole number: at font size 14 an unfilled button's icon box
        // is 13.5 wide, so a 14 by 14 image is drawn from the same corner.
        const int side = int(std::ceil(box.width()));
        p.drawImage(QRectF(box.topLeft(), QSizeF(side, side)),
                    Symbols::image(name, side, color, p.device()->devicePixelRatioF()));
    }
    p.restore();
}

// Moves each channel linearly and keeps the alpha of `from`: a channel at 1.0 blended 0.18 toward
// black becomes 0.82.
QColor blended(QColor from, const QColor &to, double amount)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
                            float(from.greenF() + (to.greenF() - from.greenF()) * amount),
                            float(from.blueF() + (to.blueF() - from.blueF()) * amount), from.alphaF());
}

} // namespace

BarButton::BarButton(std::optional<QString> symbol, std::optional<QString> text, bool chevron, const QString &label,
                     QWidget *parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_text(std::move(text)), m_chevron(chevron)
{
    // The text stays in m_text and is not passed to QAbstractButton, so the accessible name has to
    // be set explicitly.
    setAccessibleName(label);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
    refresh();
}

QColor BarButton::ink() { return QColor::fromRgbF(1, 1, 1, 0.88f); }

void BarButton::setContent(std::optional<QString> symbol, std::optional<QString> text, bool chevron)
{
    m_symbol = std::move(symbol);
    m_text = std::move(text);
    m_chevron = chevron;
    refresh();
}

void BarButton::setOn(bool on)
{
    m_on = on;
    refresh();
}

void BarButton::setFill(std::optional<QColor> fill)
{
    m_fill = fill;
    refresh();
}

void BarButton::setFontSize(double size)
{
    m_fontSize = size;
    refresh();
}

void BarButton::refresh()
{
    updateGeometry();
    update();
}

QColor BarButton::contentColor() const
{
    // A fill wins over the on state. When disabled, the alpha is replaced, not multiplied: 0.88
    // becomes 0.35.
    QColor c = m_fill ? QColor(Qt::white) : m_on ? ShotStyle::mint() : ink();
    if (!isEnabled())
        c.setAlphaF(0.35f);
    return c;
}

std::optional<QColor> BarButton::plateColor() const
{
    const bool pressed = isDown();
    if (m_fill) {
        QColor c = *m_fill;
        if (pressed)
            c = blended(c, Qt::black, 0.18);
        else if (m_hovering && isEnabled())
            c = blended(c, Qt::white, 0.12);
        // Overrides whatever alpha the fill was given.
        c.setAlphaF(isEnabled() ? 1.0f : 0.45f);
        return c;
    }
    if (!isEnabled() || !(pressed || m_hovering || m_on))
        return std::nullopt;
    // Pressed outranks hovering, which outranks on, so a button that is on still brightens under
    // the pointer.
    return QColor::fromRgbF(1, 1, 1, pressed ? 0.2f : m_hovering ? 0.13f : 0.08f);
}

QFont BarButton::titleFont() const { return ShotStyle::font(m_fontSize, QFont::DemiBold, true); }

double BarButton::iconSize() const { return m_fill ? 10 : m_fontSize - 0.5; }

// At the default font size of 13.5 without a fill, the icon takes 13 and the chevron 9, plus the
// spaces. Rounding up keeps a fraction of the row from being cut off.
int BarButton::titleWidth() const
{
    const QFontMetricsF m(titleFont());
    double w = m.horizontalAdvance(m_text.value_or(QString()));
    if (m_symbol)
        w += iconSize() + m.horizontalAdvance(m_fill ? QStringLiteral(" ") : QStringLiteral("  "));
    if (m_chevron)
        w += m.horizontalAdvance(QStringLiteral(" ")) + std::max(m_fontSize - 4.5, 8.0);
    return int(std::ceil(w));
}

QSize BarButton::sizeHint() const
{
    if (!m_text)
        return {32, 32};
    return {titleWidth() + (m_fill ? 28 : 16), 32};
}

void BarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (const std::optional<QColor> plate = plateColor()) {
        p.setPen(Qt::NoPen);
        p.setBrush(*plate);
        if (m_fill) {
            // In a button 32 high the capsule is 28 high with a radius of 14, which makes its ends
            // half circles.
            const QRectF capsule = bounds.adjusted(1, 2, -1, -2);
            p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        } else {
            p.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), 9, 9);
        }
    }
    const QColor content = contentColor();
    // Without a text the chevron is not drawn either, matching the fixed square in sizeHint.
    if (!m_text) {
        if (m_symbol)
            drawSymbol(p, *m_symbol, QRectF(bounds.center() - QPointF(8, 8), QSizeF(16, 16)), content);
        return;
    }
    const QFontMetricsF m(titleFont());
    double x = (bounds.width() - titleWidth()) / 2;
    const double mid = bounds.center().y();
    if (m_symbol) {
        const double s = iconSize();
        drawSymbol(p, *m_symbol, QRectF(x, mid - s / 2, s, s), content);
        x += s + m.horizontalAdvance(m_fill ? QStringLiteral(" ") : QStringLiteral("  "));
    }
    p.setFont(titleFont());
    p.setPen(content);
    const QString text = m_text.value_or(QString());
    // The point given is the baseline: with ascent 12 and descent 4 it lies 4 below the middle, so
    // the text reaches 8 above and 8 below.
    p.drawText(QPointF(x, mid + (m.ascent() - m.descent()) / 2), text);
    x += m.horizontalAdvance(text);
    if (m_chevron) {
        x += m.horizontalAdvance(QStringLiteral(" "));
        const double s = std::max(m_fontSize - 4.5, 8.0);
        QColor faint = content;
        faint.setAlphaF(content.alphaF() * 0.7f);
        drawSymbol(p, QStringLiteral("chevron-down"), QRectF(x, mid - s / 2, s, s), faint);
    }
}

void BarButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void BarButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

void BarButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // A button moved to another window has no pointer over it there yet.
    if (event->type() == QEvent::ParentChange) {
        m_hovering = false;
        update();
    }
    if (event->type() == QEvent::EnabledChange)
        refresh();
}

QWidget *barDivider()
{
    auto *divider = new QWidget;
    divider->setFixedSize(1, 18);
    divider->setProperty("divider", true);
    // A plain QWidget paints its palette's Window colour only with this set.
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(1, 1, 1, 0.16f));
    divider->setPalette(palette);
    return divider;
}
