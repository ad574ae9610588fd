/*
 * Works out the pixel size of an export canvas and where the recorded frame sits on it. `make`
 * first settles the aspect, then gets the canvas from `size` when the resolution has a short side,
 * or else from `originalSize`, and last fits the frame in the padded area. Without a backdrop the
 * frame fills the canvas.
 */
#include "Recording/CanvasLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Referenced short side for the source-sized canvas's padding.
constexpr double referenceSide = 1000;

double evenRounded(double side) { return std::max(2.0, 2 * std::round(side / 2)); }
double evenUp(double side) { return std::max(2.0, 2 * std::ceil(side / 2)); }

} // namespace

CanvasLayout CanvasLayout::make(QSizeF source, const RecordingLook &look, ExportResolution resolution)
{
    const double w = std::max(source.width(), 2.0);
    const double h = std::max(source.height(), 2.0);
    const bool backdrop = !look.backgroundChoice().isNone();
    const double p = look.padding;

    double aspect = w / h;
    if (backdrop) {
        if (const auto v = look.ratio.value()) {
            aspect = *v;
        } else {
            // Padding is a share of the finished canvas's shorter side, so it is solved for here:
            // 1920 × 1080 at 0.1 gives 108 / 0.8 = 135 a side, a canvas of 2190 × 1350, whose own
            // tenth is 135 again.
            const double pad = std::min(w, h) * p / std::max(1 - 2 * p, 0.2);
            aspect = (w + 2 * pad) / (h + 2 * pad);
        }
    }
    const std::optional<int> shortSide = resolution.shortSide();
    const QSizeF canvas = shortSide ? size(aspect, *shortSide)
                                    : originalSize(QSizeF(w, h), aspect, backdrop ? std::optional(p) : std::nullopt);
    if (!backdrop)
        return CanvasLayout{canvas, QRectF(QPointF(0, 0), canvas)};

    const double inset = std::min(canvas.width(), canvas.height()) * p;
    const QRectF area = QRectF(QPointF(0, 0), canvas).adjusted(inset, inset, -inset, -inset);
    double k = std::min(area.width() / w, area.height() / h);
    // A canvas made to the source's size may shrink the frame but must not enlarge it.
    if (!shortSide)
        k = std::min(k, 1.0);
    const QSizeF fitted(w * k, h * k);
    const QPointF origin(std::round(area.center().x() - fitted.width() / 2),
                         std::round(area.center().y() - fitted.height() / 2));
    return CanvasLayout{canvas, QRectF(origin, fitted)};
}

QSizeF CanvasLayout::size(double aspect, double shortSide)
{
    // For 1080 this is 1920, so an aspect of 2 gives 1920 × 960: the short side gives way.
    const double longest = 16 * shortSide / 9;
    QSizeF s;
    if (aspect >= 1) {
        s = aspect * shortSide > longest ? QSizeF(longest, longest / aspect) : QSizeF(aspect * shortSide, shortSide);
    } else {
        s = shortSide / aspect > longest ? QSizeF(aspect * longest, longest) : QSizeF(shortSide, shortSide / aspect);
    }
    return QSizeF(evenRounded(s.width()), evenRounded(s.height()));
}

QSizeF CanvasLayout::originalSize(QSizeF source, double aspect, std::optional<double> padding)
{
    QSizeF base = source;
    if (padding) {
        const QSizeF reference =
            aspect >= 1 ? QSizeF(referenceSide * aspect, referenceSide) : QSizeF(referenceSide, referenceSide / aspect);
        const double margin = 2 * referenceSide * *padding;
        // The scale at which the source fits the padded reference; dividing by it brings the
        // source back to 1:1. The floor keeps the divisor positive when the margin uses up the
        // reference.
        const double fit = std::max(0.0001, std::min((reference.width() - margin) / source.width(),
                                                     (reference.height() - margin) / source.height()));
        base = reference / fit;
    }
    const double longSide = std::max(base.width(), base.height());
    const double shortSide = std::min(base.width(), base.height());
    // One factor for both sides keeps the aspect: 10000 × 5000 takes 0.8192, the smaller of the
    // two limits.
    const double f = std::min({1.0, largestLongSide / longSide, largestShortSide / shortSide});
    return QSizeF(evenUp(f * base.width()), evenUp(f * base.height()));
}

bool CanvasLayout::usesHEVC() const
{
    return std::max(canvas.width(), canvas.height()) > 4096 || std::min(canvas.width(), canvas.height()) > 2304;
}
