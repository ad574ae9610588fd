/*
 * Works out the end frame of a flying picture and moves a click-through window there, without
 * waiting for the flight to finish.
 */
#include "HistoryBrowser/HistoryFlight.h"

#include "HistoryBrowser/HistoryWindow.h"

#include <QEasingCurve>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace HistoryFlight {

QRectF endFrame(QRectF start, std::optional<QRectF> target, QRectF screen)
{
    const QRectF to = target.value_or(QRectF(screen.center().x() - 12, screen.top() + 6, 24, 24));
    // A start of 220 by 110 ends at 22 by 11; the lower bound of 1 keeps an empty start from
    // dividing by zero.
    const double height = start.height() * 22 / std::max(start.width(), 1.0);
    return {to.center().x() - 11, to.center().y() - height / 2, 22, height};
}

void launch(const QImage &picture, QRectF start, QRectF end)
{
    auto *panel = new QLabel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                          | Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setScaledContents(true);
    panel->setPixmap(QPixmap::fromImage(picture));
    panel->setGeometry(start.toRect());
    panel->show();
    auto *flight = new QParallelAnimationGroup(panel);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.5, 0), QPointF(0.2, 1), QPointF(1, 1));
    auto *move = new QPropertyAnimation(panel, "geometry", flight);
    // No start value is set, so the animation begins at the geometry the panel has when it starts;
    // setGeometry() has to come first.
    move->setDuration(500);
    move->setEasingCurve(curve);
    move->setEndValue(end.toRect());
    if (HistoryWindow::translucent()) {
        auto *fade = new QPropertyAnimation(panel, "windowOpacity", flight);
        fade->setDuration(500);
        fade->setEasingCurve(curve);
        fade->setEndValue(0.15);
    }
    // Closing deletes the panel through WA_DeleteOnClose, and with it the animation group and its
    // animations, which are its children.
    QObject::connect(flight, &QAbstractAnimation::finished, panel, &QWidget::close);
    flight->start();
}

} // namespace HistoryFlight
