#include "Recognition/TextRecognitionTimesSigns.h"

#include "Recognition/TextRecognitionCharacters.h"
#include "Recognition/TextRecognitionInk.h"

#include <algorithm>
#include <QRegularExpression>

namespace TextRecognition {

QString timesSignsByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line)
{
    // A full-width sign has room about it that the engine reads as spaces at times ("2560X 1600").
    static const QRegularExpression between(QStringLiteral("\\d ?[xX] ?\\d"));
    if (!text.contains(between))
        return text;
    const QRect row = pixelsOf(line, grey).intersected(grey.rect());
    if (row.height() < 8 || row.width() < 4)
        return text;
    const Ink ink = Ink::of(grey, row);
    if (!ink.any())
        return text;
    // Glyphs: parts of ink side by side, a part that shares most of its columns with the one
    // before it (the dot of an i) taken with it.
    QList<QRect> parts = inkParts(ink);
    std::sort(parts.begin(), parts.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    QList<QRect> glyphs;
    for (const QRect &p : parts) {
        if (!glyphs.isEmpty()
            && 2 * (std::min(p.right(), glyphs.last().right()) - p.left() + 1)
                   > std::min(p.width(), glyphs.last().width()))
            glyphs.last() |= p;
        else
            glyphs.append(p);
    }
    QString out = text;
    for (auto it = between.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString matched = m.captured();
        const qsizetype sign =
            m.capturedStart()
            + (std::find_if(matched.begin(), matched.end(), [](QChar c) { return c == 'x' || c == 'X'; })
               - matched.begin());
        const auto word = std::find_if(words.begin(), words.end(), [&](const Word &w) {
            return w.start >= 0 && w.start <= sign && sign < w.start + w.length && w.start + w.length <= text.size();
        });
        if (word == words.end())
            continue;
        // Where the sign stands in its word, each character's width told by its kind.
        const QString own = text.mid(word->start, word->length);
        const qsizetype k = sign - word->start;
        const QRect box = pixelsOf(word->box, grey);
        const double scale = double(box.width()) / std::max(0.1, fullWidthUnits(own));
        const double centre = box.left() + (fullWidthUnits(own.left(k)) + fullWidthUnits(own.mid(k, 1)) / 2) * scale;
        qsizetype g = -1;
        for (qsizetype j = 0; j < glyphs.size(); ++j)
            if (g < 0 || std::abs(glyphs.at(j).center().x() - centre) < std::abs(glyphs.at(g).center().x() - centre))
                g = j;
        if (g < 1 || g + 1 >= glyphs.size() || std::abs(glyphs.at(g).center().x() - centre) > 0.6 * scale)
            continue;
        // The figures about the sign show their top and baseline.
        const QRect &before = glyphs.at(g - 1), &after = glyphs.at(g + 1), &glyph = glyphs.at(g);
        const int top = std::min(before.top(), after.top()), baseline = std::max(before.bottom(), after.bottom());
        const int figure = baseline - top + 1;
        if (figure < 6 || glyph.height() >= figure || 3 * glyph.width() > 4 * glyph.height()
            || 3 * glyph.height() > 4 * glyph.width())
            continue;
        // Figures and a letter x end on the baseline; the sign is set higher, by a pixel at least,
        // in every face but those that draw it as a letter.
        if (glyph.bottom() < baseline && glyph.top() >= top)
            out[sign] = QChar(0xD7);
    }
    return out;
}

} // namespace TextRecognition
