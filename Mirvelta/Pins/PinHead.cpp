/*
 * Draws a push-pin into a cached image, paints that image scaled about the needle's tip, and turns
 * mouse input into callbacks. Two scales multiply at paint time: m_scale, set from outside, and
 * m_drop, which the drop-in animation moves from 1.35 to 1. The window mask and the hit tests
 * follow m_scale alone, so the animation never changes where the pointer is caught. The cached art
 * depends only on the screen's pixel density and is redrawn when that changes.
 */
#include "Pins/PinHead.h"

#include "Pins/PinHeadShape.h"

#include <cmath>
#include <numbers>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVariantAnimation>
#include <QWindow>

namespace {

// A spring of mass 0.6, stiffness 260 and damping 11 let go from 1.35: its value as a fraction of
// the way from the start to the rest, at time t seconds.
double spring(double t)
{
    // The closed form holds only for an underdamped spring. Here zeta is about 0.44; at 1 or more,
    // wd would be zero or not a number.
    const double m = 0.6, k = 260, c = 11;
    const double w0 = std::sqrt(k / m), zeta = c / (2 * std::sqrt(k * m));
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    // The sine term makes the starting speed zero. The value starts at 0, overshoots to about 1.21
    // near 168 ms and then swings in towards 1.
    return 1 - std::exp(-zeta * w0 * t) * (std::cos(wd * t) + zeta * w0 / wd * std::sin(wd * t));
}

// Where the spring has settled to within 0.1 %.
constexpr int dropMillis = 900;
constexpr int fadeMillis = 120;

void shadowed(QPainter &p, const QPainterPath &path, QPointF offset, double alpha, const QBrush &fill)
{
    // A soft shadow in two passes: spread wide and faint, then close and darker.
    p.save();
    p.setPen(Qt::NoPen);
    for (const auto &[spread, share] : {std::pair{1.2, 0.45}, std::pair{0.4, 0.55}}) {
        QPainterPathStroker stroker;
        // A stroke lies half inside and half outside its outline, so twice the spread makes the
        // shape grow by exactly the spread on every side.
        stroker.setWidth(spread * 2);
        p.setBrush(QColor::fromRgbF(0, 0, 0, float(alpha * share)));
        p.drawPath((path + stroker.createStroke(path)).translated(offset));
    }
    p.setBrush(fill);
    p.drawPath(path);
    p.restore();
}

} // namespace

PinHead::PinHead() : PinSidePanel(QStringLiteral("pinHead"))
{
    setAttribute(Qt::WA_TranslucentBackground, compositing());
    setMouseTracking(true);
    setFixedSize(int(PinHeadShape::side), int(PinHeadShape::side));
    updateShape();
}

PinHead::~PinHead() { stopMotion(); }

void PinHead::setScale(double scale, bool hidden)
{
    const bool changed = scale != m_scale || hidden != m_hiddenBySize;
    m_scale = scale;
    m_hiddenBySize = hidden;
    // updateShape() tests the window pixel by pixel, so it runs only on a real change.
    if (changed) {
        updateShape();
        update();
    }
}

bool PinHead::containsGlobal(QPointF p) const
{
    if (m_hiddenBySize || isHidden())
        return false;
    const QPointF local = p - QPointF(geometry().topLeft());
    if (!QRectF(rect()).contains(local))
        return false;
    return PinHeadShape::contains(local, m_scale);
}

void PinHead::updateShape()
{
    // The pointer passes through everywhere but the ball and the needle. Without a compositor the
    // window shows only what the shape keeps, so there it is cut to the drawn art instead.
    QBitmap mask(size());
    mask.fill(Qt::color0);
    if (!m_hiddenBySize) {
        QImage art;
        if (!compositing()) {
            art = QImage(size(), QImage::Format_ARGB32_Premultiplied);
            art.fill(Qt::transparent);
            QPainter a(&art);
            a.setRenderHint(QPainter::Antialiasing);
            // Moving the tip to the origin and back makes it the fixed point of the scaling: the
            // needle's end stays put while the ball grows or shrinks. paintEvent() does the same,
            // so mask and picture agree.
            a.translate(PinHeadShape::tip);
            a.scale(m_scale, m_scale);
            a.translate(-PinHeadShape::tip);
            drawArt(a);
        }
        QPainter p(&mask);
        p.setPen(Qt::color1);
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) {
                // Pixels are tested at their centres. The alpha limit of 110 out of 255 cuts the
                // soft shadows away: the needle's, at 0.35, reaches only about 89.
                const bool on = art.isNull() ? PinHeadShape::contains(QPointF(x + 0.5, y + 0.5), m_scale)
                                             : qAlpha(art.pixel(x, y)) > 110;
                if (on)
                    p.drawPoint(x, y);
            }
    }
    setMask(mask);
}

void PinHead::drop()
{
    // This has to precede setAlpha(0), because it puts the opacity back to 1 besides discarding an
    // earlier animation.
    stopMotion();
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(double(dropMillis));
    m_animation->setDuration(dropMillis);
    setAlpha(0);
    // With the default linear easing the animated value is simply the elapsed milliseconds.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double ms = v.toDouble();
        // At 0 ms this gives 1.35. At the spring's peak of about 1.21 it gives roughly 0.93, so
        // the head dips below its size before resting at 1.
        m_drop = 1.35 + (1 - 1.35) * spring(ms / 1000);
        // The fade is over long before the spring settles; the opacity is left alone after it.
        if (alpha() < 1)
            setAlpha(std::min(1.0, ms / fadeMillis));
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_drop = 1;
        setAlpha(1);
        update();
    });
    m_animation->start();
}

