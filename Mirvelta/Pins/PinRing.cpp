/*
 * Runs the ring menu as a single window masked down to its discs. The constructor puts the discs
 * at their final places and prepares a repeating pointer check; open() shows the window, lets the
 * discs fly out and starts that check. Whether the pointer leaves, a gap is clicked or a disc is
 * pressed, the ring ends in closeRing(), which does its work once. The owner may let go of the
 * ring in onClose, while the ring's own code is still running, so it must defer the deletion.
 */
#include "Pins/PinRing.h"

#include "Glass/GlassSurface.h"
#include "Localization/Localization.h"

#include <cmath>
#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int disc = 38;
constexpr int checkMillis = 120;
constexpr int flyMillis = 200;

} // namespace

PinRing::PinRing(QList<Item> items, QPointF ball, double ballRadius, std::optional<QRectF> usable,
                 std::function<QPointF()> pointer)
    : PinSidePanel(QStringLiteral("pinRing"))
    , m_items(std::move(items))
    , m_ball(ball)
    , m_ballRadius(ballRadius)
    , m_layout(PinRingLayout::layout(ball, ballRadius, int(m_items.size()), usable))
    , m_pointer(std::move(pointer))
{
    // A widget stands at whole points, so the centre is rounded before size and position follow
    // from it. isInside() then tests against the centre the discs are drawn round, to within half
    // a point.
    m_layout.center = QPointF(std::round(m_layout.center.x()), std::round(m_layout.center.y()));
    const int side = int(2 * (m_layout.radius + PinRingLayout::discRadius + 4));
    setFixedSize(side, side);
    move(QPoint(int(m_layout.center.x()) - side / 2, int(m_layout.center.y()) - side / 2));
    setAccessibleName(L("钉图"));
    // Between the discs a masked window shows its own fill: the glass's, so nothing looks amiss.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, glassFill(false));
    setPalette(pal);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        auto *glass =
            new GlassSurface(disc / 2.0, false, true, std::nullopt, GlassSurface::Blending::behindWindow, this);
        glass->setGeometry(discFrame(i));
        ToolbarButton *button =
            PinActions::button(m_items[i].action, [this](std::optional<ToolbarHint> hint, QRectF over) {
                if (onHover)
                    onHover(hint, over);
            });
        button->setEnabled(m_items[i].enabled);
        glass->embed(button, QMargins(3, 3, 3, 3));
        connect(button, &QAbstractButton::clicked, this, [this, i] { pressed(i); });
        m_discs.append(glass);
        m_buttons.append(button);
    }
    // The pointer is polled with 18 points of slack. The gaps between the discs are cut out of the
    // window, so a leave event would also come when the pointer merely crosses from one disc to
    // the next.
    m_check.setInterval(checkMillis);
    connect(&m_check, &QTimer::timeout, this, [this] {
        if (!isInside(m_pointer(), 18))
            closeRing();
    });
    updateShape();
}

PinRing::~PinRing() { m_check.stop(); }

QRect PinRing::discFrame(qsizetype index) const
{
    const double half = width() / 2.0;
    const QPointF c = PinRingLayout::point(QPointF(half, half), m_layout.radius, m_layout.angles.value(index));
    return {int(std::round(c.x() - disc / 2.0)), int(std::round(c.y() - disc / 2.0)), disc, disc};
}

bool PinRing::isInside(QPointF p, double padding) const
{
    return PinRingLayout::isInside(m_layout, m_ball, m_ballRadius, p, padding);
}

void PinRing::open(bool reducesMotion)
{
    place(geometry());
    if (!reducesMotion) {
        const QRect middle(width() / 2 - disc / 2, height() / 2 - disc / 2, disc, disc);
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setDuration(flyMillis);
        QEasingCurve curve(QEasingCurve::BezierSpline);
        // The second control point lies above 1, so `t` runs slightly past 1 near the end and the
        // discs overshoot before they settle.
        curve.addCubicBezierSegment(QPointF(0.2, 0.9), QPointF(0.3, 1.1), QPointF(1, 1));
        m_animation->setEasingCurve(curve);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this, middle](const QVariant &v) {
            const double t = v.toDouble();
            for (qsizetype i = 0; i < m_discs.size(); ++i) {
                const QRect end = discFrame(i);
                const QPointF at = QPointF(middle.topLeft()) + t * QPointF(end.topLeft() - middle.topLeft());
                m_discs[i]->move(at.toPoint());
            }
            // The mask is cut from where the discs are now; left as it was, it would clip them on
            // their way.
            updateShape();
        });
        for (QWidget *d : std::as_const(m_discs))
            d->move(middle.topLeft());
        updateShape();
        m_animation->start();
    }
    m_check.start();
}

void PinRing::closeRing()
{
    if (m_closed)
        return;
    // Set before the callbacks, so a call back into closeRing() from one of them returns at once.
    m_closed = true;
    m_check.stop();
    if (m_animation)
        m_animation->stop();
    if (onHover)
        onHover(std::nullopt, QRectF());
    hide();
    if (onClose)
        onClose();
}

void PinRing::pressed(qsizetype index)
{
    if (index < 0 || index >= m_items.size() || !m_items[index].enabled)
        return;
    const PinAction action = m_items[index].action;
    // Action and callback are copied first: closeRing() may make the owner drop the ring, and the
    // command may close the whole pin.
    const auto run = onAction;
    closeRing();
    if (run)
        run(action);
}

void PinRing::mousePressEvent(QMouseEvent *event)
{
    // Between the discs.
    event->accept();
    closeRing();
}

void PinRing::updateShape()
{
    // Only the discs take the pointer; without a compositor they are all that shows.
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter p(&mask);
    // A bitmap has one bit per pixel, so there are no half-covered edges to draw.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    for (QWidget *d : std::as_const(m_discs))
        p.drawEllipse(d->geometry());
    p.end();
    setMask(mask);
}
