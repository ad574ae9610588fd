#include "Scrolling/ScrollMask.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

void makeFloating(QWidget *window)
{
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::X11BypassWindowManagerHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
}

ScrollMask::ScrollMask(const QRect &geometry, std::optional<QRect> hole, QImage still)
    : m_hole(hole && !hole->isEmpty() ? hole : std::nullopt), m_still(std::move(still))
{
    makeFloating(this);
    if (m_still.isNull())
        setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::ArrowCursor);
    setGeometry(geometry);
    if (m_hole)
        setMask(QRegion(rect()) - QRegion(*m_hole));
}

void ScrollMask::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (m_still.isNull())
        p.fillRect(rect(), Qt::transparent);
    else
        p.drawImage(rect(), m_still);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QPainterPath dimmed;
    dimmed.setFillRule(Qt::OddEvenFill);
    dimmed.addRect(rect());
    if (m_hole)
        dimmed.addRect(*m_hole);
    p.fillPath(dimmed, QColor(0, 0, 0, qRound(0.38 * 255)));
}

void ScrollMask::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::RightButton && onCancel)
        onCancel();
}

void ScrollMask::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }

void ScrollMask::wheelEvent(QWheelEvent *event) { event->accept(); }
