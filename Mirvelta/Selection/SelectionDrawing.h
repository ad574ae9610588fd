#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// The one look of every selection in the app: dimmed surroundings with a cut-out, the mint outline
// with corner brackets, and the size badge under the selection. Coordinates are Qt's (y down).
namespace SelectionDrawing {

QColor dimming(); // black at 0.38
QColor clickCatching(); // black at 1/255: looks clear, still belongs to the window

// Grown outwards to whole device pixels at `scale` (at least 1); edges already on the grid, up to
// rounding noise, stay where they are.
QRectF snapped(const QRectF &rect, double scale);

// Dims `bounds` outside `hole` (a null or empty hole dims everything).
void cutout(QPainter &p, const QRectF &hole, const QRectF &bounds, bool catchesClicks = true);

// The outline 0.5 inside `rect`, with corner brackets of a third of the shorter side, at most 12.
void outline(QPainter &p, const QRectF &rect, double lineWidth = 1);
// Arm length of the corner brackets for `rect`; 0 when it has none.
double bracketLength(const QRectF &rect);

QFont badgeFont();
// The badge's rectangle: wanted with its top-left at `anchor`, kept 6 points inside `bounds`.
QRectF badgeRect(const QString &text, QPointF anchor, const QRectF &bounds);
void badge(QPainter &p, const QString &text, QPointF anchor, const QRectF &bounds);
// Where a selection's badge wants to sit: at its left edge, 5 points below its bottom edge.
inline QPointF badgeAnchor(const QRectF &selection) { return {selection.left(), selection.bottom() + 5}; }

} // namespace SelectionDrawing
