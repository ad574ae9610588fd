#include "Recognition/TextRecognitionTimesSigns.h"

#include "Recognition/TextRecognitionCharacters.h"
#include "Recognition/TextRecognitionInk.h"

#include <algorithm>
#include <QRegularExpression>

namespace TextRecognition {

QString timesSignsByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line)
{
    static const QRegularExpression between(QStringLiteral("\\d[xX]\\d"));
    if (!text.contains(between))
        return text;
    const QRect row = pixelsOf(line, grey).intersected(grey.rect());
    QString out = text;
    for (const Word &word : words) {
        if (word.start < 0 || word.start + word.length > text.size())
            continue;
        const QString own = text.mid(word.start, word.length);
        const QRect box = pixelsOf(word.box, grey);
        const QRect area =
            QRect(QPoint(box.left(), row.top()), QPoint(box.right(), row.bottom())).intersected(grey.rect());
        if (area.height() < 8 || area.width() < 4)
            continue;
        const Ink ink = Ink::of(grey, area);
        if (!ink.any())
            continue;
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
        // Where each character stands, its width told by its kind.
        const double scale = double(box.width()) / std::max(0.1, fullWidthUnits(own));
        auto centre = [&](qsizetype k) {
            return box.left() + (fullWidthUnits(own.left(k)) + fullWidthUnits(own.mid(k, 1)) / 2) * scale;
        };
        auto nearest = [&](double x) {
            qsizetype chosen = -1;
            for (qsizetype g = 0; g < glyphs.size(); ++g)
                if (chosen < 0
                    || std::abs(glyphs.at(g).center().x() - x) < std::abs(glyphs.at(chosen).center().x() - x))
                    chosen = g;
            return chosen;
        };
        for (auto it = between.globalMatch(own); it.hasNext();) {
            const qsizetype sign = it.next().capturedStart() + 1;
            const qsizetype g = nearest(centre(sign));
            if (g < 1 || g + 1 >= glyphs.size() || std::abs(glyphs.at(g).center().x() - centre(sign)) > 0.6 * scale)
                continue;
            // The figures about the sign show their top and baseline.
            QList<int> tops, bottoms;
            for (qsizetype k : {g - 1, g + 1}) {
                tops.append(glyphs.at(k).top());
                bottoms.append(glyphs.at(k).bottom());
            }
            const int top = std::min(tops.at(0), tops.at(1)), baseline = std::max(bottoms.at(0), bottoms.at(1));
            const int figure = baseline - top + 1;
            const QRect &glyph = glyphs.at(g);
            if (figure < 6 || glyph.height() >= figure || 3 * glyph.width() > 4 * glyph.height()
                || 3 * glyph.height() > 4 * glyph.width())
                continue;
            // Figures and a letter x end on the baseline; the sign is set higher, by a pixel at least,
            // in every face but those that draw it as a letter.
            if (glyph.bottom() < baseline && glyph.top() >= top)
                out[word.start + sign] = QChar(0xD7);
        }
    }
    return out;
}

} // namespace TextRecognition
