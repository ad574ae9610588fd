#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Marks live in points of the annotated image with the origin at its bottom-left corner and y
// growing upwards, so the formulas and examples of the mark geometry hold as they are written.
// Qt paints top-left, y down. The two spaces have their own types, and MarkSpace is the one place
// where a value crosses from one to the other.

struct MarkPoint {
    double x = 0;
    double y = 0;
    bool operator==(const MarkPoint &) const = default;
};

// Origin is the bottom-left corner; the top edge is maxY().
struct MarkRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    // The same area with a positive width and height.
    MarkRect standardized() const;
    bool operator==(const MarkRect &) const = default;
};

// Converts between mark space and Qt's painting space of a drawing `height` points tall.
class MarkSpace {
public:
    explicit MarkSpace(double height) : m_height(height) {}
    explicit MarkSpace(QSizeF size) : m_height(size.height()) {}

    QPointF toQt(MarkPoint p) const { return {p.x, m_height - p.y}; }
    MarkPoint toMark(QPointF p) const { return {p.x(), m_height - p.y()}; }
    // A y-down rectangle, standardised.
    QRectF toQt(const MarkRect &r) const;
    MarkRect toMark(const QRectF &r) const;
    double toQtY(double y) const { return m_height - y; }

private:
    double m_height;
};
