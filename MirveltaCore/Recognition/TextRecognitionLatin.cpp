#include "Recognition/TextRecognitionLatin.h"

#include "Recognition/TextRecognitionCharacters.h"
#include "Recognition/TextRecognitionEngine.h"
#include "Recognition/TextRecognitionInk.h"
#include "Recognition/TextRecognitionScript.h"
#include "Recognition/TextRecognitionSlashes.h"
#include "Recognition/TextRecognitionTimesSigns.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <QRegularExpression>
#include <vector>

namespace TextRecognition {
namespace {

constexpr char32_t lastLatinLetter = 0x024F;
constexpr double minimumOverlapRatio = 0.6;

// How much surer the other script's reading of a word must be to replace it.
constexpr double kSurerWord = 15;

// Real English lines score above this; Latin noise for Chinese glyphs mostly below.
constexpr double sureOfLatin = 65;

// A word's columns of the page over the height of its line, in pixels.
QRect columnOf(const Word &word, const QImage &grey, const QRectF &line)
{
    return QRectF(word.box.left() * grey.width(), line.top() * grey.height(), word.box.width() * grey.width(),
                  line.height() * grey.height())
        .toAlignedRect()
        .intersected(grey.rect());
}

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

bool isLatinLetter(QChar c) { return c.isLetter() && c.unicode() <= lastLatinLetter; }

bool descendsBelowTheBaseline(QChar c)
{
    static const QString descending = QStringLiteral("gjpqyQ,;()[]{}|/_@$");
    return descending.contains(c);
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
    static const QStringList named{"Tab", "Esc",    "Enter", "Return", "Space", "Backspace", "Del",    "Delete",
                                   "Ins", "Insert", "Home",  "End",    "PgUp",  "PgDn",      "PageUp", "PageDown",
                                   "Up",  "Down",   "Left",  "Right",  "Print", "Pause",     "Menu"};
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
    // The misreadings of small grey modifier names (the "l" of "Ctrl" read as a bar or two: "Ctr1l"),
    // of the "+" between them (a "十", "二", "t", "r", "*" or "H" of like outline, or an "e" before
    // anything but a lone small letter: "Alter" and "Shifted" are words), of a key's
    // letter as a mark or ideograph of like outline ("Ctrl+(", "Shift+$", "Ctrl+乙") and of the "1"s
    // or the "5" of a function key ("Fll", "FS").
    static const QRegularExpression modifier(QStringLiteral("^(C(?:tr[lLI1i|]{0,2}|t[lI]?)|Alt|Sh[il][ft]t)"));
    static const QRegularExpression key(QStringLiteral("^([A-Za-z0-9]|F[1-9lI][0-9lI]?|Delete|Tab|Esc|Enter)$"));
    static const QRegularExpression functionKey(QStringLiteral("^F[1lIi]{2}$"));
    static const QRegularExpression fiveKey(QStringLiteral("^FS$"));
    static const QString joins = QStringLiteral("+十二tHr*‡†");
    static const QString keyReadAs = QStringLiteral("(¥$乙下"), keyRead = QStringLiteral("CYSZT");
    // A function key alone is mended only where a menu sets its shortcut, after the item: "FS"
    // and "Fil" are words too.
    auto mended = [&](const QString &word, bool lastWord) -> QString {
        if (lastWord && functionKey.match(word).hasMatch() && word != QLatin1String("F11"))
            return QStringLiteral("F11");
        if (lastWord && fiveKey.match(word).hasMatch())
            return QStringLiteral("F5");
        QStringList parts;
        qsizetype at = 0;
        for (QRegularExpressionMatch m; (m = modifier.match(word.mid(at))).hasMatch();) {
            const QString name = m.captured(1);
            parts << (name.startsWith('C') ? "Ctrl" : name.startsWith('A') ? "Alt" : "Shift");
            at += name.size();
            const bool softJoin =
                at < word.size() && word.at(at) == 'e' && !(at + 2 == word.size() && word.at(at + 1).isLower());
            if (at >= word.size() || !(joins.contains(word.at(at)) || softJoin))
                return word;
            ++at;
        }
        QString rest = word.mid(at);
        if (rest.size() == 1 && keyReadAs.contains(rest.front()))
            rest = keyRead.at(keyReadAs.indexOf(rest.front()));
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
        out.replace(words.at(k).capturedStart(), words.at(k).capturedLength(),
                    mended(words.at(k).captured(), k == words.size() - 1));
    return out;
}

QString barsAsCapitalI(const QString &text, const Words &words, const QImage &grey, const QRectF &line)
{
    auto textOf = [&](const Word &word) {
        return word.start >= 0 && word.length > 0 && word.start + word.length <= text.size()
                   ? text.mid(word.start, word.length)
                   : QString();
    };
    // A word whose ink ends on the baseline: Latin letters and figures without descenders.
    auto onBaseline = [&](const Word &word) {
        const QString t = textOf(word);
        return std::any_of(t.begin(), t.end(), isLatinLetter)
               && std::none_of(t.begin(), t.end(), descendsBelowTheBaseline);
    };
    // The lowest row of ink in a word's columns over the line's height (the engine's box of a lone
    // bar is often the line's), or only in its most inked column (a bar's box may reach over the
    // marks beside it); -1 without ink.
    auto inkBottom = [&](const Word &word, bool stemOnly) {
        // The ground is measured a little way out: the box of a lone I may be its stem alone.
        const QRect column = columnOf(word, grey, line);
        const int out = std::max(2, column.height() / 4);
        const Ink ink(grey, column, column.adjusted(-out, 0, out, 0).intersected(grey.rect()));
        if (column.isEmpty() || !ink.any())
            return -1;
        int most = 0, bottom = -1;
        for (int x = column.left(); x <= column.right(); ++x) {
            int count = 0, last = -1;
            for (int y = column.top(); y <= column.bottom(); ++y)
                if (ink.at(x, y)) {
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
    // Where the neighbours have descenders ("morning, | put"): the row most of the line's glyphs
    // end on, found once.
    std::optional<int> baselineOfLine;
    auto lineBaseline = [&] {
        if (!baselineOfLine) {
            const QRect row = pixelsOf(line, grey).intersected(grey.rect());
            const Ink ink = Ink::of(grey, row);
            QList<int> bottoms;
            if (ink.any())
                for (const QRect &part : inkParts(ink))
                    if (10 * part.height() >= 3 * row.height())
                        bottoms.append(part.bottom());
            baselineOfLine = bottoms.size() < 3 ? -1 : median(bottoms);
        }
        return *baselineOfLine;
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
        // Only between Latin words: beside ideographs a bar is noise as often as not.
        auto latinWord = [&](qsizetype n) {
            const QString t = n >= 0 && n < words.size() ? textOf(words.at(n)) : QString();
            return std::any_of(t.begin(), t.end(), isLatinLetter) && !hasCJK(t);
        };
        if (baseline < 0 && latinWord(w - 1) && latinWord(w + 1))
            baseline = lineBaseline();
        // A bar reaches a fifth of the line's height below the baseline; an I ends on it.
        if (bar >= 0 && baseline >= 0 && bar <= baseline + std::max(1, columnOf(words.at(w), grey, line).height() / 10))
            out[words.at(w).start] = 'I';
    }
    return out;
}

QString ellsByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line)
{
    QString out = text;
    for (const Word &word : words) {
        if (word.start < 0 || word.length < 2 || word.start + word.length > text.size())
            continue;
        const QRect column = columnOf(word, grey, line);
        // The word's characters in cells of one width, as code sets them.
        const double cell = double(column.width()) / double(word.length);
        for (qsizetype k = 0; k < word.length; ++k) {
            const qsizetype at = word.start + k;
            if (text.at(at) != 'L'
                || !((k > 0 && text.at(at - 1).isLower()) || (k + 1 < word.length && text.at(at + 1).isLower())))
                continue;
            const int from = column.left() + int(double(k) * cell), to = column.left() + int(double(k + 1) * cell);
            const Ink ink = Ink::of(
                grey, QRect(QPoint(int(from - cell / 2), column.top()), QPoint(int(to + cell / 2), column.bottom())));
            if (!ink.any())
                continue;
            // The stem: the longest upright run of ink in the character's cell.
            int stem = -1, top = 0, longest = 0;
            for (int x = from; x <= to; ++x) {
                for (int y = column.top(), run = 0; y <= column.bottom(); ++y) {
                    run = ink.at(x, y) ? run + 1 : 0;
                    if (run > longest) {
                        longest = run;
                        stem = x;
                        top = y - run + 1;
                    }
                }
            }
            // Too small a glyph to tell a flag from the smoothing of the stem's end.
            if (stem < 0 || longest < 6)
                continue;
            const int middle = top + longest / 2;
            int left = stem, right = stem;
            while (ink.at(left - 1, middle))
                --left;
            while (ink.at(right + 1, middle))
                ++right;
            const int reach = std::max(1, int(cell * 0.45)), flag = top + std::max(1, longest / 5) - 1;
            const int lowFrom = top + longest * 2 / 5, lowTo = top + longest * 7 / 10;
            if (ink.within(left - reach, left - 1, top, flag) && !ink.within(left - reach, left - 1, lowFrom, lowTo)
                && !ink.within(right + 1, right + reach, top, flag))
                out[at] = 'l';
        }
    }
    return out;
}

QString underscoresByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line)
{
    auto pixels = [&](const QRectF &r) { return pixelsOf(r, grey); };
    auto partOfAName = [](QChar c) { return (c.isLetterOrNumber() && c.unicode() <= lastLatinLetter) || c == '_'; };
    const QRect row = pixels(line);
    QString out = text;
    for (qsizetype w = 0; w + 1 < words.size(); ++w) {
        const Word &a = words.at(w), &b = words.at(w + 1);
        const qsizetype end = a.start + a.length;
        if (a.start < 0 || a.length < 1 || b.start != end + 1 || b.start >= text.size() || text.at(end) != ' '
            || !partOfAName(text.at(end - 1)) || !partOfAName(text.at(b.start)))
            continue;
        const QRect left = pixels(a.box), right = pixels(b.box);
        int from = left.right() + 1, to = right.left() - 1, gap = to - from + 1;
        // Boxes that overlap are the engine's guesses: the gap, if any, is about where the second
        // one starts, which it finds where the first runs on over the next word.
        if (gap < 0) {
            // Unless the second repeats the end of the first: the same ink read twice.
            qsizetype nameFrom = end, nameTo = b.start;
            while (nameFrom > a.start && partOfAName(text.at(nameFrom - 1)))
                --nameFrom;
            while (nameTo < text.size() && partOfAName(text.at(nameTo)))
                ++nameTo;
            if (right.right() <= left.right()
                || text.mid(nameFrom, end - nameFrom).endsWith(text.mid(b.start, nameTo - b.start)))
                continue;
            from = right.left();
            to = from - 1;
            gap = 0;
        }
        // The words' baseline is the higher of their ink's bottoms: one may reach below it.
        const int baseline = std::min(left.bottom(), right.bottom());
        const Ink ink =
            Ink::of(grey, QRect(QPoint(std::min(left.left(), from - 2 * gap), row.top()),
                                QPoint(std::max(right.right(), to + 2 * gap), row.bottom() + row.height() / 3)));
        if (!ink.any())
            continue;
        auto letterIn = [&](int x) { return ink.within(x, x, row.top(), baseline - 2); };
        // The engine's boxes may cut the edge of a glyph off into the gap, or hold the bar of an
        // underscore they did not read.
        while (from < to && letterIn(from))
            ++from;
        while (to > from && letterIn(to))
            --to;
        while (from > left.left() && !letterIn(from - 1))
            --from;
        while (to < right.right() && !letterIn(to + 1))
            ++to;
        gap = to - from + 1;
        if (gap < 2 || ink.within(from, to, row.top(), baseline - 2))
            continue;
        // A bar under the gap alone, not an underline that runs on under the words. The bar of
        // another underscore may lie under a short word beside it, so only a row inked most of the
        // way counts as an underline (a browser breaks it where a descender crosses).
        auto inkedIn = [&](int l, int r, int y) {
            int inked = 0;
            for (int x = l; x <= r; ++x)
                inked += ink.at(x, y);
            return inked;
        };
        auto inkedAlong = [&](int l, int r, int y) { return 4 * inkedIn(l, r, y) >= 3 * (r - l + 1); };
        for (int y = baseline - 1; y <= ink.bounds().bottom(); ++y) {
            if (10 * inkedIn(from, to, y) >= 6 * gap && !inkedAlong(from - 2 * gap, from - gap, y)
                && !inkedAlong(to + gap, to + 2 * gap, y)) {
                // Beside an underscore read already the bar is that one, of which the engine's
                // box held a part: the space is no second one.
                if (text.at(end - 1) != '_' && text.at(b.start) != '_')
                    out[end] = '_';
                break;
            }
        }
    }
    return out;
}

QString openingBracketsByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line)
{
    static const QString brackets = QStringLiteral("()[]{}|");
    qsizetype unclosed = text.count(')') - text.count('(');
    QString out = text;
    auto partOfAName = [](QChar c) { return (c.isLetterOrNumber() && c.unicode() <= lastLatinLetter) || c == '_'; };
    for (const Word &word : words) {
        if (unclosed <= 0)
            break;
        if (word.start < 0 || word.length < 3 || word.start + word.length > text.size())
            continue;
        const QString own = text.mid(word.start, word.length);
        if (!std::any_of(own.begin(), own.end(), [](QChar c) { return c == 'f' || c == 't'; }) || hasCJK(own))
            continue;
        const Ink ink = Ink::of(grey, columnOf(word, grey, line));
        if (!ink.any())
            continue;
        const QList<QRect> parts = inkParts(ink);
        QList<int> tops, bottoms;
        for (const QRect &part : parts)
            if (part.height() >= 3) {
                tops.append(part.top());
                bottoms.append(part.bottom());
            }
        if (tops.size() < 3)
            continue;
        // Most of a name's letters stand between the x-height and the baseline.
        const int xTop = median(tops), baseline = median(bottoms), xHeight = baseline - xTop;
        if (xHeight < 4)
            continue;
        const double cell = double(ink.bounds().width()) / double(word.length);
        for (const QRect &part : parts) {
            if (part.top() > xTop - std::max(1, xHeight / 4) || part.bottom() < baseline + std::max(1, xHeight / 5)
                || 2 * part.width() > part.height())
                continue;
            // The characters about the mark's place, in cells of one width; a bracket read as one
            // is the mark itself.
            const auto at = qsizetype(double(part.center().x() - ink.bounds().left()) / cell);
            const qsizetype from = std::max<qsizetype>(0, at - 2), to = std::min(word.length - 1, at + 2);
            if (std::any_of(own.begin() + from, own.begin() + to + 1, [](QChar c) { return brackets.contains(c); }))
                continue;
            qsizetype chosen = -1;
            for (qsizetype k = std::max<qsizetype>(1, from); k <= std::min(to, word.length - 2); ++k)
                if ((own.at(k) == 'f' || own.at(k) == 't') && partOfAName(own.at(k - 1)) && own.at(k + 1).isLetter()
                    && (chosen < 0 || std::abs(k - at) < std::abs(chosen - at)))
                    chosen = k;
            if (chosen >= 0 && unclosed > 0) {
                out[word.start + chosen] = '(';
                --unclosed;
            }
        }
    }
    return out;
}

QString endingColonByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line)
{
    if (words.isEmpty() || text.trimmed().isEmpty() || text.trimmed().endsWith(':'))
        return text;
    const Word &last = words.last();
    const qsizetype end = last.start + last.length;
    if (last.start < 0 || end > text.size() || !text.mid(end).trimmed().isEmpty() || hasCJK(text))
        return text;
    const QRect row = pixelsOf(line, grey);
    const int from = int(std::ceil(last.box.right() * grey.width())) + 1;
    // The line's box may end inside the colon's faint right edge.
    const int to = row.right() + std::max(2, row.height() / 5);
    if (to - from < 1 || to - from > row.height())
        return text;
    const Ink ink = Ink::of(grey, QRect(QPoint(from, row.top()), QPoint(to, row.bottom())));
    if (!ink.any())
        return text;
    const QList<QRect> parts = inkParts(ink);
    if (parts.size() != 2)
        return text;
    const QRect upper = parts.at(0).top() < parts.at(1).top() ? parts.at(0) : parts.at(1);
    const QRect lower = upper == parts.at(0) ? parts.at(1) : parts.at(0);
    // Dots: small, about as wide as high, one above the other with room between, the lower one no
    // higher than the upper (a semicolon's has a tail); the upper one below the tops of the
    // letters, where a quote mark would be.
    auto dot = [&](const QRect &p) {
        return 4 * p.height() <= row.height() && 4 * p.width() <= row.height() && p.width() <= 2 * p.height()
               && p.height() <= 2 * p.width();
    };
    const bool stacked =
        upper.bottom() + 1 < lower.top() && upper.left() <= lower.right() && lower.left() <= upper.right();
    if (!dot(upper) || !dot(lower) || !stacked || lower.height() > upper.height()
        || upper.top() - row.top() < std::max(1, row.height() / 6))
        return text;
    return text.left(end) + ':' + text.mid(end);
}

QString keyLettersByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line)
{
    static const QRegularExpression zeroKey(QStringLiteral("^(?:(?:Ctrl|Alt|Shift)\\+)+0$"));
    QString out = text;
    for (const Word &word : words) {
        if (word.start < 0 || word.length < 3 || word.start + word.length > text.size()
            || !zeroKey.match(mendedKeyCombinations(text.mid(word.start, word.length))).hasMatch())
            continue;
        const Ink ink = Ink::of(grey, columnOf(word, grey, line));
        if (!ink.any())
            continue;
        // The key is the word's last glyph, the rightmost part of its ink.
        QRect key;
        for (const QRect &part : inkParts(ink))
            if (key.isNull() || part.right() > key.right())
                key = part;
        // A zero is narrower than high in every face; an O about as wide as high.
        if (key.height() >= 6 && 5 * key.width() >= 4 * key.height())
            out[word.start + word.length - 1] = 'O';
    }
    return out;
}

QList<qsizetype> fileTypeDotsByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line)
{
    static const QRegularExpression type(QRegularExpression::anchoredPattern(fileTypesPattern()));
    auto pixels = [&](const QRectF &r) { return pixelsOf(r, grey).intersected(grey.rect()); };
    const QRect row = pixels(line);
    QList<qsizetype> dots;
    for (qsizetype k = 1; k < words.size(); ++k) {
        const Word &w = words.at(k);
        if (w.start < 1 || w.start + w.length > text.size() || !type.match(text.mid(w.start, w.length)).hasMatch()
            || !hasCJK(text.mid(w.start - 1, 1)))
            continue;
        const QRect letters = pixels(w.box), ideographs = pixels(words.at(k - 1).box);
        const int h = row.height();
        // The engine's box of the last ideograph may hold the dot too.
        const int from = ideographs.right() - h / 3, to = letters.left() + 1;
        if (to - from < 2 || to - from > row.height())
            continue;
        const Ink ink = Ink::of(grey, QRect(QPoint(from, row.top()), QPoint(to, row.bottom())));
        if (!ink.any())
            continue;
        const QList<QRect> parts = inkParts(ink);
        // A dot: small, about as wide as high, low beside the letters, and alone in its columns
        // (the dots of 灬 have the rest of their glyph above them); no glyph cut at the edges.
        auto alone = [&](const QRect &d) {
            return std::none_of(parts.begin(), parts.end(), [&](const QRect &p) {
                return p != d && p.left() <= d.right() && p.right() >= d.left();
            });
        };
        if (std::any_of(parts.begin(), parts.end(), [&](const QRect &d) {
                return 4 * d.height() <= h && 4 * d.width() <= h && d.width() <= 2 * d.height() + 1
                       && d.height() <= 2 * d.width() + 1 && d.left() > from && d.right() < letters.left()
                       && d.top() > letters.center().y() && alone(d);
            }))
            dots.append(w.start);
    }
    return dots;
}

