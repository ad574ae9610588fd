#include "Recognition/TextRecognitionLatin.h"

#include "Recognition/TextRecognitionCharacters.h"

namespace TextRecognition {
namespace {

constexpr char32_t lastLatinLetter = 0x024F;
constexpr double minimumOverlapRatio = 0.6;

double area(const QRectF &r) { return r.width() * r.height(); }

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
