/*
 * Shows the document's scene at a chosen magnification and keeps the scene rectangle in step with
 * it. Changes of document, reserve, magnification and view size all go through updateSceneRect(),
 * which sets what can be scrolled to. Zooms, scrolls and resizes then report through
 * onBoundsChanged, while Ctrl+wheel only asks for a zoom through onWheelZoom.
 */
#include "Desk/DeskView.h"

#include "Desk/DeskViewport.h"

#include <algorithm>
#include <QScrollBar>
#include <QWheelEvent>

DeskView::DeskView(QWidget *parent) : QGraphicsView(parent)
{
    // setScene() does not take ownership; the parent given here is what deletes the scene with the
    // view.
    setScene(new QGraphicsScene(this));
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setBackgroundBrush(palette().color(QPalette::Dark));
    setOptimizationFlag(QGraphicsView::DontSavePainterState);
    // The canvas draws a mark's whole area; items never draw outside their rectangles.
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing);
}

void DeskView::setMagnification(double magnification)
{
    const double m = std::clamp(magnification, DeskViewport::minimumMagnification, DeskViewport::maximumMagnification);
    // Read before the transform changes, as the same viewport pixel maps to another scene point
    // afterwards. The scene rectangle is updated before centring because it limits how far the
    // view can scroll.
    const QPointF middle = centre();
    m_magnification = m;
    setTransform(QTransform::fromScale(m, m));
    updateSceneRect();
    centreOn(middle);
    if (onBoundsChanged)
        onBoundsChanged();
}

void DeskView::setDocumentSize(QSizeF size)
{
    m_document = size;
    updateSceneRect();
}

void DeskView::setBottomReserve(double points)
{
    m_bottomReserve = points;
    updateSceneRect();
}

QSizeF DeskView::available() const
{
    // This is the viewport's size as if no scroll bars showed, so a bar that appears does not
    // alter the room a fit is computed from.
    const QSize view = maximumViewportSize();
    return QSizeF(view.width(), view.height() - m_bottomReserve);
}

QPointF DeskView::centre() const { return mapToScene(viewport()->rect().center()); }

void DeskView::centreOn(QPointF point) { centerOn(point); }

void DeskView::scrollToTop() { verticalScrollBar()->setValue(verticalScrollBar()->minimum()); }

void DeskView::updateSceneRect()
{
    const double m = std::max(m_magnification, 1e-6);
    // View points become scene units by dividing: at magnification 2, a reserve of 60 points is 30
    // units.
    setSceneRect(DeskViewport::sceneRect(m_document, maximumViewportSize().height() / m, m_bottomReserve / m));
}

void DeskView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        if (delta != 0 && onWheelZoom)
            onWheelZoom(delta > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void DeskView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    updateSceneRect();
    if (onBoundsChanged)
        onBoundsChanged();
}

void DeskView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // A zoom that scrolls reports here as well as in setMagnification(), so the callback must bear
    // repeated calls.
    if (onBoundsChanged)
        onBoundsChanged();
}
