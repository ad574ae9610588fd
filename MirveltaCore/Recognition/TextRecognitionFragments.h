#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// Layout analysis finds a line of faint text (a comment in light grey) at times only as a fragment of
// one of its glyphs, a few pixels across, which growing over its ink cannot widen: the fragment is
// all ink, as a button's ground would be.
namespace TextRecognition {

// The median height of `lines` at least 6 high (lower ones are bits of glyphs); 0 for none.
int usualHeight(const QList<QRect> &lines);

// `lines` with each fragment (lower than 0.6 and narrower than the page's usual line height) replaced
// by the line of text around it, when there is one: a box of the usual height on the fragment grown
// to its ink, about as high as the usual line, at least two glyphs wide and clear of the other
// lines. A fragment whose box does not grow (a dense bold glyph takes it for a ground) stays.
QList<QRect> fragmentsGrownToLines(const QImage &grey, const QList<QRect> &lines, double gapFactor);

// `lines` (each trimmed to its ink) with each at least twice as high as the page's usual line that
// holds several rows of text (see rowsOfText) parted into them, and those as splitAtGaps parts
// them: layout analysis takes a block of small lines of one pitch (code at 11 px), or the whole
// page about them, for one line at times.
QList<QRect> partedIntoRows(const QImage &grey, const QList<QRect> &lines, double gapFactor);

// Bands across `grey`, at least `lowest` rows high and at most half of it, whose rows are nearly all
// of one level other than the page's (the level most of its rows are), on the same side of
// mid-grey: a title bar, a menu bar.
QList<QRect> barsOfAnotherLevel(const QImage &grey, int lowest);

// The rows of the lists among `lines` where no line was found: a list is three lines or more that
// start at one left edge, are as high as one another and stand at whole steps of one pitch (a
// menu's items, a list's entries). Its rows between them, and up to two before and after them,
// that meet no line of `lines`, each as high as the list's lines and as wide as the list. Layout
// analysis passes over a menu's first items at times, under its menu bar.
QList<QRect> missedListRows(const QList<QRect> &lines);

} // namespace TextRecognition
