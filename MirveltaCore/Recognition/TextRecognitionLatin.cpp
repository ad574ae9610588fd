#include "Recognition/TextRecognitionLatin.h"

#include "Recognition/TextRecognitionCharacters.h"
#include "Recognition/TextRecognitionPage.h"

#include <algorithm>
#include <QRegularExpression>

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

int keyCombinations(const QString &text)
{
    static const QStringList modifiers{"Ctrl", "Shift", "Alt", "AltGr", "Super", "Meta", "Cmd", "Fn"};
    static const QStringList named{"Tab", "Esc", "Enter", "Return", "Space", "Backspace", "Del", "Delete", "Ins",
                                   "Insert", "Home", "End", "PgUp", "PgDn", "PageUp", "PageDown", "Up", "Down",
                                   "Left", "Right", "Print", "Pause", "Menu"};
    static const QRegularExpression functionKey(QStringLiteral("^F([1-9]|[12][0-9]|3[0-5])$"));
    auto isKey = [&](const QString &key) {
        return (key.size() == 1 && (key[0].isLetterOrNumber() || key[0].isPunct() || key[0].isSymbol()))
               || named.contains(key, Qt::CaseInsensitive) || functionKey.match(key).hasMatch();
    };
    int count = 0;
    for (QString word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        // Closing marks about a word, as in "(Ctrl+S)," in a tooltip.
        while (word.size() > 1 && QStringLiteral("(),.;:").contains(word.back()))
            word.chop(1);
        while (word.size() > 1 && word.front() == '(')
            word.remove(0, 1);
        const QStringList parts = word.split('+');
        if (parts.size() < 2 || !isKey(parts.back()))
            continue;
        const bool modified = std::all_of(parts.begin(), parts.end() - 1, [](const QString &part) {
            return modifiers.contains(part, Qt::CaseInsensitive);
        });
        count += modified;
    }
    return count;
}

QString mendedKeyCombinations(const QString &text)
{
    // The misreadings of small grey modifier names, of the "+" between them (a "十", "二", "t" or
    // "H" of like outline) and of the "1"s of a function key ("Fll").
    static const QRegularExpression modifier(QStringLiteral("^(C(?:tr[lI1i|]?|t[lI]?)|Alt|Sh[il][ft]t)"));
    static const QRegularExpression key(QStringLiteral("^([A-Za-z0-9]|F[1-9lI][0-9lI]?|Delete|Tab|Esc|Enter)$"));
    static const QRegularExpression functionKey(QStringLiteral("^F[1lI]{2}$"));
    static const QString joins = QStringLiteral("+十二tH‡†");
    auto mended = [&](const QString &word) -> QString {
        if (functionKey.match(word).hasMatch() && word != QLatin1String("F11"))
            return QStringLiteral("F11");
        QStringList parts;
        qsizetype at = 0;
        for (QRegularExpressionMatch m; (m = modifier.match(word.mid(at))).hasMatch();) {
            const QString name = m.captured(1);
            parts << (name.startsWith('C') ? "Ctrl" : name.startsWith('A') ? "Alt" : "Shift");
            at += name.size();
            if (at >= word.size() || !joins.contains(word.at(at)))
                return word;
            ++at;
        }
        const QString rest = word.mid(at);
        if (parts.isEmpty() || !key.match(rest).hasMatch())
            return word;
        QString last = rest.size() == 1 ? rest.toUpper() : rest;
        if (last.startsWith('F') && last.size() > 1 && last.size() <= 3)
            last = 'F' + last.mid(1).replace('l', '1').replace('I', '1');
        return parts.join('+') + '+' + last;
    };
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QString out = text;
    // From the last word back, so that the places of the words before it hold.
    QList<QRegularExpressionMatch> words;
    for (auto it = word.globalMatch(text); it.hasNext();)
        words.append(it.next());
    for (qsizetype k = words.size() - 1; k >= 0; --k)
        out.replace(words.at(k).capturedStart(), words.at(k).capturedLength(), mended(words.at(k).captured()));
    return out;
}

QString barsAsCapitalI(const QString &text, const Words &words, const QImage &grey, const QRectF &line)
{
    static const QString descending = QStringLiteral("gjpqyQ,;()[]{}|/_@$");
    auto textOf = [&](const Word &word) {
        return word.start >= 0 && word.length > 0 && word.start + word.length <= text.size()
                   ? text.mid(word.start, word.length)
                   : QString();
    };
    // A word whose ink ends on the baseline: Latin letters and figures without descenders.
    auto onBaseline = [&](const Word &word) {
        const QString t = textOf(word);
        return std::any_of(t.begin(), t.end(), [](QChar c) { return c.isLetter() && c.unicode() <= lastLatinLetter; })
               && std::none_of(t.begin(), t.end(), [](QChar c) { return descending.contains(c); });
    };
    auto columnOf = [&](const Word &word) {
        return QRectF(word.box.left() * grey.width(), line.top() * grey.height(), word.box.width() * grey.width(),
                      line.height() * grey.height())
            .toAlignedRect()
            .intersected(grey.rect());
    };
    // The lowest row of ink in a word's columns over the line's height (the engine's box of a lone
    // bar is often the line's), or only in its most inked column (a bar's box may reach over the
    // marks beside it); -1 without ink. Ink differs from the edge's level by a third of the contrast.
    auto inkBottom = [&](const Word &word, bool stemOnly) {
        const QRect column = columnOf(word);
        if (column.isEmpty())
            return -1;
        const int edge = edgeLevel(grey, column);
        int contrast = 0;
        for (int y = column.top(); y <= column.bottom(); ++y)
            for (int x = column.left(); x <= column.right(); ++x)
                contrast = std::max(contrast, std::abs(qGray(grey.pixel(x, y)) - edge));
        if (contrast < 3)
            return -1;
        int most = 0, bottom = -1;
        for (int x = column.left(); x <= column.right(); ++x) {
            int count = 0, last = -1;
            for (int y = column.top(); y <= column.bottom(); ++y)
                if (3 * std::abs(qGray(grey.pixel(x, y)) - edge) > contrast) {
                    ++count;
                    last = y;
                }
            if (stemOnly ? count > most : last > bottom) {
                most = count;
                bottom = last;
            }
        }
        return bottom;
    };
    QString out = text;
    for (qsizetype w = 0; w < words.size(); ++w) {
        if (textOf(words.at(w)) != QStringLiteral("|"))
            continue;
        const int bar = inkBottom(words.at(w), true);
        int baseline = -1;
        for (qsizetype n : {w - 1, w + 1}) {
            if (n >= 0 && n < words.size() && onBaseline(words.at(n)))
                baseline = std::max(baseline, inkBottom(words.at(n), false));
        }
        // A bar reaches a fifth of the line's height below the baseline; an I ends on it.
        if (bar >= 0 && baseline >= 0 && bar <= baseline + std::max(1, columnOf(words.at(w)).height() / 10))
            out[words.at(w).start] = 'I';
    }
    return out;
}

Pieces replacingLatin(const Pieces &first, const Pieces &second, bool (*replaceable)(const QString &))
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
        if (!replaceable(piece.text))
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
    return std::all_of(words.begin(), words.end(), [&](const Word &word) {
        return word.start < 0 || word.length < 1 || word.start + word.length > text.size()
               || hasCJK(text.mid(word.start, word.length)) || word.confidence + kSurerWord > kSurest;
    });
}

} // namespace TextRecognition
