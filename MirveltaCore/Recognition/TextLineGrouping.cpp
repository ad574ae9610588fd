#include "Recognition/TextLineGrouping.h"

#include "Recognition/TextRecognitionCharacters.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <QRegularExpression>

namespace TextRecognition {
namespace {

// Element ⌊n/2⌋ of the ascending list: the upper middle for an even count.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The first index whose element is not less than the value, so equal values go before their equals.
void insertSorted(QList<double> &values, double value)
{
    qsizetype lo = 0, hi = values.size();
    while (lo < hi) {
        qsizetype mid = (lo + hi) / 2;
        if (value > values.at(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    values.insert(lo, value);
}

struct Row {
    Pieces items;
    QList<double> sortedMidYs;
    QList<double> sortedHeights;
    double minY = 0;
    double maxY = 0;

    explicit Row(const Piece &p)
        : items{p}
        , sortedMidYs{p.box.center().y()}
        , sortedHeights{p.box.height()}
        , minY(p.box.top())
        , maxY(p.box.bottom())
    {}

    // The median as counted from the bottom of the image: with y down, the lower of the two
    // middles of the ascending list, so an even row sits where a y-up median would put it.
    double centre() const
    {
        qsizetype n = sortedMidYs.size();
        return sortedMidYs.at(n - 1 - n / 2);
    }
    double height() const { return sortedHeights.at(sortedHeights.size() / 2); }

    void add(const Piece &p)
    {
        items.append(p);
        insertSorted(sortedMidYs, p.box.center().y());
        insertSorted(sortedHeights, p.box.height());
        minY = std::min(minY, p.box.top());
        maxY = std::max(maxY, p.box.bottom());
    }
};

// Union by edges: unlike QRectF::united, a zero-sized box still counts.
QRectF unionOf(const Pieces &pieces)
{
    double l = pieces.first().box.left(), t = pieces.first().box.top();
    double r = pieces.first().box.right(), b = pieces.first().box.bottom();
    for (const Piece &p : pieces) {
        l = std::min(l, p.box.left());
        t = std::min(t, p.box.top());
        r = std::max(r, p.box.right());
        b = std::max(b, p.box.bottom());
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

const QStringList sentenceEnds = {"。", "！", "？", "：", "；", ".", "!", "?", ":", ";"};
const QStringList lineStartMarks = {"•", "·", "◦", "○", "●", "▪", "■", "□", "-", "–", "—", "*", ">", "。"};
const QStringList closingListMarks = {"、", ")", "）"};

bool isWhitespaceCharacter(const QString &c) { return isWhitespace(firstScalar(c).value_or(0)) && !c.isEmpty(); }
bool isNumberCharacter(const QString &c) { return !c.isEmpty() && isNumeric(*firstScalar(c)); }

// A leading number of 1 to 3 digits followed by a list mark ("3、", "2)", "1. Open") opens a new
// paragraph; "1.5" and "12:30" do not.
bool startsWithListNumber(const QStringList &chars)
{
    qsizetype run = 0;
    while (run < chars.size() && isNumberCharacter(chars.at(run)))
        ++run;
    if (run < 1 || run > 3 || run == chars.size())
        return false;
    const QString &c = chars.at(run);
    if (closingListMarks.contains(c))
        return true;
    if (c == "." || c == ":") {
        if (run + 1 == chars.size())
            return true;
        return !isNumberCharacter(chars.at(run + 1));
    }
    return false;
}

QString rowText(const Pieces &row)
{
    QString text = row.first().text;
    for (qsizetype i = 1; i < row.size(); ++i) {
        const Piece &previous = row.at(i - 1), &piece = row.at(i);
        double gap = piece.box.left() - previous.box.right();
        double height = std::max(previous.box.height(), piece.box.height());
        if (isCJKOrFullWidth(lastScalar(previous.text)) && isCJKOrFullWidth(firstScalar(piece.text))
            && gap < 1.2 * height)
            text += piece.text;
        else
            text += ' ' + piece.text;
    }
    return text;
}

double characterWidth(const QRectF &box, const QString &text)
{
    return box.width() / std::max(1.0, fullWidthUnits(text));
}

// Whether a row's pieces stand apart by more than words of text do (two character widths): a
// menu item and its shortcut, a label and its value. Such a row is one item, however wide.
bool spreadApart(const Pieces &row)
{
    for (qsizetype i = 1; i < row.size(); ++i) {
        const Piece &previous = row.at(i - 1), &piece = row.at(i);
        const double width =
            std::max(characterWidth(previous.box, previous.text), characterWidth(piece.box, piece.text));
        if (piece.box.left() - previous.box.right() > 2 * width)
            return true;
    }
    return false;
}

struct Column {
    double rightEdge = 0;
    double typicalLineGap = 0;
};

// Whether `text` ends with a call, a name with its arguments right after it ("path(index, 2)"): a
// line of code, which ends its statement however far it reaches, where prose puts a space before
// a bracket.
bool endsWithACall(const QString &text)
{
    static const QRegularExpression call(QStringLiteral("[\\w\\]]\\(.*\\)\\s*$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return call.match(text).hasMatch();
}

// Whether `text` opens with the mark of a comment in code ("# ", "// "): code does not wrap, and
// the statement below a comment is no part of it.
bool opensAComment(const QString &text)
{
    static const QRegularExpression comment(QStringLiteral("^\\s*(#|//)\\s"));
    return comment.match(text).hasMatch();
}

// Whether row `text`/`box` continues the paragraph that the previous row is in.
bool continuesParagraph(const QString &previousText, const QRectF &previousBox, const QString &text, const QRectF &box,
                        const Column &column)
{
    QStringList previousChars = characters(previousText);
    if (previousChars.size() < 4)
        return false;
    QStringList chars = characters(text);
    if (chars.isEmpty())
        return false;
    if (sentenceEnds.contains(previousChars.last()) || endsWithACall(previousText) || opensAComment(previousText))
        return false;
    if (lineStartMarks.contains(chars.first()))
        return false;
    if (startsWithListNumber(chars))
        return false;

    double h = std::max(previousBox.height(), box.height());
    if (!(h > 0))
        return false;
    if (std::fabs(previousBox.height() - box.height()) > 0.4 * h)
        return false;
    double gap = box.top() - previousBox.bottom();
    if (gap > std::min(std::max(0.75 * h, column.typicalLineGap), 1.5 * h))
        return false;

    double cw = characterWidth(previousBox, previousText);
    if (box.left() < previousBox.left() - 1.5 * cw || box.left() > previousBox.left() + 4 * cw)
        return false;

    double room = column.rightEdge - previousBox.right();
    double allowance;
    if (isCJKOrFullWidth(firstScalar(text))) {
        allowance = 3.5 * cw;
    } else {
        QString firstWord;
        for (const QString &c : chars) {
            if (isWhitespaceCharacter(c) || isCJK(*firstScalar(c)))
                break;
            firstWord += c;
        }
        allowance = 1.5 * cw + std::max(1.0, fullWidthUnits(firstWord)) * characterWidth(box, text);
    }
    return room <= allowance;
}

// The runs of rows (first and last index) of `boxes`, from top to bottom, that stand at one pitch
// with more room between them than wrapped text leaves: three rows or more, each step within a
// sixth of the first (a menu's separators add a little). A menu's items or a list's entries are
// one to a row; most of them end far from the widest, and where such a list's widest items reach
// it, they still end there.
QList<std::pair<qsizetype, qsizetype>> looseListsOfRows(const QList<QRectF> &boxes)
{
    QList<std::pair<qsizetype, qsizetype>> runs;
    auto loose = [&](qsizetype k) {
        return boxes.at(k).top() - boxes.at(k - 1).bottom()
               > 0.75 * std::max(boxes.at(k).height(), boxes.at(k - 1).height());
    };
    for (qsizetype first = 0; first + 2 < boxes.size();) {
        const double pitch = boxes.at(first + 1).top() - boxes.at(first).top();
        qsizetype last = first;
        while (last + 1 < boxes.size() && loose(last + 1)
               && std::fabs(boxes.at(last + 1).top() - boxes.at(last).top() - pitch) <= pitch / 6)
            ++last;
        if (last - first >= 2)
            runs.append({first, last});
        first = std::max(first + 1, last);
    }
    return runs;
}

// Whether two boxes share a row: they overlap by nearly half the lower one's height.
bool linesUp(const QRectF &a, const QRectF &b)
{
    const double overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return overlap >= 0.45 * std::min(a.height(), b.height());
}

// The pieces of `s` (sorted by their left edges) that start where s[at] does, within `tolerance`.
Pieces startingAt(const Pieces &s, qsizetype at, double tolerance)
{
    Pieces edge;
    for (qsizetype k = at; k < s.size() && s.at(k).box.left() <= s.at(at).box.left() + tolerance; ++k)
        edge.append(s.at(k));
    return edge;
}

// Whether s[at] (of pieces sorted by their left edges) starts a column of a table: at least three
// rows start where it does, within half a line height (`lineHeight` is across), and two more such
// columns have at least three of their pieces in those rows and few between them. Labels beside
// their values, or names beside their times, make two columns, which read row by row.
bool startsATableColumn(const Pieces &s, qsizetype at, double lineHeight)
{
    const double tolerance = 0.5 * lineHeight;
    const Pieces edge = startingAt(s, at, tolerance);
    const QList<Pieces> edgeRows = groupIntoRows(edge);
    if (edge.size() < 3 || edgeRows.size() < 3)
        return false;
    // A column of the table keeps to its rows, though some of its cells may be lost; a pane
    // beside it, or the lines under a list's names, have rows of their own between them.
    const QRectF span = unionOf(edge);
    // The rows' pitch is their closest step: a lost cell leaves a wider one.
    double pitch = span.height();
    for (qsizetype k = 1; k < edgeRows.size(); ++k)
        pitch = std::min(pitch, unionOf(edgeRows.at(k)).center().y() - unionOf(edgeRows.at(k - 1)).center().y());
    int columns = 1;
    for (qsizetype k = 0; k < s.size() && columns < 3;) {
        const Pieces other = startingAt(s, k, tolerance);
        k += other.size();
        if (other.first().box.left() == edge.first().box.left())
            continue;
        const auto shared = std::count_if(other.begin(), other.end(), [&](const Piece &p) {
            return std::any_of(edge.begin(), edge.end(), [&](const Piece &e) { return linesUp(e.box, p.box); });
        });
        const auto between = std::count_if(other.begin(), other.end(), [&](const Piece &p) {
            const double y = p.box.center().y();
            return y > span.top() && y < span.bottom()
                   && std::none_of(edge.begin(), edge.end(), [&](const Piece &e) { return linesUp(e.box, p.box); })
                   && std::any_of(edge.begin(), edge.end(), [&](const Piece &e) {
                          return std::fabs(e.box.center().y() - y) < 0.75 * pitch;
                      });
        });
        if (shared >= 3 && 4 * between <= shared)
            ++columns;
    }
    return columns >= 3;
}

// Whether `pieces` end at one right edge, within `tolerance`, but start at no one left edge: items
// set flush right in their rows (a menu's shortcuts, a list's sizes), where lines of text start at
// one edge.
bool flushRightOnly(const Pieces &pieces, double tolerance)
{
    const auto [fewestRight, mostRight] = std::minmax_element(
        pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.box.right() < b.box.right(); });
    const auto [fewestLeft, mostLeft] = std::minmax_element(
        pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.box.left() < b.box.left(); });
    return mostRight->box.right() - fewestRight->box.right() <= tolerance
           && mostLeft->box.left() - fewestLeft->box.left() > 2 * tolerance;
}

// Whether the pieces right of a gutter `gutter` wide trail the rows on its left (a menu's
// shortcuts, a list's times beside its names, a value beside some of the labels) rather than make
// a column of their own: each lines up with a row on the left, and either is narrower than the
// gutter, or stands flush right in rows of its own, or clearly fewer rows have one than the left
// has beside them. A column of text fills every row with lines wider than the gutter that start
// at one edge; a pane beside another has rows of its own. Short items may stand beside one row
// whose text the engine lost (a faint name in a list). `lineHeight` is measured across.
bool trailsRows(const Pieces &left, const Pieces &right, double gutter, double lineHeight)
{
    QList<QRectF> leftRows;
    for (const Pieces &row : groupIntoRows(left))
        leftRows.append(unionOf(row));
    const QList<Pieces> rightRows = groupIntoRows(right);
    const auto alone = std::count_if(rightRows.begin(), rightRows.end(), [&](const Pieces &row) {
        const QRectF box = unionOf(row);
        return std::none_of(leftRows.begin(), leftRows.end(), [&](const QRectF &r) { return linesUp(r, box); });
    });
    if (std::all_of(right.begin(), right.end(), [&](const Piece &p) { return p.box.width() < gutter; })
        || (rightRows.size() >= 2 && flushRightOnly(right, 0.5 * lineHeight)))
        return alone == 0 || (alone == 1 && rightRows.size() >= 3);
    if (alone > 0)
        return false;
    const QRectF span = unionOf(right);
    const auto beside = std::count_if(leftRows.begin(), leftRows.end(), [&](const QRectF &r) {
        return r.center().y() >= span.top() && r.center().y() <= span.bottom();
    });
    return double(rightRows.size()) <= 0.85 * double(beside);
}

} // namespace

QList<Pieces> groupIntoRows(const Pieces &pieces)
{
    Pieces sorted = pieces;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Piece &a, const Piece &b) { return a.box.center().y() < b.box.center().y(); });

    QList<Row> rows;
    for (const Piece &piece : sorted) {
        double ph = piece.box.height(), mid = piece.box.center().y();
        std::optional<qsizetype> best;
        double bestDistance = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const Row &row = rows.at(i);
            double rh = row.height();
            double minH = std::min(ph, rh), maxH = std::max(ph, rh);
            double overlap = std::min(piece.box.bottom(), row.maxY) - std::max(piece.box.top(), row.minY);
            double d = std::fabs(row.centre() - mid);
            bool candidate = (minH > 0 && overlap >= 0.45 * minH && d < 0.65 * maxH) || (maxH > 0 && d < 0.4 * maxH);
            if (candidate && (!best || d < bestDistance)) {
                best = i;
                bestDistance = d;
            }
        }
        if (best)
            rows[*best].add(piece);
        else
            rows.append(Row(piece));
    }

    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.centre() < b.centre(); });
    QList<Pieces> out;
    for (Row &row : rows) {
        std::stable_sort(row.items.begin(), row.items.end(),
                         [](const Piece &a, const Piece &b) { return a.box.left() < b.box.left(); });
        out.append(row.items);
    }
    return out;
}

namespace {

Pieces byLeftEdge(Pieces pieces)
{
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece &a, const Piece &b) { return a.box.left() < b.box.left(); });
    return pieces;
}

