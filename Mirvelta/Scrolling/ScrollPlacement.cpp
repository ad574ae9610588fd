/*
 * Works out where the control panel, the preview and a tooltip go around a captured region, by
 * plain arithmetic on rectangles with no state kept between calls. The panel must be placed from
 * the region that roomForControls returns, since that one may be shorter than the selection. The
 * preview and the tooltip then take the placed panel as input, so they depend on it being settled
 * first.
 */
#include "Scrolling/ScrollPlacement.h"

#include <algorithm>
#include <cmath>

namespace ScrollPlacement {

QRectF usableArea(const QRectF &available) { return available.adjusted(8, 8, -8, -8); }

QRectF controlPanel(const QRectF &region, const QRectF &usable)
{
    double x = region.center().x() - panelWidth / 2;
    x = std::min(std::max(x, usable.left()), usable.right() - panelWidth);
    double y = region.bottom() + 10;
    if (y + panelHeight > usable.bottom()) {
        y = region.top() - 10 - panelHeight;
        if (y < usable.top()) {
            // Neither below nor above fits. When neither side has room either, x stays as clamped
            // above and the panel overlaps the region, which is what roomForControls tests for.
            y = usable.top();
            if (region.right() + 10 + panelWidth <= usable.right())
                x = region.right() + 10;
            else if (region.left() - 10 - panelWidth >= usable.left())
                x = region.left() - 10 - panelWidth;
        }
    }
    return {x, y, panelWidth, panelHeight};
}

std::optional<QRectF> scrollableSelection(const QRectF &selection, const QRectF &screenFrame)
{
    const QRectF visible = selection.intersected(screenFrame);
    if (visible.isEmpty() || visible.width() < 48 || visible.height() < 100)
        return std::nullopt;
    return visible;
}

QRectF roomForControls(const QRectF &region, const QRectF &usable)
{
    const QRectF panel = controlPanel(region, usable);
    if (!panel.intersects(region))
        return region;
    QRectF kept = region;
    // The cut leaves exactly the gap and the panel: with usable.bottom() at 1072 the region ends
    // at 1012 and the panel takes 1022 to 1072.
    kept.setBottom(std::min(region.bottom(), usable.bottom() - panelHeight - 10));
    return kept.height() >= 100 ? kept : region;
}

QSizeF previewLimit(const QRectF &usable) { return {previewWidth, usable.height() - 12}; }

std::optional<QRectF> previewPanel(QSize pixels, const QRectF &region, const QRectF &usable, const QRectF &controls)
{
    if (pixels.width() < 1 || pixels.height() < 1)
        return std::nullopt;
    const double ratio = double(pixels.height()) / pixels.width();
    const double natural = previewWidth * ratio;
    const double available = usable.height() - 12;
    // A tall image is fitted by height: 800 × 8000 pixels with 1000 points available gives 100 ×
    // 1000. The 24-point minimum width overrides the proportions.
    QSizeF image = available < natural ? QSizeF(std::ceil(std::max(available / ratio, 24.0)), std::ceil(available))
                                       : QSizeF(previewWidth, std::ceil(natural));
    const QSizeF panel = image + QSizeF(12, 12);
    double y = region.top() - 6;
    y = std::max(std::min(y, usable.bottom() - panel.height()), usable.top());
    // Room is tested for the full preview width even when the image is narrower, so the answer
    // does not change as the image grows.
    const bool roomRight = usable.right() >= region.right() + 12 + previewWidth + 12;
    const bool roomLeft = region.left() - 12 - previewWidth - 12 >= usable.left();
    double x;
    // The side free of the controls is tried first; the side they occupy serves only when the
    // other has no room.
    if (roomRight && controls.left() < region.right())
        x = region.right() + 12;
    else if (roomLeft && region.left() < controls.right())
        x = region.left() - 12 - panel.width();
    else if (roomRight)
        x = region.right() + 12;
    else if (roomLeft)
        x = region.left() - 12 - panel.width();
    else
        return std::nullopt;
    return QRectF(std::floor(x), std::floor(y), std::ceil(panel.width()), std::ceil(panel.height()));
}

QRectF tip(QSizeF size, const QRectF &button, const QRectF &panel, const QRectF &region, const QRectF &usable)
{
    const bool panelBelow = panel.top() >= region.bottom() - 1;
    double y = panelBelow ? panel.bottom() + 6 : panel.top() - 6 - size.height();
    if (y < usable.top())
        y = panel.bottom() + 6;
    else if (y + size.height() > usable.bottom())
        y = panel.top() - 6 - size.height();
    double x = button.center().x() - size.width() / 2;
    x = std::min(std::max(x, usable.left()), usable.right() - size.width());
    return QRectF(std::round(x), std::round(y), size.width(), size.height());
}

} // namespace ScrollPlacement
