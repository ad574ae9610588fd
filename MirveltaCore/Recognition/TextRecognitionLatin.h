#pragma once

#include "Recognition/TextRecognitionPiece.h"

#include <QSize>

// The English-only second reading: which pieces it may correct and how its pieces are matched to
// the first reading's.
namespace TextRecognition {

// At least one letter, no letter above U+024F and no CJK scalar.
bool isLatinOnly(const QString &text);

// At least one ideograph (punctuation and full-width forms alone do not count).
bool hasCJK(const QString &text);

// Whether a line read without Chinese characters may be Chinese after all, read as Latin-looking
// noise ("RRR" for a short label): the reading is unsure (confidence 0 to 100), or it has too few
// characters for the line's width in a page of `page` pixels (Chinese glyphs are about as wide as
// high, Latin letters about half that).
bool looksChinese(const Piece &piece, double confidence, QSize page);

// `first` with the text of each Latin-only piece replaced by the Latin-only piece of `second` that
// overlaps it most (intersection over union, the first of equal ones), when that reaches 0.6.
// Boxes, count and order stay those of `first`.
Pieces replacingLatin(const Pieces &first, const Pieces &second);

} // namespace TextRecognition
