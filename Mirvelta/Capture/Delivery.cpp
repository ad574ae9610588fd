/*
 * Works out the geometry and timing that the capture roads need, as plain functions without shared
 * state, converting between picture pixels and global points by a scale in pixels per point.
 */
#include "Capture/Delivery.h"

#include "Capture/CaptureEngine.h"

#include <algorithm>

namespace Delivery {

std::optional<QRectF> historyRegion(std::optional<QRectF> base, QSize captured, QSize clean, double scale)
{
    if (!base)
        return std::nullopt;
    if (clean == captured || scale <= 0)
        return base;
    // A clean picture of 1200 x 800 pixels at scale 2 measures 600 x 400 points. Centred on a base
    // around (500, 300), it starts at (200, 100).
    QRectF dressed(QPointF(0, 0), QSizeF(clean) / scale);
    dressed.moveCenter(base->center());
    return dressed;
}

double frozenScale(int pixelWidth, double frameWidth) { return pixelWidth / std::max(frameWidth, 1.0); }

SelectionShot frozenWindowShot(const QImage &frozen, QRectF frame, QRectF region, double scale)
{
    const QRectF visible = region.intersected(frame);
    if (frozen.isNull() || visible.isEmpty())
        throw CaptureFailure(CaptureFailure::windowGone);
    // The crop is relative to the picture, so the screen's global origin is subtracted: x 2000 on
    // a screen starting at 1920 becomes 80.
    const auto cut = CaptureEngine::crop(frozen, visible.translated(-frame.topLeft()), scale);
    if (!cut)
        throw CaptureFailure(CaptureFailure::windowGone);
    return {*cut, scale, visible};
}

bool ownWindowSettled(std::chrono::nanoseconds interval, std::chrono::nanoseconds total, std::chrono::nanoseconds frame)
{
    using namespace std::chrono_literals;
    // With a 16 ms frame, an interval of 20 ms settles from 160 ms on, while one of 40 ms waits
    // until 500 ms.
    return (interval < 2 * frame && total >= 160ms) || total >= 500ms;
}

} // namespace Delivery
