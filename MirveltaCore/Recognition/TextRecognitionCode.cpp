#include "Recognition/TextRecognitionCode.h"

#include "Recognition/TextRecognitionCharacters.h"
#include "Recognition/TextRecognitionLatin.h"

#include <algorithm>
#include <QList>
#include <QRegularExpression>
#include <tuple>
#include <vector>

namespace TextRecognition {
namespace {

// Brackets of other kinds closing one another; the round one is what the other was misread for
// (a brace or a double angle mark has a like outline at screen sizes). Square brackets stay: a
// half-open range ("[0, 1)") closes one with a round one.
void pairBrackets(QString &text)
{
    QList<qsizetype> open;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == '(' || c == '{' || c == u'《') {
            open.append(i);
            continue;
        }
        if (c != ')' && c != '}' && c != u'》')
            continue;
        if (open.isEmpty())
            continue;
        const qsizetype at = open.takeLast();
        const QChar opener = text.at(at);
        if (opener == '(' && (c == '}' || c == u'》'))
            text[i] = ')';
        else if (opener == '{' && c == ')')
            text[at] = '(';
    }
}

// Whether `c` comes before a quoted string in code: a separator, an opening bracket, an operator.
bool opensAString(QChar c) { return QStringLiteral(",([{=:").contains(c); }
bool closesAString(QChar c) { return QStringLiteral(",)]};:").contains(c); }

// Where the run of ideographs from `from` ends; the last mark before `at` and the first from `at`
// on that is no space (-1 and the text's size when there is none).
qsizetype ideographsEnd(const QString &text, qsizetype from)
{
    while (from < text.size() && isIdeograph(text.at(from).unicode()))
        ++from;
    return from;
}
qsizetype markBefore(const QString &text, qsizetype at)
{
    --at;
    while (at >= 0 && text.at(at).isSpace())
        --at;
    return at;
}
qsizetype markFrom(const QString &text, qsizetype at)
{
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return at;
}

// A quoted run of ideographs between code's separators whose quote marks hug it, where one was
// read as a like mark: a single or curly quote or a corner bracket beside a straight double quote,
// or a "4" on both sides (its open top has the outline of a quote mark in a light font). Straight
// single quotes on both sides are code's own.
void straightenQuotesAboutIdeographs(QString &text)
{
    static const QString like = QStringLiteral("'‘’“”「」『』");
    for (qsizetype from = 0; from < text.size(); ++from) {
        if (!isIdeograph(text.at(from).unicode()))
            continue;
        const qsizetype open = from - 1, close = ideographsEnd(text, from);
        from = close;
        if (open < 0 || close >= text.size())
            continue;
        const QChar a = text.at(open), b = text.at(close);
        const bool paired = (a == '"' && like.contains(b)) || (b == '"' && like.contains(a)) || (a == '4' && b == '4');
        if (!paired)
            continue;
        const qsizetype before = markBefore(text, open), after = markFrom(text, close + 1);
        if (before >= 0 && opensAString(text.at(before)) && (after == text.size() || closesAString(text.at(after)))) {
            text[open] = '"';
            text[close] = '"';
        }
    }
}

