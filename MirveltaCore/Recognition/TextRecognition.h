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
// One request finds the image's text lines and reads each line on its own, shared out over the
// pool's threads: every line in English first; the lines that reading is not sure of (unless it is
// fairly sure of plain words), or that have too few letters for their width, in Chinese with
// English (in Chinese alone where the English reading holds nothing like Latin text), the first of
// them in Simplified and, once the lines among them that hold Chinese, read in Traditional too,
// have decided the page's vote, the others in the script it came to; a line that came out as Latin
// noise although it may be Chinese, again in Chinese alone; short words that came out as Latin
// noise again each alone in Chinese; and the Chinese lines whose other reading may still be taken,
// or that tell the scripts apart while the vote is open, in the other script too. The page's script
// is voted by its Chinese lines read in both: the shape of the ink where the two readings differ in
// the form of a character (see looksTraditional) counts most, the models' confidences less, and a
// line with strong evidence of its own keeps its script; the marks and Latin words between Chinese
// text take whichever script's reading of them was clearly surer (see takingSurerWords). Latin-only
// lines take the English reading's text (see replacingLatin).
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

// Quitting: every running and later request stops at its next check and ends without a result.
// Unlike cancelling a future from another thread, it never races a request that is finishing.
void stopAll();

} // namespace TextRecognition
