/*
 * Paints a translucent rounded card with a soft shadow, and offers a button style sheet and a top
 * fade for widgets on it. The card is inset by a margin that gives the shadow room. paintEvent
 * draws the shadow from a cached image, then the fill and the optional tint, and a child widget
 * laid over the contents adds the border line.
 */
#include "Glass/GlassCard.h"

#include "Effects/ImageFx.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QPainterPath cardPath(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

// A child widget, since children paint over their parent and would cover a line drawn in the
// card's own paintEvent.
class GlassCard::Hairline : public QWidget {
public:
    explicit Hairline(GlassCard *card) : QWidget(card), m_card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(m_card->isDark() ? 0.12F : 0.07F);
        painter.setPen(QPen(line, 0.5));
        // Inside the border: half the line's width in from the outline.
        const QRectF inner = QRectF(m_card->cardRect()).adjusted(0.25, 0.25, -0.25, -0.25);
        // The line runs 0.25 inside the outline, so the radius shrinks by the same amount to keep
        // the corners concentric.
        painter.drawPath(cardPath(inner, m_card->m_radius - 0.25));
    }

private:
    GlassCard *m_card;
};

GlassCard::GlassCard(QWidget *parent, double cornerRadius, std::optional<QColor> tint)
    : QWidget(parent), m_radius(cornerRadius), m_tint(tint), m_hairline(new Hairline(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin);
}

QRect GlassCard::cardRect() const { return rect().adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin); }

bool GlassCard::isDark() const { return palette().color(QPalette::Window).lightness() < 128; }

void GlassCard::resizeEvent(QResizeEvent *event)
{
    m_hairline->setGeometry(rect());
    // Puts the line above the children present now; one added later lies over it until the next
    // resize.
    m_hairline->raise();
    QWidget::resizeEvent(event);
}

void GlassCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_shadowFor = {};
    QWidget::changeEvent(event);
}

void GlassCard::paintEvent(QPaintEvent *)
{
    const QRect card = cardRect();
    if (card.isEmpty())
        return;
    const bool dark = isDark();
    const QPainterPath shape = cardPath(card, m_radius);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The blur is the costly step, so the image is reused until the size or the light or dark look
    // changes.
    if (m_shadowFor != size() || m_shadowDark != dark) {
        QImage solid(card.size(), QImage::Format_ARGB32_Premultiplied);
        solid.fill(Qt::transparent);
        QPainter p(&solid);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(cardPath(QRectF(QPointF(), card.size()), m_radius), Qt::black);
        p.end();
        // The shadow's alpha is 64 of 255 on a dark palette and 15 on a light one.
        const ImageFx::Shadow shadow =
            ImageFx::dropShadow(solid, 10, QColor(0, 0, 0, qRound(255 * (dark ? 0.25 : 0.06))));
        m_shadow = shadow.image;
        m_shadowFor = size();
        m_shadowDark = dark;
        // The image is larger than the card by this margin on each side. Storing it as the offset
        // lets the drawing below line the two up, with the shadow 3 lower.
        m_shadow.setOffset(QPoint(shadow.margin, shadow.margin));
    }
    // Only outside the outline: a translucent card never shows its own shadow through it.
    painter.save();
    QPainterPath outside;
    outside.addRect(rect());
    painter.setClipPath(outside.subtracted(shape));
    painter.drawImage(card.topLeft() - m_shadow.offset() + QPoint(0, 3), m_shadow);
    // Drops the clip, which would otherwise cut away the fill that follows.
    painter.restore();

    painter.fillPath(shape, QColor(255, 255, 255, qRound(255 * (dark ? 0.07 : 0.72))));
    if (m_tint) {
        QColor wash = *m_tint;
        // The tint's own alpha is replaced, so any tint is laid on at 18 %.
        wash.setAlphaF(0.18F);
        painter.fillPath(shape, wash);
    }
}

namespace GlassStyle {

void glassButton(QAbstractButton *button, bool prominent)
{
    // The colours are written into the style sheet as fixed values, so after a palette change this
    // has to be called again.
    const QPalette palette = button->palette();
    const QString accent = palette.color(QPalette::Highlight).name();
    const QString text = palette.color(QPalette::HighlightedText).name();
    button->setStyleSheet(
        prominent ? QStringLiteral("QAbstractButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                   " padding: 4px 12px; } QAbstractButton:pressed { background: %1; opacity: 0.8; }")
                        .arg(accent, text)
                  : QStringLiteral("QAbstractButton { background: rgba(128,128,128,0.12); border: 0.5px solid "
                                   "rgba(128,128,128,0.3); border-radius: 6px; padding: 4px 12px; }"
                                   " QAbstractButton:pressed { background: rgba(128,128,128,0.25); }"));
}

namespace {

// Keeps the fade in pixels as the widget is resized.
class TopFade : public QGraphicsOpacityEffect {
public:
    TopFade(QWidget *widget, double clear, double fade) : QGraphicsOpacityEffect(widget), m_clear(clear), m_fade(fade)
    {
        setOpacity(1); // Qt's default is 0.7
        widget->installEventFilter(this);
        // Sets the first mask, since no resize event may come before the first paint.
        update(widget->height());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            update(static_cast<QWidget *>(watched)->height());
        // The event is only watched; returning true would keep the resize from the widget.
        return false;
    }

private:
    void update(int height)
    {
        // In the widget's own box, so the stops are fractions of its height.
        QLinearGradient mask(0, 0, 0, 1);
        mask.setCoordinateMode(QGradient::ObjectBoundingMode);
        // Keeps the divisions below from dividing by zero.
        const double h = std::max(1, height);
        mask.setColorAt(0, Qt::transparent);
        // Stops must lie between 0 and 1. With clear 20, fade 30 and a height of 200 the widget is
        // hidden down to 0.1 and fully shown from 0.25; a height of 10 caps both at 1.
        mask.setColorAt(std::min(1.0, m_clear / h), Qt::transparent);
        mask.setColorAt(std::min(1.0, (m_clear + m_fade) / h), Qt::black);
        mask.setColorAt(1, Qt::black);
        setOpacityMask(mask);
    }
    double m_clear;
    double m_fade;
};

} // namespace

void fadingTop(QWidget *widget, double clear, double fade)
{
    // The widget takes ownership of the effect and deletes the one it had, so calling this again
    // replaces the fade.
    widget->setGraphicsEffect(new TopFade(widget, clear, fade));
}

} // namespace GlassStyle
