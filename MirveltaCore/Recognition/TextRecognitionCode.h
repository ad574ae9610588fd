#pragma once

#include "Recognition/TextRecognitionPiece.h"

#include <QString>

// What the Chinese models get wrong in Latin text, above all in code (identifiers, calls, quoted
// strings): they write its marks in full-width forms, read a bracket or quote mark as a like one,
// and guess the case of letters whose shapes differ only in size.
namespace TextRecognition {

// No ideograph, and Latin-only (see isLatinOnly) once its CJK marks and full-width forms are left
// out: a Latin line as the Chinese model writes it ("get(\"a\"，5)》"), which the English reading
// may correct as it corrects a Latin-only one. A line that ends a Chinese sentence ("David。") is
// none.
bool readsAsLatin(const QString &text);

// `text` with the marks of a line set in pairs again where one was misread as a like mark: a
// bracket closed by another kind ("f(x}", "get{\"a\")", "(\"a\"》") takes the round form, and a
// quoted run of ideographs missing one of its straight quotes ("f(a,关闭\")") or opened by a curly
// one ("“关闭\"") gets it back in the straight form, and one whose quote marks hug it takes
// straight ones for a like mark ("'", "「") beside a straight one, or for a "4" on both sides.
// Noise read about such a run's quote marks goes ("\"「导出\")", "\"关闭窗口！)"), and curly quotes
// about it among a call's arguments become straight.
QString pairedMarks(const QString &text);

// `text` with the case of each of its Latin words, and the "l"s the Chinese model read as "t" and
// the letters it read twice over, taken from `english` (the English model's reading of the same
// line) where that holds the same word but for those in the same order; letters whose cases differ
// only in size ("c", "s", "x") keep their case. A comma read between two such words ("cache,get")
// takes the dot that `english` holds there alone.
QString lettersAsIn(const QString &text, const QString &english);

// `text` with the "#" that opens a comment in code taken from `english` (the English model's
// reading of the same line) where the Chinese model read the mark before a comment in Chinese as
// a character or two of its own ("大 如果缓存过期" for "# 如果缓存过期", "人# 超时时间").
QString commentMarkAsIn(const QString &text, const QString &english);

// Where a word of code quotes a text, as code quotes an interface label ("\"编辑\")"): from after its
// opening quote mark (behind any opening brackets) up to its last quote mark, or its end. Empty
// (both -1) when the word opens with no quote mark.
struct QuotedSpan {
    qsizetype from = -1, to = -1;
    bool isEmpty() const { return to <= from; }
};
QuotedSpan quotedIn(const QString &word);

// Whether what `word` quotes holds a mark or symbol that no identifier or word of text holds
// ("S9t]", "@5#", "##&"): noise the models read for a quoted label of ideographs.
bool quotesMarks(const QString &word);

// A quoted word read again: the word with the ideographs it quotes, those ideographs, and the least
// sure of their words' confidences.
struct QuotedIdeographs {
    QString word, ideographs;
    double confidence = -1;
    // The share of the word's width its ideographs take, each twice as wide as another mark.
    double share() const;
};

// `word` (read in its line with the box `box`) with what it quotes replaced by the ideographs that
// `chinese`, a reading of its line in Chinese alone with `words`, holds within the box. Empty when
// the reading holds none there.
QuotedIdeographs withQuotedIdeographs(const QString &word, const QRectF &box, const QString &chinese,
                                      const Words &words);

} // namespace TextRecognition
