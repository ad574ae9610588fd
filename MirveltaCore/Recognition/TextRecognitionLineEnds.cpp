#include "Recognition/TextRecognitionLineEnds.h"

#include "Recognition/TextRecognitionCharacters.h"
#include "Recognition/TextRecognitionInk.h"
#include "Recognition/TextRecognitionLatin.h"
#include "Recognition/TextRecognitionScript.h"

#include <algorithm>
#include <cmath>
#include <QRegularExpression>

namespace TextRecognition {

QString closingOfALabelByInk(const QString &text, const QImage &grey, const QRectF &line)
{
    if (text.count('(') <= text.count(')'))
        return text;
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    // The label the line ends in: ideographs after a straight quote, with or without the closing one,
    // or with a last character the engine makes of the quote and bracket.
    const bool quoted = end > 0 && text.at(end - 1) == '"';
    qsizetype last = quoted ? end - 1 : end;
    static const QString misread = QStringLiteral("號号全人中");
    const bool misreadLast =
        !quoted && last > 0 && (misread.contains(text.at(last - 1)) || text.at(last - 1).isDigit());
    qsizetype first = misreadLast ? last - 1 : last;
    while (first > 0 && isIdeograph(text.at(first - 1).unicode()))
        --first;
    if (first == (misreadLast ? last - 1 : last) || first == 0 || text.at(first - 1) != '"')
        return text;
    if (!quoted && !misreadLast)
        return text;
    // The ink at the line's end: a bracket, a narrow mark as high as the line, with the ticks of
    // the quote just before it in the upper half.
    const QRect row = pixelsOf(line, grey);
    if (row.height() < 8)
        return text;
    const QRect area = row.adjusted(-1, -1, std::max(2, row.height() / 5), 1).intersected(grey.rect());
    const Ink ink = Ink::of(grey, area);
    if (!ink.any())
        return text;
    const QList<QRect> parts = inkParts(ink);
    const auto bracket = std::max_element(parts.begin(), parts.end(),
                                          [](const QRect &a, const QRect &b) { return a.right() < b.right(); });
    if (bracket == parts.end() || 10 * bracket->height() < 7 * row.height() || 3 * bracket->width() > bracket->height())
        return text;
    const bool ticks = std::any_of(parts.begin(), parts.end(), [&](const QRect &p) {
        return p.right() < bracket->left() && p.left() > bracket->left() - row.height()
               && 2 * (p.bottom() - row.top()) < row.height() && 5 * p.height() <= 2 * row.height();
    });
    if (!ticks)
        return text;
    return (quoted ? text.left(end) : text.left(last - 1) + '"') + ')' + text.mid(end);
}

QString lineEndMarkByInk(const QString &text, const QImage &grey, const QRectF &line)
{
    static const QString ends = QStringLiteral(",.，。");
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    if (end == 0)
        return text;
    const QString trimmed = text.left(end);
    const QRect box = pixelsOf(line, grey);
    if (box.height() < 6)
        return text;
    // The engine's box of a line can end before a full stop's few columns; a ring around it is
    // ground, which a tight box's edge, crossed by the glyphs, is not.
    const QRect row = box.adjusted(-2, -2, std::max(2, box.height() / 3), 2).intersected(grey.rect());
    const Ink ink = Ink::of(grey, row);
    if (!ink.any())
        return text;
    const QList<QRect> parts = inkParts(ink);
    if (parts.size() < 2)
        return text;
    int tallest = 0;
    for (const QRect &p : parts)
        tallest = std::max(tallest, p.height());
    QList<int> tops, bottoms;
    for (const QRect &p : parts)
        if (2 * p.height() >= tallest) {
            tops.append(p.top());
            bottoms.append(p.bottom());
        }
    const int top = median(tops), baseline = median(bottoms), body = baseline - top + 1;
    if (body < 5)
        return text;
    const double middle = 0.5 * (top + baseline);
    // The part of ink that ends the line, the lowest of those that end within a column or two: a
    // stop kerned under the letter before it ("r.") still ends the line.
    int right = parts.first().right();
    for (const QRect &p : parts)
        right = std::max(right, p.right());
    const QRect *lastPart = nullptr;
    for (const QRect &p : parts)
        if (p.right() >= right - 2 && (!lastPart || p.top() > lastPart->top()))
            lastPart = &p;
    // A glyph reaches above the middle of the line in its last columns, a mark joined to it not.
    // Fonts for Traditional script set their stops in the middle of the line, but small.
    const bool glyphLast = 5 * lastPart->height() > 3 * body && lastPart->top() < middle
                           && ink.within(lastPart->right() - 1, lastPart->right(), row.top(), int(std::floor(middle)));
    const QChar last = trimmed.back();
    // A sentence of Chinese that ends in a ring ends in a full stop, which the models read as a
    // comma, a dash or another mark at times. No other mark there is hollow, with ink on all four
    // sides of its middle (a row or column either way, as smoothing thins a small ring), and about
    // as wide as high.
    static const QString stopReadAs = QStringLiteral("，,.=-~>*©");
    if (!glyphLast && stopReadAs.contains(last) && hasCJK(trimmed)) {
        const QRect &mark = *lastPart;
        const int w = mark.width(), h = mark.height();
        const QPoint c = mark.center();
        auto inkTowards = [&](QPoint step) {
            const QPoint across(step.y(), step.x());
            for (QPoint p = c + step; mark.contains(p); p += step)
                for (int k = -1; k <= 1; ++k)
                    if (ink.at(p.x() + k * across.x(), p.y() + k * across.y()))
                        return true;
            return false;
        };
        if (2 * w <= body && 2 * h <= body && w >= 3 && h >= 3 && 4 * std::abs(w - h) <= std::max(w, h)
            && !ink.at(c.x(), c.y()) && inkTowards({1, 0}) && inkTowards({-1, 0}) && inkTowards({0, 1})
            && inkTowards({0, -1}))
            return trimmed.chopped(1) + QChar(u'。');
    }
    if (ends.contains(last))
        return glyphLast ? trimmed.chopped(1) : text;
    if (glyphLast || !last.isLetterOrNumber())
        return text;
    // A small part low beside the line's end: a full stop.
    const QRect &mark = *lastPart;
    const int w = mark.width(), h = mark.height();
    if (5 * w > 2 * body || 5 * h > 2 * body || mark.top() <= middle || w > 2 * h + 1 || h > 2 * w + 1
        || mark.bottom() > baseline + 1)
        return text;
    const bool ideograph = isIdeograph(last.isLowSurrogate() && trimmed.size() > 1
                                           ? QChar::surrogateToUcs4(trimmed.at(trimmed.size() - 2), last)
                                           : last.unicode());
    // A full-width stop stands alone in its columns, apart from the glyph before it (六's low dot
    // has its glyph above it).
    if (ideograph) {
        const bool alone = std::none_of(parts.begin(), parts.end(),
                                        [&](const QRect &p) { return p != mark && p.right() >= mark.left() - 1; });
        return alone && w >= 3 && h >= 3 ? trimmed + QStringLiteral("。") : text;
    }
    // A Latin one may sit under the arm of the letter before it ("r."), but has no ink beside it low.
    for (int y = int(std::ceil(middle)); y <= row.bottom(); ++y)
        for (int x = mark.left() - 1; x <= mark.right(); ++x)
            if (!mark.contains(x, y) && ink.at(x, y))
                return text;
    // Latin at the end of a line of Chinese may be the stop itself misread ("九點2"), and so may a
    // short word read alone ("Bo" for "看。").
    const bool sentence = trimmed.contains(' ') || trimmed.size() >= 4;
    return (isLatinLetter(last) || last.isDigit()) && !hasCJK(trimmed) && sentence ? trimmed + '.' : text;
}

} // namespace TextRecognition
