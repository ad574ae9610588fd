/*
 * Converts recording areas between points and pixels and works out the result of typed sizes,
 * arrow steps and drags. Typed sizes are handled in pixels by resized(), which ends in
 * committed(); drags are handled in points by dragged() and snapped to pixels at the end. Both
 * round their sizes with even(). The functions keep no state, so each result depends only on the
 * arguments.
 */
#include "Recording/RecordingArea.h"

#include "Commands/CommandLineArguments.h"

#include <algorithm>
#include <cmath>

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028)
           || c == QChar(0x2029);
}

// isSpace() is also true for line breaks, so they have to be taken out here.
bool isBlank(QChar c) { return c.isSpace() && !isLineBreak(c); }

// Whole pixels of the screen, halves away from zero.
double onGrid(double v, double origin, double scale) { return origin + std::round((v - origin) * scale) / scale; }

} // namespace

namespace RecordingArea {

int even(double v)
{
    if (!std::isfinite(v))
        return 2;
    // Checked before the cast, since converting a double beyond the range of int is undefined.
    if (v > largestSide)
        return largestSide;
    // Odd sizes go up to the next even one: 101 halves to 50.5, rounds to 51 and gives 102.
    return std::max(2, 2 * int(std::round(std::max(v, 2.0) / 2)));
}

QSize screenPixels(QSizeF screenSize, double scale)
{
    return QSize(int(std::round(screenSize.width() * scale)), int(std::round(screenSize.height() * scale)));
}

int minimumSide(double scale) { return even(minimumPoints * scale); }

QSize recordedSize(QSizeF points, double scale)
{
    return QSize(even(points.width() * scale), even(points.height() * scale));
}

Pixels pixels(QRectF region, QRectF screenFrame, double scale)
{
    const QSize size = recordedSize(region.size(), scale);
    // Only the size is made even; the position may be any whole pixel. With the screen at 1920, a
    // region at 2000 and scale 1.5, x is 120.
    return Pixels{int(std::round((region.left() - screenFrame.left()) * scale)),
                  int(std::round((region.top() - screenFrame.top()) * scale)), size.width(), size.height()};
}

QRectF region(const Pixels &area, QRectF screenFrame, double scale)
{
    return QRectF(screenFrame.left() + area.x / scale, screenFrame.top() + area.y / scale, area.width / scale,
                  area.height / scale);
}

Pixels committed(Pixels area, QSize screen)
{
    // The outer max wins, so an area wider than the screen starts at 0 instead of at a negative x.
    // An area 800 wide at 300 on a 1000-pixel screen moves to 200.
    area.x = std::max(0, std::min(area.x, screen.width() - area.width));
    area.y = std::max(0, std::min(area.y, screen.height() - area.height));
    return area;
}

Pixels resized(const Pixels &area, double w, double h, bool widthLeads, bool keepCenter, std::optional<double> ratio,
               QSize screen, int minimumSide)
{
    const double sw = screen.width();
    const double sh = screen.height();
    const double m = minimumSide;
    // Includes the minimum so that the clamp bounds stay in order on a screen smaller than it.
    const double largest = std::max({sw, sh, m});
    w = std::clamp(w, m, largest);
    h = std::clamp(h, m, largest);
    if (ratio && *ratio > 0) {
        if (widthLeads)
            h = w / *ratio;
        else
            w = *ratio * h;
        if (w > 0 && h > 0) {
            // Both sides shrink by one factor, which keeps the ratio. On a 1920 × 1080 screen at
            // ratio 2, a height of 1080 asks for a width of 2160 and ends as 1920 × 960.
            const double fit = std::min({1.0, sw / w, sh / h});
            w *= fit;
            h *= fit;
            // Measured after the shrink, so a side that became too short is brought back up to the
            // minimum.
            const double grow = std::max({1.0, m / w, m / h});
            w *= grow;
            h *= grow;
        }
    }
    // The cap is the largest even size on the screen: 1364 on one 1365 wide. It comes last, so the
    // screen wins over both the minimum and the ratio.
    const int width = std::min(even(std::max(w, m)), screen.width() - screen.width() % 2);
    const int height = std::min(even(std::max(h, m)), screen.height() - screen.height() % 2);
    if (!keepCenter)
        return committed({area.x, area.y, width, height}, screen);
    return committed({area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height}, screen);
}

std::optional<int64_t> parseField(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return decimalInteger(text.mid(from, to - from));
}

int64_t stepped(std::optional<int64_t> typed, int64_t current, bool up, bool shift)
{
    // Clamping first keeps the step from overflowing on a huge typed number. The result is not
    // clamped: 0 stepped down with Shift gives -20.
    const int64_t base = std::clamp<int64_t>(typed.value_or(current), 0, largestSide);
    const int64_t step = shift ? 20 : 2;
    return up ? base + step : base - step;
}

QRectF dragged(QRectF r0, QPointF delta, int edges, QRectF s, double scale, std::optional<double> ratio)
{
    QRectF r;
    if (edges == 0) {
        r = r0.translated(delta);
    } else {
        const double m = minimumPoints;
        double minX = r0.left(), maxX = r0.right(), minY = r0.top(), maxY = r0.bottom();
        // The opposite edge stays put and the dragged one stops 64 points short of it. With edges
        // at 100 and 300, dragging left by +250 stops at 236.
        if (edges & left)
            minX = std::max(s.left(), std::min(r0.left() + delta.x(), maxX - m));
        if (edges & right)
            maxX = std::min(s.right(), std::max(minX + m, r0.right() + delta.x()));
        if (edges & bottom)
            maxY = std::min(s.bottom(), std::max(minY + m, r0.bottom() + delta.y()));
        if (edges & top)
            minY = std::max(s.top(), std::min(r0.top() + delta.y(), maxY - m));
        double w = maxX - minX;
        double h = maxY - minY;
        if (!ratio || !(*ratio > 0)) {
            r = QRectF(minX, minY, w, h);
        } else {
            const bool horizontal = edges & (left | right);
            const bool vertical = edges & (top | bottom);
            bool widthLeads = horizontal;
            // On a corner, the side with the larger relative change leads. From 400 × 200, a
            // change of 40 by 30 is 10% against 15%, so the height leads.
            if (horizontal && vertical)
                widthLeads = std::abs(w - r0.width()) / std::max(r0.width(), 1.0)
                             >= std::abs(h - r0.height()) / std::max(r0.height(), 1.0);
            if (widthLeads)
                h = w / *ratio;
            else
                w = h * *ratio;
            const double fit = std::min({1.0, s.width() / w, s.height() / h});
            const double grow = std::max({1.0, m / (w * fit), m / (h * fit)});
            w *= fit * grow;
            h *= fit * grow;
            // The edge opposite the dragged one is the anchor; along an axis that is not dragged,
            // the area grows around its old centre.
            const double x = (edges & left) ? maxX - w : (edges & right) ? minX : r0.center().x() - w / 2;
            const double y = (edges & bottom) ? minY : (edges & top) ? maxY - h : r0.center().y() - h / 2;
            r = QRectF(x, y, w, h);
        }
        // Whole even pixels; the dragged edge gives way so the opposite one stays.
        const double right0 = r.right();
        // Both far edges are saved first because setWidth() and setHeight() move them.
        const double bottom0 = r.bottom();
        // At scale 1.5, 100.5 points are 150.75 pixels, which become 150 and so 100 points.
        r.setWidth(std::min(s.width(), even(r.width() * scale) / scale));
        r.setHeight(std::min(s.height(), even(r.height() * scale) / scale));
        if (edges & left)
            r.moveLeft(right0 - r.width());
        if (edges & top)
            r.moveTop(bottom0 - r.height());
    }
    // Also keeps a plain move, which skipped all limits above, on the screen.
    r.moveLeft(std::max(s.left(), std::min(r.left(), s.right() - r.width())));
    r.moveTop(std::max(s.top(), std::min(r.top(), s.bottom() - r.height())));
    r.moveTopLeft(QPointF(onGrid(r.left(), s.left(), scale), onGrid(r.top(), s.top(), scale)));
    return r;
}

} // namespace RecordingArea
