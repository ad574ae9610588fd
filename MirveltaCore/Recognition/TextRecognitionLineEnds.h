#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

namespace TextRecognition {

// `text`, the reading of `line` on the page `grey`, with the closing quote and bracket put back
// that the ink shows after a quoted label of ideographs the line ends in, where a bracket is left
// open: the Traditional model reads `")` at the end of `f(a, "查找")` as 號 or 全 at times, or
// drops the bracket.
QString closingOfALabelByInk(const QString &text, const QImage &grey, const QRectF &line);

// `text`, the reading of `line` on the page `grey`, with the comma or full stop it ends in taken out
// where the ink ends in a glyph, a full stop put in where a small part of ink lies low past the
// line's last glyph, and a Chinese sentence's last mark made a full stop where its ink is a ring:
// the models drop a sentence's last mark, read one after a date, and read a stop as another mark.
QString lineEndMarkByInk(const QString &text, const QImage &grey, const QRectF &line);

} // namespace TextRecognition