// A quoted run of ideographs between code's separators read with noise about it, where the models
// read a quote mark as two ("\"「导出\")", "\"\"打开\")"), a closing one as an exclamation mark
// ("\"关闭窗口！)"), or saw a mark after it ("\"全选\"?)", "\"撤销*)"): the noise goes, and the run
// takes straight quotes. One side must be a straight quote already (or curly, among the arguments
// of a call), or both quote-like, and an exclamation or question mark before a quote stays: a
// label may end with one.
void quotesWithoutNoiseAboutIdeographs(QString &text)
{
    static const QString opening = QStringLiteral("\"'“”‘’「『!！"), closing = QStringLiteral("\"'“”‘’」』*?!！");
    static const QString exclaiming = QStringLiteral("?？!！"), quoting = QStringLiteral("\"'“”‘’「」『』");
    constexpr qsizetype most = 3;
    for (qsizetype from = 0; from < text.size(); ++from) {
        if (!isIdeograph(text.at(from).unicode()))
            continue;
        const qsizetype first = from, to = ideographsEnd(text, first);
        qsizetype open = first, close = to;
        while (open > 0 && first - open < most && opening.contains(text.at(open - 1)))
            --open;
        while (close < text.size() && close - to < most && closing.contains(text.at(close)))
            ++close;
        from = close - 1;
        const QString before = text.mid(open, first - open), after = text.mid(to, close - to);
        const qsizetype separator = markBefore(text, open), next = markFrom(text, close);
        if (before.isEmpty() || after.isEmpty() || separator < 0 || !opensAString(text.at(separator))
            || !(next == text.size() || closesAString(text.at(next))))
            continue;
        auto quotes = [](const QString &marks) {
            return std::any_of(marks.begin(), marks.end(), [](QChar c) { return quoting.contains(c); });
        };
        bool exclaimed = false;
        for (qsizetype k = 0; k + 1 < after.size(); ++k)
            exclaimed = exclaimed || (exclaiming.contains(after.at(k)) && quoting.contains(after.at(k + 1)));
        // Pairs of their own: code's quotes, and a curly pair as prose quotes with, unless it stands
        // among the arguments of a call, where the models read code's straight quotes curly at times.
        static const QRegularExpression call(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*\\("));
        const bool inACall = text.left(open).contains(call);
        auto isQuote = [&](const QString &mark) { return mark == "\"" || (inACall && (mark == "“" || mark == "”")); };
        const bool straight = (before == after && (before == "\"" || before == "'"))
                              || (!inACall && ((before == "“" && after == "”") || (before == "‘" && after == "’")));
        const bool quoted = isQuote(before) || isQuote(after) || (quotes(before) && quotes(after));
        if (straight || !quoted || exclaimed)
            continue;
        text.replace(to, close - to, QStringLiteral("\""));
        text.replace(open, first - open, QStringLiteral("\""));
        from = open + 1 + (to - first);
    }
}

void pairQuotes(QString &text)
{
    quotesWithoutNoiseAboutIdeographs(text);
    straightenQuotesAboutIdeographs(text);
    const qsizetype straight = text.count('"');
    if (straight == 0)
        return;
    // Among straight quotes, an unpaired curly one stands for a straight one.
    if (text.count(u'“') != text.count(u'”')) {
        text.replace(u'“', '"');
        text.replace(u'”', '"');
    }
    if (text.count('"') % 2 == 0)
        return;
    // The first run of ideographs quoted on one side only, set between code's separators.
    for (qsizetype from = 0; from < text.size(); ++from) {
        if (!isIdeograph(text.at(from).unicode()))
            continue;
        const qsizetype to = ideographsEnd(text, from), before = markBefore(text, from), after = markFrom(text, to);
        const bool quotedBefore = before >= 0 && text.at(before) == '"';
        const bool quotedAfter = after < text.size() && text.at(after) == '"';
        if (quotedAfter && !quotedBefore && before >= 0 && opensAString(text.at(before))) {
            text.insert(from, '"');
            return;
        }
        if (quotedBefore && !quotedAfter && after < text.size() && closesAString(text.at(after))) {
            text.insert(to, '"');
            return;
        }
        from = to;
    }
}

// Letters whose two cases have one shape in two sizes: where the English model read a line of
// Chinese as noise it misjudges their size ("Ctrl+c"), so the line's own reading keeps them.
bool differsOnlyInSize(QChar c) { return QStringLiteral("cosuvwxz").contains(c.toLower()); }

// Whether `own` (the Chinese model's reading of a word) is `english` but for the case of letters
// and a thin "l" read as "t" ("resutt" for "result"), which the English model reads far better.
bool alike(const QString &own, const QString &english)
{
    if (own.size() != english.size())
        return false;
    for (qsizetype k = 0; k < own.size(); ++k) {
        const QChar a = own.at(k), b = english.at(k);
        if (a.toLower() != b.toLower() && !(a == 't' && b == 'l' && own.size() >= 3))
            return false;
    }
    return true;
}

// Where `own` (the Chinese model's reading of a word) holds a letter twice over that `english` holds
// once, but for that alike ("resultt" for "result"), or an "l" as two thin letters ("totatL" for
// "total"): the Chinese model reads the wide cell of a thin letter in code's fonts as two at times.
// The place of the letter read besides; -1 where there is none.
qsizetype doubledIn(const QString &own, const QString &english)
{
    if (own.size() != english.size() + 1 || english.size() < 3)
        return -1;
    static const QString thin = QStringLiteral("tlL");
    for (qsizetype k = 1; k < own.size(); ++k) {
        const bool twice = own.at(k).toLower() == own.at(k - 1).toLower();
        // A capital among them: "lt" and "tl" are letters of words too ("result" for a "resul" the
        // English model read short).
        const bool split = english.at(k - 1) == 'l' && thin.contains(own.at(k - 1)) && thin.contains(own.at(k))
                           && (own.at(k - 1) == 'L' || own.at(k) == 'L');
        if (own.at(k).isLetter() && (twice || split) && alike(QString(own).remove(k, 1), english))
            return k;
    }
    return -1;
}

// A Chinese sentence ends in one of these; a line of Latin text that does is its last word.
bool endsAChineseSentence(const QString &text)
{
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && QStringLiteral("。！？").contains(trimmed.back());
}

} // namespace

bool readsAsLatin(const QString &text)
{
    if (hasCJK(text) || endsAChineseSentence(text))
        return false;
    QString latin = text;
    latin.removeIf([](QChar c) { return isCJKPunctuationOrFullWidth(c.unicode()); });
    return isLatinOnly(latin);
}

QString pairedMarks(const QString &text)
{
    QString out = text;
    pairBrackets(out);
    pairQuotes(out);
    return out;
}

QuotedSpan quotedIn(const QString &word)
{
    static const QString opening = QStringLiteral("([{"), quotes = QStringLiteral("\"'“”‘’「」『』");
    static const QString closing = QStringLiteral(")]},;:");
    qsizetype from = 0;
    while (from < word.size() && opening.contains(word[from]))
        ++from;
    if (from >= word.size() || !quotes.contains(word[from]))
        return {};
    ++from;
    qsizetype to = word.size();
    while (to > from && !quotes.contains(word[to - 1]))
        --to;
    if (to > from) {
        --to; // the closing quote
    } else {
        to = word.size();
        while (to > from && closing.contains(word[to - 1]))
            --to;
    }
    return {from, to};
}

bool quotesMarks(const QString &word)
{
    const QuotedSpan span = quotedIn(word);
    if (span.isEmpty())
        return false;
    const QString quoted = word.mid(span.from, span.to - span.from);
    return std::any_of(quoted.begin(), quoted.end(), [](QChar c) {
        return !c.isLetterOrNumber() && !c.isSpace() && !QStringLiteral("_-.").contains(c);
    });
}

double QuotedIdeographs::share() const
{
    const auto units = double(word.size() + ideographs.size());
    return units > 0 ? 2 * double(ideographs.size()) / units : 0;
}

QuotedIdeographs withQuotedIdeographs(const QString &word, const QRectF &box, const QString &chinese,
                                      const Words &words)
{
    const QuotedSpan span = quotedIn(word);
    if (span.from < 0)
        return {};
    QString ideographs;
    double confidence = kSurest;
    for (const Word &w : words) {
        bool taken = false;
        for (const PlacedCharacter &placed : placedCharacters(chinese, w)) {
            const QChar c = chinese.at(placed.at);
            const double centre = placed.box.center().x();
            if (isIdeograph(c.unicode()) && centre > box.left() && centre < box.right()) {
                ideographs += c;
                taken = true;
            }
        }
        if (taken)
            confidence = std::min(confidence, w.confidence);
    }
    if (ideographs.isEmpty())
        return {};
    return {word.left(span.from) + ideographs + word.mid(span.to), ideographs, confidence};
}

QString commentMarkAsIn(const QString &text, const QString &english)
{
    static const QString mark = QStringLiteral("#");
    // Opening the English reading, alone or with the noise the English model reads for the comment.
    if (!english.trimmed().startsWith(mark))
        return text;
    qsizetype from = 0;
    while (from < text.size() && text.at(from).isSpace())
        ++from;
    const qsizetype to = text.indexOf(' ', from);
    if (to < 0)
        return text;
    const QString first = text.mid(from, to - from), rest = text.mid(to + 1).trimmed();
    // A character in the mark's place (or beside it), and a comment of ideographs after it without
    // a letter or figure: the English model reads a lone ideograph as "#" at times too, as in "共 12
    // 项", and no line of Chinese text opens with one and a space before a sentence.
    auto latin = [](QChar c) { return isLatinLetter(c) || c.isDigit(); };
    const qsizetype glyphs = characters(first).size();
    if (first == mark || glyphs == 0 || glyphs > (first.contains(mark) ? 2 : 1)
        || std::any_of(first.begin(), first.end(), latin) || std::any_of(rest.begin(), rest.end(), latin)
        || !firstScalar(rest) || !isIdeograph(*firstScalar(rest)))
        return text;
    return text.left(from) + mark + text.mid(to);
}

QString lettersAsIn(const QString &text, const QString &english)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z0-9_]+"));
    auto wordsOf = [](const QString &s) {
        QList<std::pair<qsizetype, QString>> out;
        for (auto it = word.globalMatch(s); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out.append({m.capturedStart(), m.captured()});
        }
        return out;
    };
    const auto mine = wordsOf(text), theirs = wordsOf(english);
    if (mine.isEmpty() || theirs.isEmpty())
        return text;
    // The longest common run of words, letter case, the Chinese model's "t" for "l" and its doubled
    // letters aside.
    auto matches = [](const QString &own, const QString &other) {
        return alike(own, other) || doubledIn(own, other) >= 0;
    };
    const auto n = size_t(mine.size()), m = size_t(theirs.size());
    std::vector<int> common((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> int & { return common[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = matches(mine[qsizetype(i)].second, theirs[qsizetype(j)].second)
                           ? at(i + 1, j + 1) + 1
                           : std::max(at(i + 1, j), at(i, j + 1));
    // The words taken, each as the place of the line's own word and what it becomes.
    QList<std::tuple<qsizetype, qsizetype, QString>> taken;
    for (size_t i = 0, j = 0; i < n && j < m;) {
        const auto &[start, own] = mine[qsizetype(i)];
        const QString &other = theirs[qsizetype(j)].second;
        if (matches(own, other)) {
            QString word = own;
            if (const qsizetype doubled = doubledIn(own, other); doubled >= 0)
                word.remove(doubled, 1);
            for (qsizetype k = 0; k < word.size(); ++k) {
                if (!differsOnlyInSize(word.at(k)))
                    word[k] = other.at(k);
            }
            taken.append({start, own.size(), word});
            // The dot between two names that the Chinese model read as a comma ("cache,get(",
            // "count ,py"), where the English reading holds the dot alone between them.
            const qsizetype mineNext = qsizetype(i) + 1, theirNext = qsizetype(j) + 1;
            if (mineNext < mine.size() && theirNext < theirs.size()
                && matches(mine[mineNext].second, theirs[theirNext].second)) {
                const qsizetype end = start + own.size(), theirEnd = theirs[qsizetype(j)].first + other.size();
                const qsizetype between = mine[mineNext].first - end;
                // A comma with a space after it parts arguments ("f(a, b)").
                const QString mark = text.mid(end, between);
                if ((mark.trimmed() == "," || mark.trimmed() == "，") && !mark.back().isSpace()
                    && english.mid(theirEnd, theirs[theirNext].first - theirEnd) == ".")
                    taken.append({end, between, QStringLiteral(".")});
            }
            ++i, ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    QString out = text;
    // From the last word back, so that the places of the words before it hold.
    for (qsizetype k = taken.size() - 1; k >= 0; --k)
        out.replace(std::get<0>(taken.at(k)), std::get<1>(taken.at(k)), std::get<2>(taken.at(k)));
    return out;
}

} // namespace TextRecognition
