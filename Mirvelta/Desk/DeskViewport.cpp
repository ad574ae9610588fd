/*
 * Computes the desk's geometry from numbers alone: the document with its margin, the scene
 * rectangle, the window frame and the magnification. Sizes and reserves passed together must be in
 * the same units.
 */
#include "Desk/DeskViewport.h"

#include <algorithm>
#include <cmath>

namespace DeskViewport {

QSizeF documentSize(QSizeF content) { return content + QSizeF(2 * margin, 2 * margin); }

QRectF sceneRect(QSizeF document, double viewHeight, double reserve)
{
    const QRectF whole(QPointF(0, 0), document);
    // For a document 500 high in a view of 600 with a reserve of 60, 500 is within 540, so the
    // rectangle becomes 560 high. Centred, it starts at 20 and the document ends at 520, above the
    // strip at 540.
    if (document.height() <= viewHeight - reserve)
        return whole.adjusted(0, 0, 0, reserve);
    return whole;
}

double fittingMagnification(QSizeF available, QSizeF document, bool isLong)
{
    if (document.width() <= 0 || document.height() <= 0)
        return 1;
    const double byWidth = available.width() / document.width();
    // With 1000 × 600 available, a 2000 × 1500 document gets 0.5 here when long, and otherwise 0.4
    // from its height.
    if (isLong)
        return std::max(minimumMagnification, std::min(1.0, byWidth));
    const double byHeight = std::max(available.height(), 1.0) / document.height();
    return std::max(minimumMagnification, std::min({1.0, byWidth, byHeight}));
}

QRect place(std::optional<QRect> usable, QSize chrome, QSizeF document)
{
    const QRectF visible = usable ? QRectF(*usable) : QRectF(0, 0, 1440, 900);
    const double limitWidth = 0.86 * visible.width() - chrome.width();
    const double limitHeight = 0.86 * visible.height() - chrome.height();
    // The minimum is applied after the limit and so wins on a small area: 1000 wide without chrome
    // gives a limit of 860, yet the width is 960.
    const double width = std::max(std::min(document.width(), limitWidth), double(minimumWindow.width()));
    const double height =
        std::max(std::min(document.height(), limitHeight), double(minimumWindow.height() - chrome.height()));
    const QSizeF frame(width + chrome.width(), height + chrome.height());
    const QPointF origin = visible.center() - QPointF(frame.width() / 2, frame.height() / 2);
    return QRectF(origin, frame).toRect();
}

double zoomed(double current, Zoom step)
{
    double next = 1;
    switch (step) {
    case Zoom::in: next = current * 1.25; break;
    case Zoom::out: next = current / 1.25; break;
    case Zoom::actual: next = std::min(1.0, maximumMagnification); break;
    }
    // A step that overshoots stops at the end of the range: 7 zoomed in gives 8.75, held to 8.
    return std::clamp(next, minimumMagnification, maximumMagnification);
}

QString zoomText(double magnification) { return QString::number(std::lround(magnification * 100)) + QLatin1Char('%'); }

} // namespace DeskViewport