QString codeMarksByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line)
{
    return endingColonByInk(openingBracketsByInk(text, words, grey, line), words, grey, line);
}

void mendByInk(Reading &reading, qsizetype i, const QImage &grey, const QRectF &line)
{
    QString &text = reading.pieces[i].text;
    const Words &words = reading.words.value(i);
    if (text.contains('L'))
        text = ellsByInk(text, words, grey, line);
    if (text.contains(' '))
        text = underscoresByInk(text, words, grey, line);
    if (text.contains('|'))
        text = barsAsCapitalI(text, words, grey, line);
    if (text.contains('0'))
        text = keyLettersByInk(text, words, grey, line);
    text = timesSignsByInk(slashesByInk(codeMarksByInk(text, words, grey, line), words, grey, line), words, grey, line);
    // The dots go in last, each moving the places of the words after it, which later steps use.
    const QList<qsizetype> dots = fileTypeDotsByInk(text, words, grey, line);
    for (qsizetype k = dots.size() - 1; k >= 0; --k) {
        const qsizetype at = dots.at(k);
        text.insert(at, '.');
        if (i < reading.words.size())
            for (Word &w : reading.words[i])
                if (w.start >= at)
                    ++w.start;
    }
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

QList<PlacedCharacter> placedCharacters(const QString &text, const Word &word)
{
    if (word.start < 0 || word.length < 1 || word.start + word.length > text.size() || word.box.width() <= 0)
        return {};
    const QString own = text.mid(word.start, word.length);
    auto units = [](QChar c) { return isIdeograph(c.unicode()) ? 2.0 : 1.0; };
    double all = 0;
    for (QChar c : own)
        all += units(c);
    QList<PlacedCharacter> out;
    double at = 0;
    for (qsizetype k = 0; k < own.size(); ++k) {
        const double left = word.box.left() + word.box.width() * at / all;
        at += units(own.at(k));
        const double right = word.box.left() + word.box.width() * at / all;
        out.append({word.start + k, QRectF(left, word.box.top(), right - left, word.box.height())});
    }
    return out;
}

namespace {

// The ideographs of the words of `text` that hold ideographs alone, each with its word's
// confidence: the engine's confidence of a word that holds marks too is that of its marks as often.
struct SureIdeograph {
    PlacedCharacter placed;
    double confidence;
};
QList<SureIdeograph> ideographsOfWords(const QString &text, const Words &words)
{
    QList<SureIdeograph> out;
    for (const Word &word : words) {
        const QList<PlacedCharacter> placed = placedCharacters(text, word);
        if (!placed.isEmpty() && std::all_of(placed.begin(), placed.end(), [&](const PlacedCharacter &p) {
                return isIdeograph(text.at(p.at).unicode());
            }))
            for (const PlacedCharacter &p : placed)
                out.append({p, word.confidence});
    }
    return out;
}

// The share of the narrower of two boxes of one line whose columns the other takes too: the box of
// a word the engine misread may hold only a part of its glyph's ink.
double columnOverlap(const QRectF &a, const QRectF &b)
{
    const double overlap = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double narrower = std::min(a.width(), b.width());
    return overlap > 0 && narrower > 0 ? overlap / narrower : 0;
}

// Whether both scripts write `character` so: a model reads such a glyph as well as the other does,
// where it may take a glyph of the other script alone that it never learnt for a like one surely.
bool writtenAlike(const QString &character)
{
    return inScript(character, ChineseScript::simplified) == character
           && inScript(character, ChineseScript::traditional) == character;
}

// Whether the ideographs about `at` in `text` and about `otherAt` in `other` are the same but for
// their forms: the two then read the same run of glyphs, one of them misreading the glyph between.
bool sameNeighbours(const QString &text, qsizetype at, const QString &other, qsizetype otherAt)
{
    auto neighbour = [](const QString &s, qsizetype from, qsizetype step) {
        for (qsizetype k = from + step; k >= 0 && k < s.size(); k += step)
            if (isIdeograph(s.at(k).unicode()))
                return inScript(s.at(k), ChineseScript::simplified);
        return QString();
    };
    return neighbour(text, at, -1) == neighbour(other, otherAt, -1)
           && neighbour(text, at, 1) == neighbour(other, otherAt, 1);
}

} // namespace

QString takingSurerIdeographs(const QString &text, const Words &words, const QString &other, const Words &otherWords)
{
    QString out = text;
    const QList<SureIdeograph> theirs = ideographsOfWords(other, otherWords);
    for (const SureIdeograph &mine : ideographsOfWords(text, words)) {
        const SureIdeograph *chosen = nullptr;
        double chosenRatio = 0;
        for (const SureIdeograph &o : theirs) {
            const double ratio = overlapRatio(mine.placed.box, o.placed.box);
            if (ratio > chosenRatio) {
                chosen = &o;
                chosenRatio = ratio;
            }
        }
        if (!chosen || columnOverlap(mine.placed.box, chosen->placed.box) < minimumOverlapRatio
            || chosen->confidence < mine.confidence + kSurerWord)
            continue;
        const qsizetype at = mine.placed.at, otherAt = chosen->placed.at;
        const QString own = text.at(at), read = other.at(otherAt);
        if (own != read && writtenAlike(own) && writtenAlike(read) && sameNeighbours(text, at, other, otherAt))
            out[at] = read.at(0);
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

void withSureEnglishWords(Reading &reading, qsizetype i, const Reading &english, qsizetype j)
{
    if (i >= reading.words.size() || j >= english.words.size())
        return;
    QString &text = reading.pieces[i].text;
    Words &words = reading.words[i];
    const QString &latin = english.pieces.at(j).text;
    for (const Word &e : english.words.at(j)) {
        const QString word = latin.mid(e.start, e.length);
        if (e.confidence < kSureLatinWord || word.size() < 2 || hasCJK(word)
            || std::none_of(word.begin(), word.end(), [](QChar c) { return c.isLetterOrNumber(); })
            || std::any_of(word.begin(), word.end(), [](QChar c) { return c.unicode() > 0x7e || c.isSpace(); }))
            continue;
        qsizetype first = -1, last = -1;
        bool keep = false;
        for (qsizetype k = 0; k < words.size(); ++k) {
            const QRectF &b = words.at(k).box;
            const double common = std::min(b.right(), e.box.right()) - std::max(b.left(), e.box.left());
            if (b.width() <= 0 || common < 0.5 * b.width()) {
                keep = keep || (first >= 0 && common > 0);
                continue;
            }
            // Ideographs, or a word the Chinese model is as sure of, stay as read.
            keep = keep || hasCJK(text.mid(words.at(k).start, words.at(k).length))
                   || words.at(k).confidence >= e.confidence || (first >= 0 && last != k - 1);
            if (first < 0)
                first = k;
            last = k;
        }
        if (first < 0 || keep)
            continue;
        const qsizetype from = words.at(first).start, to = words.at(last).start + words.at(last).length;
        const QString under = text.mid(from, to - from);
        // The engine's box of a word can span the words after it: what lies under it must be about
        // as long as the word.
        // An English word that only leaves out marks the Chinese model read ("configyaml") is no better.
        const qsizetype letters = under.size() - under.count(' ');
        qsizetype kept = 0;
        for (QChar c : under)
            kept += kept < word.size() && word.at(kept) == c ? 1 : 0;
        if (kept == word.size() || std::abs(letters - word.size()) > std::max<qsizetype>(2, word.size() / 4))
            continue;
        text.replace(from, to - from, word);
        const qsizetype shift = word.size() - (to - from);
        words.remove(first, last - first + 1);
        words.insert(first, Word{from, word.size(), e.box, e.confidence});
        for (qsizetype k = first + 1; k < words.size(); ++k)
            words[k].start += shift;
    }
}

} // namespace TextRecognition