// Where `s` (pieces sorted by their left edges) parts into columns, the index of the first piece
// right of the widest gutter with at least three rows on each side; a table's columns are told by
// the rows of all of `page`.
std::optional<qsizetype> columnSplit(const Pieces &s, double aspect, const Pieces &page)
{
    QList<double> heights;
    for (const Piece &p : s)
        heights.append(p.box.height() * aspect);
    const double lineHeight = median(heights);
    double minimumGutter = std::max(2 * lineHeight, 0.05);

    std::optional<qsizetype> split;
    double bestGap = 0;
    double right = s.first().box.right();
    for (qsizetype i = 1; i < s.size(); ++i) {
        double gap = s.at(i).box.left() - right;
        right = std::max(right, s.at(i).box.right());
        if (!(gap >= lineHeight && gap > 0) || (split && gap <= bestGap))
            continue;
        const bool tableColumn = startsATableColumn(page, page.indexOf(s.at(i)), lineHeight);
        if (!tableColumn && gap < minimumGutter)
            continue;
        // The pieces up to the next gap: what stands right beside this gutter. Times beside a
        // message list's senders trail its rows even where a reading pane lies beyond them.
        qsizetype end = i + 1;
        for (double nextRight = s.at(i).box.right();
             end < s.size() && s.at(end).box.left() - nextRight < lineHeight; ++end)
            nextRight = std::max(nextRight, s.at(end).box.right());
        const Pieces before = s.mid(0, i), after = s.mid(i), beside = s.mid(i, end - i);
        if (groupIntoRows(before).size() >= 3 && groupIntoRows(after).size() >= 3
            && (tableColumn
                || (!trailsRows(before, after, gap, lineHeight) && !trailsRows(before, beside, gap, lineHeight)))) {
            split = i;
            bestGap = gap;
        }
    }
    return split;
}

