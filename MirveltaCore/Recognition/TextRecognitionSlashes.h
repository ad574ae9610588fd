#pragma once

#include "Recognition/TextRecognitionEngine.h"

#include <QImage>
#include <QRectF>
#include <QString>

namespace TextRecognition {

// `text` (read with `words` on `line` of the page `grey`) with a slash where the engine read the
// slash between the names of a path as a letter or figure ("Ihomeltoken/设计稿", "/homeyitems"):
// the ink there is one stroke that leans right from below the baseline to the top of the line.
QString slashesByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line);

} // namespace TextRecognition
