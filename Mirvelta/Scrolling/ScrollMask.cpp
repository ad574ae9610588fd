#include "Scrolling/ScrollMask.h"

#include "Desktop.h"
#include "Geometry/ScreenGeometry.h"
#include "Logging/Logging.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <QRegion>

void makeFloating(QWidget *window)
{
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::X11BypassWindowManagerHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
}

ScrollMask::ScrollMask(const QRect &geometry, std::optional<QRectF> hole, double scale, QImage still)
    : m_still(std::move(still))
{
    makeFloating(this);
    if (m_still.isNull())
        setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::ArrowCursor);
    setGeometry(geometry);
    if (!hole || hole->isEmpty())
        return;
    m_hole = hole->toAlignedRect();
    // The pixels the capture reads, found the same way, so that not one row more or less shows.
    const QSize pixels(qCeil(geometry.width() * scale), qCeil(geometry.height() * scale));
    const std::optional<QRect> holePixels = ScreenGeometry::toPixels(*hole, scale, pixels);
    QString why;
    winId(); // the native window, to be shaped before it shows
    if (holePixels && Desktop::system().appWindows().cutHole(windowHandle(), *holePixels, &why))
        return;
    qCInfo(lcCapture) << "the mask's hole is cut in points:" << why;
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
    // All of it: the shape leaves the hole out, to the pixel.
    p.fillRect(rect(), QColor(0, 0, 0, qRound(0.38 * 255)));
}

void ScrollMask::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::RightButton && onCancel)
        onCancel();
}

void ScrollMask::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }

void ScrollMask::wheelEvent(QWheelEvent *event) { event->accept(); }