QString readColumns(const Pieces &pieces, double aspect, const Pieces &page);

// `s` (sorted by their left edges) read as the columns either side of `split`.
QString readParted(const Pieces &s, qsizetype split, double aspect, const Pieces &page)
{
    QString left = readColumns(s.mid(0, split), aspect, page), rest = readColumns(s.mid(split), aspect, page);
    if (!left.isEmpty() && !rest.isEmpty())
        return left + '\n' + rest;
    return left.isEmpty() ? rest : left;
}

// A row above all the others (a window's title) may run over the gutter between the panes
// below it; then it is read first and the panes after it.
std::optional<QString> readBelowHeading(const Pieces &pieces, double aspect, const Pieces &page)
{
    const QList<Pieces> rows = groupIntoRows(pieces);
    if (rows.size() < 4)
        return std::nullopt;
    const Pieces &heading = rows.first();
    Pieces rest;
    for (qsizetype k = 1; k < rows.size(); ++k)
        rest += rows.at(k);
    if (unionOf(heading).bottom() > unionOf(rest).top())
        return std::nullopt;
    if (rest.size() < 6)
        return std::nullopt;
    rest = byLeftEdge(rest);
    const std::optional<qsizetype> split = columnSplit(rest, aspect, page);
    if (!split)
        return std::nullopt;
    return formatSingleColumn(heading) + '\n' + readParted(rest, *split, aspect, page);
}

