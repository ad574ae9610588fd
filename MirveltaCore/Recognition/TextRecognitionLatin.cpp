#include "Recognition/TextRecognitionLatin.h"

#include "Recognition/TextRecognitionCharacters.h"

#include <algorithm>

namespace TextRecognition {
namespace {

constexpr char32_t lastLatinLetter = 0x024F;
constexpr double minimumOverlapRatio = 0.6;

// How much surer the other script's reading of a word must be to replace it.
constexpr double kSurerWord = 15;

// Real English lines score above this; Latin noise for Chinese glyphs mostly below.
constexpr double sureOfLatin = 65;

} // namespace

double overlapRatio(const QRectF &a, const QRectF &b)
{
    auto area = [](const QRectF &r) { return r.width() * r.height(); };
    if (!a.intersects(b))
        return 0;
    const double overlap = area(a.intersected(b));
    const double unionArea = area(a) + area(b) - overlap;
    return unionArea > 0 ? overlap / unionArea : 0;
}

bool isLatinOnly(const QString &text)
{
    bool sawLetter = false;
    for (char32_t s : text.toUcs4()) {
        if (isCJK(s))
            return false;
        if (isAlphabetic(s)) {
            if (s > lastLatinLetter)
                return false;
            sawLetter = true;
        }
    }
    return sawLetter;
}

bool hasCJK(const QString &text)
{
    const QList<uint> scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(),
                       [](uint s) { return isCJK(s) && !isCJKPunctuationOrFullWidth(s); });
}

bool looksChinese(const Piece &piece, double confidence, QSize page)
{
    if (hasCJK(piece.text))
        return false;
    if (confidence < sureOfLatin)
        return true;
    double expected = 0; // in line heights
    for (char32_t s : piece.text.toUcs4())
        expected += isWhitespace(s) ? 0.3 : 0.6;
    const double width = piece.box.width() * page.width(), height = piece.box.height() * page.height();
    return width > 1.35 * expected * height;
}

Pieces replacingLatin(const Pieces &first, const Pieces &second)
{
    Pieces candidates;
    for (const Piece &p : second) {
        if (isLatinOnly(p.text))
            candidates.append(p);
    }
    Pieces out = first;
    if (candidates.isEmpty())
        return out;
    for (Piece &piece : out) {
        if (!isLatinOnly(piece.text))
            continue;
        const Piece *chosen = nullptr;
        double chosenRatio = 0;
        for (const Piece &c : candidates) {
            const double ratio = overlapRatio(piece.box, c.box);
            if (ratio > chosenRatio) {
                chosen = &c;
                chosenRatio = ratio;
            }
        }
        if (chosen && chosenRatio >= minimumOverlapRatio)
            piece.text = chosen->text;
    }
    return out;
}

QString takingSurerWords(const QString &text, const Words &words, const QString &other, const Words &otherWords)
{
    QString out = text;
    // Right to left, so the starts of the words still to come stay valid.
    for (qsizetype w = words.size() - 1; w >= 0; --w) {
        const Word &word = words.at(w);
        if (word.start < 0 || word.length < 1 || word.start + word.length > text.size()
            || hasCJK(text.mid(word.start, word.length)))
            continue;
        const Word *chosen = nullptr;
        double chosenRatio = 0;
        for (const Word &o : otherWords) {
            const double ratio = overlapRatio(word.box, o.box);
            if (ratio > chosenRatio) {
                chosen = &o;
                chosenRatio = ratio;
            }
        }
        if (!chosen || chosenRatio < minimumOverlapRatio || chosen->confidence < word.confidence + kSurerWord
            || chosen->start < 0 || chosen->length < 1 || chosen->start + chosen->length > other.size())
            continue;
        const QString replacement = other.mid(chosen->start, chosen->length);
        if (!hasCJK(replacement))
            out.replace(word.start, word.length, replacement);
    }
    return out;
}

bool noWordCanBeBettered(const QString &text, const Words &words)
{
    constexpr double kSurest = 100; // the engine's confidences run from 0 to this
    return std::all_of(words.begin(), words.end(), [&](const Word &word) {
        return word.start < 0 || word.length < 1 || word.start + word.length > text.size()
               || hasCJK(text.mid(word.start, word.length)) || word.confidence + kSurerWord > kSurest;
    });
}

} // namespace TextRecognition
