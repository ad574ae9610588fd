#pragma once

#include <cstdint>
#include <optional>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

// The pixel rules of a recording area: sizes are whole even pixel counts of at least a minimum
// side, kept inside the screen and, with a ratio, at that ratio. Regions are global points
// (top-left origin); pixels count from the screen's top-left corner.
namespace RecordingArea {

constexpr double minimumPoints = 64;
constexpr int largestSide = 1000000;

// Edges being dragged; none moves the whole area. `top` is the edge with the smaller y.
enum Edge { left = 1, right = 2, bottom = 4, top = 8 };

struct Pixels {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Pixels &) const = default;
};

// 2 × round(v / 2), at least 2; 2 when not finite, 1,000,000 above that.
int even(double v);
QSize screenPixels(QSizeF screenSize, double scale);
int minimumSide(double scale);
// The size that will be recorded, and so the size to show.
QSize recordedSize(QSizeF points, double scale);

Pixels pixels(QRectF region, QRectF screenFrame, double scale);
QRectF region(const Pixels &area, QRectF screenFrame, double scale);

// Kept inside the screen.
Pixels committed(Pixels area, QSize screen);
// A requested size snapped to the rules, then committed; `keepCenter` keeps the area's centre.
Pixels resized(const Pixels &area, double width, double height, bool widthLeads, bool keepCenter,
               std::optional<double> ratio, QSize screen, int minimumSide);

// A typed field: surrounding blanks (not line breaks) trimmed, an optional sign and digits only.
std::optional<int64_t> parseField(const QString &text);
// The up and down arrows: from the typed value, or the current one when it does not parse, by 2
// (20 with Shift).
int64_t stepped(std::optional<int64_t> typed, int64_t current, bool up, bool shift);

// An area dragged by `delta` points from `start` with `edges` (a set of Edge); within `screen`, at
// least the minimum side, at `ratio` (width / height) when there is one, on the pixel grid.
QRectF dragged(QRectF start, QPointF delta, int edges, QRectF screen, double scale, std::optional<double> ratio);

} // namespace RecordingArea
