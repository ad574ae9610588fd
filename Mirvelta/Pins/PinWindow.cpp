#include "Pins/PinWindow.h"

#include "Logging/Logging.h"
#include "Pins/PinView.h"
#include "X11WindowHints.h"

#include <QGuiApplication>

PinWindow::PinWindow(QImage image, const QRectF &frame, std::optional<double> scale, std::optional<QSizeF> actualSize,
                     QObject *parent)
    : QObject(parent)
    , m_image(std::move(image))
    , m_scale(scale.value_or(PinZoom::scaleFor(m_image.width(), frame.width())))
    , m_baseSize(actualSize.value_or(frame.size()))
    , m_zoom(frame.width() / std::max(m_baseSize.width(), 1.0))
    , m_startZoom(m_zoom)
    , m_view(std::make_unique<PinView>(*this, m_image))
{
    m_view->setGeometry(frame.toRect());
}

PinWindow::~PinWindow() = default;

QRectF PinWindow::frame() const { return QRectF(m_view->geometry()); }

void PinWindow::show()
{
    m_view->show();
    m_view->raise();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        X11WindowHints::makeSticky(uint32_t(m_view->winId()));
}

void PinWindow::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_resizeAnchor.reset();
    m_view->hide();
    if (onClose)
        onClose(*this);
}

void PinWindow::copy()
{
    if (onCopy)
        onCopy(m_image);
}

void PinWindow::save()
{
    // Repeated requests start one save only.
    if (m_isSaving)
        return;
    m_isSaving = true;
    if (onSave)
        onSave(m_image);
}

void PinWindow::saveAs()
{
    if (onSaveAs)
        onSaveAs(m_image);
}

void PinWindow::setZoom(double zoom, QPointF unit, std::optional<QPointF> at)
{
    const double limited = zoomRange().clamp(zoom);
    if (limited == m_zoom)
        return;
    m_zoom = limited;
    const QRectF next = PinZoom::frameKeeping(frame(), PinZoom::sizeAt(m_baseSize, m_zoom), unit, at);
    m_view->setGeometry(next.toRect());
    m_view->repaint();
}

void PinWindow::zoomBy(double step) { setZoom(m_zoom * PinZoom::stepFactor(step), QPointF(0, 0)); }

void PinWindow::resetZoom() { setZoom(1, QPointF(0, 0)); }

void PinWindow::beginResize(QPoint corner)
{
    const QRectF f = frame();
    const QPointF unit = PinZoom::oppositeCorner(corner);
    m_resizeAnchor = Anchor{QPointF(f.x() + f.width() * unit.x(), f.y() + f.height() * unit.y()), unit};
}

void PinWindow::resizeToward(QPointF globalPointer)
{
    if (!m_resizeAnchor)
        return;
    const Anchor a = *m_resizeAnchor;
    setZoom(PinZoom::resizeZoom(a.point, a.unit, globalPointer, m_baseSize), a.unit, a.point);
}

void PinWindow::endResize() { m_resizeAnchor.reset(); }
