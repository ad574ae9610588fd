#pragma once

#include "Recognition/TextLine.h"
#include "Recognition/TextLineGrouping.h"
#include "Recognition/TextRecognitionEngine.h"
#include "Recognition/TextRecognitionLatin.h"
#include "Recognition/TextRecognitionTesseract.h"

#include <QFuture>
#include <QImage>
#include <QImageIOHandler>
#include <QList>

class QThreadPool;

// Text recognition in Simplified Chinese, Traditional Chinese and English.
//
// One request reads the image twice side by side, Simplified+English and Traditional+English, and
// keeps the Traditional reading only when its confidence is clearly higher. In the foreground,
// when that found Latin-only text, the image is read once more in English alone and those pieces
// take the English reading's text (see replacingLatin).
//
// The work runs on a thread pool, never on the caller's thread; background work on a pool of its
// own at a lower scheduling priority. Cancelling the returned future stops the running pass
// through the engine's cancel callback, and a cancelled request never delivers a result. A
// request that cannot be made finishes with a RecognitionError, which result() and
// waitForFinished() rethrow (Qt marks such a future cancelled too); an image without text gives an
// empty result.
namespace TextRecognition {

// How the image is to be turned before it is read (the orientation of an image file); boxes are
// in the turned image.
using Orientation = QImageIOHandler::Transformations;

// The text as paragraphs separated by "\n", ready to copy.
QFuture<QString> recognize(const QImage &image, Orientation orientation = QImageIOHandler::TransformationNone,
                           bool inBackground = false, Engine &engine = TesseractEngine::shared());

// One line per recognised piece with its box in whole pixels, rows from top to bottom and pieces
// of a row from left to right; pieces that share a row are not joined.
QFuture<QList<TextLine>> positions(const QImage &image, Engine &engine = TesseractEngine::shared());

// The pieces as `positions` gives them: boxes scaled to `size`, rounded outwards, clipped to the
// image; pieces under one pixel wide or high are left out.
QList<TextLine> pixelLines(const Pieces &pieces, QSize size);

// The threads that requests run on.
QThreadPool &threadPool(bool inBackground);

} // namespace TextRecognition
