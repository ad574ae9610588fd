#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// Layout analysis finds a line of faint text (a comment in light grey) at times only as a fragment of
// one of its glyphs, a few pixels across, which growing over its ink cannot widen: the fragment is
// all ink, as a button's ground would be.
namespace TextRecognition {

// `lines` with each fragment (lower than 0.6 and narrower than the page's usual line height) replaced
// by the line of text around it, when there is one: a box of the usual height on the fragment grown
// to its ink, about as high as the usual line, at least two glyphs wide and clear of the other
// lines. A fragment whose box does not grow (a dense bold glyph takes it for a ground) stays.
QList<QRect> fragmentsGrownToLines(const QImage &grey, const QList<QRect> &lines, double gapFactor);

} // namespace TextRecognition
