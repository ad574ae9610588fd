#pragma once

#include "Recognition/TextRecognitionEngine.h"

#include <QImage>
#include <QRectF>
#include <QString>

namespace TextRecognition {

// `text` (read with `words` on `line` of the page `grey`) with the multiplication sign between
// two figures where the engine read it as a letter x ("2560x1600" for 2560×1600): the sign stands
// clear of the baseline that the figures and a letter x sit on.
QString timesSignsByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line);

} // namespace TextRecognition
