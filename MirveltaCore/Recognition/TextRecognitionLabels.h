#pragma once

#include "Recognition/TextRecognitionEngine.h"
#include "Recognition/TextRecognitionScript.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

class QThreadPool;

// Short Chinese labels and names that a reading took for Latin noise, read again in Chinese.
namespace TextRecognition {

bool fillsWithIdeographs(const QRectF &box, const QString &text, QSize page);
bool inkFillsWithIdeographs(const QImage &grey, const QRectF &box, QString text);
bool holdsNoLatin(const QString &text, const Words &words);

// Whether the English reading of a line holds a word it was fairly sure of (kSureLatinWord) with
// figures, a file's type or the marks of code, key combinations or dates, or a word of figures
// joined by marks however sure; the Chinese model with English reads those better than the
// Chinese model alone.
bool holdsFiguresOrCode(const QString &text, const Words &words);

// `pieces` (on a page of `page` pixels) without those read as an ideograph or two from a speck of
// ink far lower than the page's usual line: the rounded corner of a bubble or the rim of an avatar,
// cut off when their lines were found. No glyph of the page's text is that small.
Pieces withoutSpecksReadAsIdeographs(const Pieces &pieces, QSize page);

void rereadingQuotedLabels(Engine &engine, const QImage &image, Reading &reading, const QList<qsizetype> &lines,
                           Languages languages, bool inBackground, QThreadPool &pool, const CancelCheck &cancelled);
void readingQuotedLabels(Engine &engine, const QImage &image, const Reading &first, Pieces &pieces,
                         const QList<qsizetype> &inBoth, ChineseScript script, bool inBackground, QThreadPool &pool,
                         const CancelCheck &cancelled);
void rereadingNoiseWords(Engine &engine, const QImage &image, Reading &reading, const QList<qsizetype> &lines,
                         Languages languages, bool inBackground, QThreadPool &pool, const CancelCheck &cancelled);

} // namespace TextRecognition
