#include "Recognition/TextRecognitionLatin.h"

#include "Recognition/TextRecognitionCharacters.h"

#include <algorithm>

namespace TextRecognition {
namespace {

constexpr char32_t lastLatinLetter = 0x024F;
constexpr double minimumOverlapRatio = 0.6;

double area(const QRectF &r) { return r.width() * r.height(); }

// Real English lines score above this; Latin noise for Chinese glyphs mostly below.
constexpr double sureOfLatin = 65;

} // namespace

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
            if (!piece.box.intersects(c.box))
                continue;
            double overlap = area(piece.box.intersected(c.box));
            double unionArea = area(piece.box) + area(c.box) - overlap;
            double ratio = unionArea > 0 ? overlap / unionArea : 0;
            if ((!chosen && ratio > 0) || (chosen && ratio > chosenRatio)) {
                chosen = &c;
                chosenRatio = ratio;
            }
        }
        if (chosen && chosenRatio >= minimumOverlapRatio)
            piece.text = chosen->text;
    }
    return out;
}

} // namespace TextRecognition
