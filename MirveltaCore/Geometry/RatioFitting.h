#pragma once

#include <cstdint>
#include <optional>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// A width-to-height ratio of two whole numbers of at least 1. Never reduced: 32:18 is not 16:9.
struct AspectRatio {
    int64_t width = 1;
    int64_t height = 1;

    AspectRatio(int64_t w, int64_t h) : width(w < 1 ? 1 : w), height(h < 1 ? 1 : h) {}
    double value() const { return double(width) / double(height); }
    bool operator==(const AspectRatio &) const = default;
};

// Ratio-keeping fitting: every rectangle produced is a whole multiple of the ratio, so callers
// work in pixels, not points.
namespace AspectFit {

// The largest multiple of the ratio inside `size`, or nothing below `minimumSteps` steps.
std::optional<QSizeF> size(QSizeF fitting, AspectRatio ratio, int64_t minimumSteps = 1);

// A fresh drag: the largest multiple with one corner at the rounded start, toward `toward`.
std::optional<QRectF> rect(QPointF from, QPointF toward, AspectRatio ratio, QRectF within);

// A handle drag: only the signs of `horizontal` and `vertical` count (which edge follows the pointer).
QRectF resize(QRectF rect, int horizontal, int vertical, QPointF to, AspectRatio ratio, QRectF within,
              double minimum = 8);

} // namespace AspectFit
