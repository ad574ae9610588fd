#pragma once

#include <optional>
#include <QImage>
#include <QList>
#include <QRect>
#include <utility>

// The line boxes of layout analysis fitted to the ink around them: split where a wide gap shows they
// are separate pieces, grown over the ink they cut through, and the text-like ink no box covers.
namespace TextRecognition {

// `line` cut where a run of empty columns is at least `gapFactor` times its height wide, each part
// trimmed to its ink. Ink is what differs from the line's edge level by more than a third of the
// line's contrast. A line without ink comes back whole.
QList<QRect> splitAtGaps(const QImage &grey, const QRect &line, double gapFactor);

// `lines` with each parted at a gap of at least `gapFactor` times its height where what follows
// the gap starts at the left edge of at least two other lines above or below it: a table's
// columns, closer than the gap that parts pieces anywhere else, read as one line otherwise.
QList<QRect> splitAtColumns(const QImage &grey, const QList<QRect> &lines, double gapFactor);

// `line` (a box layout analysis found, which may hold only part of its line's ink) grown over the
// ink next to it: up and down over rows with ink, and sideways along its rows up to a gap of
// `gapFactor` times its height or a column inked from above it to below it (a bubble's edge).
// Grown over two rows of text, it keeps the one it lies on most.
QRect grownToInk(const QImage &grey, const QRect &line, double gapFactor);

// The rows of text in `box`: runs of rows with ink parted by empty rows, each at least half as high
// as the highest (a glyph's own gaps are narrower); `box` itself for one row.
QList<QRect> rowsOfText(const QImage &grey, const QRect &box);

// The rows of ink inside `ground` (a button or bubble), away from its rounded corners: one box
// per run of rows with ink, as wide as the ink on them.
QList<QRect> inkBands(const QImage &grey, const QRect &ground);

// `line` without a solid square about its height at either end (a checkbox or a filled icon beside
// its label), when more ink follows it.
QRect withoutMarks(const QImage &grey, const QRect &line);

// `lines` and, after them, the ink on their rows that none of them covers, where it is text-like:
// as high as the line whose row it is on, two glyphs wide or more, about as dense as the page's
// lines and closed at neither top nor bottom (layout analysis finds a menu item's shortcut and
// passes over its label on the same row). Icons, checkboxes, switches, rules and frame edges are
// left out. One box per piece, parted at gaps of `gapFactor` times its height, grown to its ink;
// a piece of glyphs far lower than the page's lines (the dense middle of a bold label, found
// alone) gives way to the line found around it. The rows of `moreRows` are searched too, as a line
// of theirs would be.
QList<QRect> withUncoveredLines(const QImage &grey, const QList<QRect> &lines, double gapFactor,
                                const QList<QRect> &moreRows = {});

// `lines` without the boxes layout analysis makes around a panel or card (its outline taken for a
// glyph): boxes over three times the usual line's height that hold two or more lines of about the
// usual height, and whose ink does not part into rows of about that height (an outline or a frame's
// edge runs through them). Read as one line, such a box comes back empty and takes the lines in it
// along. A box that parts into such rows where ground runs across (a block of code at 11 px) stays,
// to be read row by row.
QList<QRect> withoutPanels(const QImage &grey, const QList<QRect> &lines);

// `lines` without the icons set before labels: a square of ink about the usual line's height at the
// start of a line (or found as a line of its own, with a line to its right on its rows), parted from
// its label by more than a space. Three or more one under another, at one left edge with their
// labels at another about a line's height away, and few other lines starting at their edge (a
// settings page, a side bar); or one alone in the margin of a list whose other items start where
// its label does (a menu). A line that is the icon alone is dropped; others are cut to their
// label. Read with its label, an outline icon reads as a glyph ("8", "®", "日") at its start.
QList<QRect> withoutIconsBeforeLabels(const QImage &grey, const QList<QRect> &lines);

// A line `found` by layout analysis and `grown` over its ink (grownToInk), kept off a mark that
// growing took in before it when that mark's ink runs on across the edge of the rows the line's own
// columns ink (an icon set beside a title and the description under it): the line's box, and the
// mark's when one was cut off, to be read or dropped as the other marks are. Taken in, such a mark
// makes the line reach into the other row, and the two rows merge.
std::pair<QRect, std::optional<QRect>> offMarkAcrossRows(const QImage &grey, const QRect &found, const QRect &grown);

} // namespace TextRecognition