bool PinHead::renderArt()
{
    const QWindow *window = windowHandle();
    return renderArt(window && window->screen() ? window->screen()->devicePixelRatio() : devicePixelRatioF());
}

bool PinHead::renderArt(double backingScale)
{
    // m_renderedScale starts at 0, so the first positive scale always draws.
    if (backingScale == m_renderedScale || backingScale <= 0)
        return false;
    m_renderedScale = backingScale;
    // Rounded up so that a fractional scale loses no edge: 50 points at 1.25 are 62.5 and become
    // 63 pixels.
    const int side = int(std::ceil(PinHeadShape::side * backingScale));
    m_art = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set before the painter opens, drawArt() can go on working in points at any
    // density.
    m_art.setDevicePixelRatio(backingScale);
    m_art.fill(Qt::transparent);
    QPainter p(&m_art);
    p.setRenderHint(QPainter::Antialiasing);
    drawArt(p);
    p.end();
    update();
    return true;
}

bool PinHead::event(QEvent *event)
{
    // Moved to a screen of another scale, or the screen's scale changed.
    if (event->type() == QEvent::ScreenChangeInternal)
        renderArt();
    return PinSidePanel::event(event);
}

void PinHead::stopMotion()
{
    if (m_animation) {
        m_animation->stop();
        delete m_animation;
        m_animation = nullptr;
    }
    // An animation cut short leaves these wherever they were, so both are put at rest by hand.
    m_drop = 1;
    if (alpha() < 1)
        setAlpha(1);
}

void PinHead::paintEvent(QPaintEvent *)
{
    if (m_hiddenBySize)
        return;
    if (m_art.isNull())
        renderArt();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double s = m_scale * m_drop;
    p.translate(PinHeadShape::tip);
    p.scale(s, s);
    p.translate(-PinHeadShape::tip);
    p.drawImage(QRectF(0, 0, PinHeadShape::side, PinHeadShape::side), m_art);
}

void PinHead::drawArt(QPainter &p)
{
    const QPointF c = PinHeadShape::ballCentre;
    const QRectF ball(11, 11, 17, 17);
    // The needle, with its shadow cast down and right.
    QPainterPath needle;
    needle.moveTo(23.75, 23.75);
    needle.lineTo(31, 31);
    p.save();
    p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.35f), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(needle.translated(1.5, 2));
    p.setPen(QPen(QColor::fromRgbF(0.62f, 0.64f, 0.66f), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(needle);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.8f), 0.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24.2, 24.8), QPointF(30.1, 30.7));
    p.restore();

    QPainterPath body;
    body.addEllipse(ball);
    shadowed(p, body, QPointF(2, 3), 0.38, QColor::fromRgbF(0.8f, 0.18f, 0.18f));

    // The clip keeps the square shading fill and the rim inside the ball.
    p.save();
    p.setClipPath(body);
    // The focal point lies up and left of the centre, so the ball looks lit from there.
    QRadialGradient shade(c, 8.925, QPointF(16.1, 15.675));
    shade.setColorAt(0, QColor::fromRgbF(1, 0.55f, 0.5f));
    shade.setColorAt(0.55, QColor::fromRgbF(0.9f, 0.27f, 0.26f));
    shade.setColorAt(1, QColor::fromRgbF(0.6f, 0.1f, 0.12f));
    p.fillRect(ball.adjusted(-1, -1, 1, 1), shade);
    QPainterPath rim;
    const QRectF arc(c.x() - 7.4, c.y() - 7.4, 14.8, 14.8);
    // Qt measures angles anticlockwise from three o'clock, so -18 swept by -54 runs along the
    // lower right edge, opposite the light.
    rim.arcMoveTo(arc, -18);
    rim.arcTo(arc, -18, -54);
    p.setPen(QPen(QColor::fromRgbF(1, 0.6f, 0.55f, 0.35f), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rim);
    p.restore();

    p.save();
    p.setPen(Qt::NoPen);
    p.translate(16.27, 15.93);
    p.rotate(-45);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.85f));
    p.drawEllipse(QRectF(-2.6, -1.6, 5.2, 3.2));
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.9f));
    p.drawEllipse(QRectF(19.92, 13.63, 1.2, 1.2));
}

void PinHead::updateHover(QPointF p)
{
    const bool on = !m_hiddenBySize && PinHeadShape::contains(p, m_scale);
    if (on == m_hovering)
        return;
    m_hovering = on;
    if (onHover)
        onHover(on);
}

void PinHead::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        PinSidePanel::mousePressEvent(event);
        return;
    }
    m_dragStart = event->globalPosition();
    if (onPress)
        onPress(false);
}

void PinHead::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends the first click's press and release before this, so onPress(false) has already been
    // called. Without a drag start, moving during the second hold does not drag.
    m_dragStart.reset();
    if (onPress)
        onPress(true);
}

void PinHead::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragStart && event->buttons().testFlag(Qt::LeftButton)) {
        // The distance is the total since the press, not since the last move, so receivers must
        // not add the values up.
        if (onDrag)
            onDrag(event->globalPosition() - *m_dragStart);
        return;
    }
    updateHover(event->position());
}

void PinHead::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragStart.reset();
    if (onRelease)
        onRelease();
}

void PinHead::wheelEvent(QWheelEvent *event)
{
    if (onWheel)
        onWheel(event);
}

void PinHead::contextMenuEvent(QContextMenuEvent *event)
{
    if (onMenu)
        onMenu(event->globalPos());
}

void PinHead::leaveEvent(QEvent *event)
{
    PinSidePanel::leaveEvent(event);
    // No further move arrives once the pointer is outside, so hovering has to be ended here.
    if (m_hovering) {
        m_hovering = false;
        if (onHover)
            onHover(false);
    }
}