// `pieces` read as lines() reads them.
QString readColumns(const Pieces &pieces, double aspect, const Pieces &page)
{
    if (pieces.isEmpty())
        return {};
    if (pieces.size() < 6)
        return formatSingleColumn(pieces);

    const Pieces s = byLeftEdge(pieces);
    if (const std::optional<qsizetype> split = columnSplit(s, aspect, page))
        return readParted(s, *split, aspect, page);
    if (std::optional<QString> read = readBelowHeading(pieces, aspect, page))
        return *read;
    return formatSingleColumn(pieces);
}

} // namespace

QString lines(const Pieces &pieces, double aspect)
{
    return readColumns(pieces, aspect, byLeftEdge(pieces));
}

QString formatSingleColumn(const Pieces &pieces)
{
    if (pieces.isEmpty())
        return {};
    QList<Pieces> rows = groupIntoRows(pieces);
    QStringList texts;
    QList<QRectF> boxes;
    for (const Pieces &row : rows) {
        texts.append(rowText(row));
        boxes.append(unionOf(row));
    }

    Column column;
    QList<double> rowHeights;
    for (const QRectF &box : boxes) {
        column.rightEdge = std::max(column.rightEdge, box.right());
        rowHeights.append(box.height());
    }
    double medianRowHeight = median(rowHeights);
    QList<double> gaps;
    for (qsizetype k = 0; k + 1 < boxes.size(); ++k) {
        double gap = boxes.at(k + 1).top() - boxes.at(k).bottom();
        if (gap > 0 && gap < medianRowHeight)
            gaps.append(gap);
    }
    column.typicalLineGap = gaps.isEmpty() ? 0 : 1.3 * median(gaps);

    QList<bool> continues(texts.size(), false);
    for (qsizetype i = 1; i < texts.size(); ++i)
        continues[i] = !spreadApart(rows.at(i - 1)) && !spreadApart(rows.at(i))
                       && continuesParagraph(texts.at(i - 1), boxes.at(i - 1), texts.at(i), boxes.at(i), column);
    for (const auto &[first, last] : looseListsOfRows(boxes)) {
        const auto joined = std::count(continues.begin() + first + 1, continues.begin() + last + 1, true);
        if (2 * joined < last - first)
            std::fill(continues.begin() + first + 1, continues.begin() + last + 1, false);
    }

    QStringList paragraphs{texts.first()};
    for (qsizetype i = 1; i < texts.size(); ++i) {
        if (continues.at(i))
            paragraphs.last() += joiner(paragraphs.last(), texts.at(i)) + texts.at(i);
        else
            paragraphs.append(texts.at(i));
    }
    for (QString &paragraph : paragraphs) {
        if (paragraph.startsWith(u'。') && characters(paragraph).value(0) == "。")
            paragraph.replace(0, 1, u'◦');
    }
    return paragraphs.join('\n');
}

QString joiner(const QString &before, const QString &after)
{
    std::optional<char32_t> last = lastScalar(before), first = firstScalar(after);
    if (!last || !first)
        return {};
    if (isCJK(*last) && isCJK(*first))
        return {};
    if (isGeneralPunctuation(*last) || isGeneralPunctuation(*first)) {
        auto plain = [](char32_t s) { return !isGeneralPunctuation(s) && !isWhitespace(s); };
        QList<uint> a = before.toUcs4(), b = after.toUcs4();
        auto lastPlain = std::find_if(a.rbegin(), a.rend(), plain);
        auto firstPlain = std::find_if(b.begin(), b.end(), plain);
        if (lastPlain != a.rend() && firstPlain != b.end() && isCJK(*lastPlain) && isCJK(*firstPlain))
            return {};
    }
    if (isCJKPunctuationOrFullWidth(*last) || isCJKPunctuationOrFullWidth(*first))
        return {};
    if (characters(before).last() == "-")
        return {};
    return QStringLiteral(" ");
}

} // namespace TextRecognition
