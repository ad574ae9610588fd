#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>

namespace TextRecognition {

// What counts as ink in a part of the grey page: differing from its ground's level by more than a
// third of the part's contrast. Points outside `bounds` hold none. `grey` is the page's grey levels
// (Format_Grayscale8) and outlives the ink.
class Ink {
public:
    // The ink of a line `box` against the level along the edge of `ground` (`box`, or a ring around
    // it when the box may cut through its glyphs), anywhere on the page. Rows near the top and
    // bottom are left out of the search for the contrast, since where the box is a button or
    // bubble around its text its rounded corners are there, and faint differences never count.
    Ink(const QImage &grey, const QRect &box, const QRect &ground);

    // The ink of `area` alone, against the level of its own edge; an area of too little contrast
    // holds none.
    static Ink of(const QImage &grey, const QRect &area);

    bool at(int x, int y) const
    {
        return m_bounds.contains(x, y) && std::abs(m_grey->constScanLine(y)[x] - m_edge) > m_threshold;
    }
    // Whether any of the rows `top` to `bottom` holds ink in the columns `left` to `right`.
    bool within(int left, int right, int top, int bottom) const;
    bool inRow(int y, int left, int right) const { return within(left, right, y, y); }
    // How many of the rows `top` to `bottom` of column `x` hold ink.
    int inColumn(int x, int top, int bottom) const;
    bool any() const { return m_threshold < 255; }
    // The ground's level.
    int edge() const { return m_edge; }
    const QRect &bounds() const { return m_bounds; }

private:
    Ink(const QImage &grey, QRect bounds, int edge, int threshold);

    const QImage *m_grey;
    QRect m_bounds;
    int m_edge;
    int m_threshold;
};

// A box of the page, given in parts of its width and height, in pixels.
QRect pixelsOf(const QRectF &r, const QImage &grey);

// The connected parts of ink in `ink`'s area (touching at corners too), each as its bounding box.
QList<QRect> inkParts(const Ink &ink);

// The middle of `values` (the upper of the two middle ones of an even count); not empty.
int median(QList<int> values);

} // namespace TextRecognition
