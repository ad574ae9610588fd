#pragma once

#include "Recognition/TextRecognitionPiece.h"

#include <QImage>
#include <QSize>

// Readings of Latin text: which pieces the English-only second reading may correct, which words
// of one script's reading the other's may correct, and how their boxes are matched.
namespace TextRecognition {

struct Reading;

// The engine's confidences run from 0 to this.
constexpr double kSurest = 100;

// At least one letter, no letter above U+024F and no CJK scalar.
bool isLatinOnly(const QString &text);

// A letter of the Latin alphabets (U+024F and below).
bool isLatinLetter(QChar c);

// Whether the glyph of `c` reaches below the baseline in the common Latin faces.
bool descendsBelowTheBaseline(QChar c);

// At least one ideograph (punctuation and full-width forms alone do not count).
bool hasCJK(const QString &text);

// Whether a line read without Chinese characters may be Chinese after all, read as Latin-looking
// noise ("RRR" for a short label): the reading is unsure (confidence 0 to 100), or it has too few
// characters for the line's width in a page of `page` pixels (Chinese glyphs are about as wide as
// high, Latin letters about half that).
bool looksChinese(const Piece &piece, double confidence, QSize page);

// How many words of `text` are key combinations as menus show them ("Ctrl+Shift+S", "Alt+F4"):
// modifier names joined by "+" to a key.
int keyCombinations(const QString &text);

// `text` with the words that read as key combinations but for misread letters ("Ctri+O", "Ctrl十X",
// "AlttF4", "Ctr1+y", "Fll") written as menus show them ("Ctrl+O", "Ctrl+X", "Alt+F4", "Ctrl+Y",
// "F11"). Other words stay as they are.
QString mendedKeyCombinations(const QString &text);

// `text` (read with `words` on `line` of the page `grey`) where a word read as a lone bar "|" is a
// capital I: its ink ends on the baseline of the words beside it, where a bar's reaches below it in
// the fonts of a screen.
QString barsAsCapitalI(const QString &text, const Words &words, const QImage &grey, const QRectF &line);

// `text` (read with `words` on `line` of the page `grey`) where a capital L read beside small letters
// ("Limit", "index_Limit", "totaL") is a small l: the stem of a small l in the fonts code is set in
// has a flag at its top to the left, where a capital L's has none.
QString ellsByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line);

// `text` (read with `words` on `line` of the page `grey`) where a space read between two parts of a
// name ("items cache") is an underscore: a bar of ink under the gap between their words, below
// their baseline, and nothing else in it. An underline runs on under the words and is none.
QString underscoresByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line);

// `text` (read with `words` on `line` of the page `grey`) where an "f" or "t" inside a name of a
// line with a ")" that closes nothing ("retry_namefcount)") is the "(" it was read for: a narrow
// mark of ink there that rises above the letters and reaches below their baseline, as only a
// bracket does.
QString openingBracketsByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line);

// `text` (read with `words` on `line` of the page `grey`) with the colon that ends a line of code
// ("def f(x):", "if a > 3:") where the engine dropped it: two small dots of ink one above the
// other after its last word, and nothing else there.
QString endingColonByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line);

// The places in `text` (read with `words` on `line` of the page `grey`) where a file's type follows
// the ideographs of its name without the dot between ("课程表xlsx") that the ink shows: a small
// dot low between the name's last word and the type's.
QList<qsizetype> fileTypeDotsByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line);


// `text` with the marks of code put back that the ink shows, as openingBracketsByInk and
// endingColonByInk do.
QString codeMarksByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line);

// `text` (read with `words` on `line` of the page `grey`) with the letter O where a key combination
// ends in the figure 0 ("Ctrl+0") and the ink of that key is about as wide as high, as a zero never is.
QString keyLettersByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line);

// Line `i` of `reading` (its box `line` on the page `grey`) with the letters and marks mended that
// the models take for others the ink tells apart: a small l for a capital L, an underscore for a
// space, a capital I for a bar, the letter O for a key read as 0, the marks of code (see
// codeMarksByInk) and the dots before file types.
void mendByInk(Reading &reading, qsizetype i, const QImage &grey, const QRectF &line);

// The English model's confidence in a word of Latin text beside ideographs that it is fairly sure
// of: a word the Chinese model alone misreads more often than the English one.
constexpr double kSureLatinWord = 60;

// Line `i` of `reading`, read in Chinese alone, with the Latin words the English model read surely
// in line `j` of `english` in the place of what lies under them.
void withSureEnglishWords(Reading &reading, qsizetype i, const Reading &english, qsizetype j);

// Intersection over union of two boxes; 0 when they do not overlap.
double overlapRatio(const QRectF &a, const QRectF &b);

// `first` with the text of each Latin-only piece replaced by the Latin-only piece of `second` that
// overlaps it most (intersection over union, the first of equal ones), when that reaches 0.6.
// Boxes, count and order stay those of `first`. `replaceable` may widen which texts of `first` may
// take a reading of `second`.
Pieces replacingLatin(const Pieces &first, const Pieces &second, bool (*replaceable)(const QString &) = isLatinOnly);

// Each character of `word` (a word of `text`) in its share of the word's box, an ideograph twice as
// wide as another mark: its place in `text` and its box. Empty for a word that does not fit `text`.
struct PlacedCharacter {
    qsizetype at = 0;
    QRectF box;
};
QList<PlacedCharacter> placedCharacters(const QString &text, const Word &word);

// `text` (read with `words`) where each word without an ideograph is replaced by the word without
// one of `other` (read with `otherWords`) that overlaps it most, when that reaches 0.6 and the
// engine was surer of it by a clear margin: both scripts' models read the marks, digits and
// Latin words between Chinese text, and the unsure one is often wrong ("+" for a faint "#").
QString takingSurerWords(const QString &text, const Words &words, const QString &other, const Words &otherWords);

// `text` (read with `words`) where an ideograph of a word of ideographs alone is the one of such a
// word of `other` (read with `otherWords`) in its place, when both scripts write both characters
// alike, the ideographs about them are the same, and the engine was surer of the other's by the
// margin: a model misreads at times a glyph that the other reads surely (究 for 窗). One character
// for one, so that the words keep their places. For a Traditional reading from a Simplified one:
// the Traditional model is the more often sure of a wrong one of these characters, and Simplified
// readings that took them from it came out worse as often as better.
QString takingSurerIdeographs(const QString &text, const Words &words, const QString &other, const Words &otherWords);

// Whether takingSurerWords can replace no word of `text`, whatever the other reading: each of its
// words without an ideograph is too sure for another to be surer of it by the margin.
bool noWordCanBeBettered(const QString &text, const Words &words);

} // namespace TextRecognition
