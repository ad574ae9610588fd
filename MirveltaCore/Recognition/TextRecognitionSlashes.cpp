#include "Recognition/TextRecognitionSlashes.h"

#include "Recognition/TextRecognitionCharacters.h"
#include "Recognition/TextRecognitionInk.h"
#include "Recognition/TextRecognitionLatin.h"

#include <algorithm>
#include <cmath>
#include <QRegularExpression>
#include <vector>

namespace TextRecognition {
namespace {

// Whether `part` of `ink` on the line `row` is a slash: one stroke that starts near the top of the
// line and reaches most of the way down, each of its rows one short run of ink, leaning
// right from its foot to its top. A letter l or I leans not at all, j starts at the x-height, y and V
// fork, 7 and f hold a bar across.
bool isSlash(const Ink &ink, const QRect &part, const QRect &row)
{
    if (10 * part.height() < 6 * row.height() || 4 * (part.top() - row.top()) > row.height()
        || 4 * part.width() < part.height() || 10 * part.width() > 7 * part.height())
        return false;
    const int band = std::max(1, part.height() / 4);
    double top = 0, bottom = 0;
    int inTop = 0, inBottom = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        int runs = 0, run = 0, longest = 0;
        for (int x = part.left(); x <= part.right(); ++x) {
            if (!ink.at(x, y)) {
                run = 0;
                continue;
            }
            runs += run == 0;
            longest = std::max(longest, ++run);
            if (y < part.top() + band) {
                // A slash's top is at its right; a 7's bar runs from its left.
                if (10 * (x - part.left()) < 4 * part.width())
                    return false;
                top += x;
                ++inTop;
            } else if (y > part.bottom() - band) {
                bottom += x;
                ++inBottom;
            }
        }
        if (runs > 1 || 2 * longest > part.width() + 2)
            return false;
    }
    return inTop > 0 && inBottom > 0 && top / inTop - bottom / inBottom >= 0.5 * part.width();
}

// For each of `read` (the places of the slashes a reading holds, in order), the one of `ink` (the
// places of the slashes in the ink, in order, at least as many) it stands for: matched in order,
// as near one another as can be.
QList<qsizetype> matchedInOrder(const QList<double> &read, const QList<double> &ink)
{
    const auto n = read.size(), m = ink.size();
    // cost[i][j]: the least distance over the first i of `read` matched among the first j of `ink`.
    constexpr double never = 1e18;
    std::vector<std::vector<double>> cost(size_t(n + 1), std::vector<double>(size_t(m + 1), 0));
    for (qsizetype i = 1; i <= n; ++i)
        for (qsizetype j = 0; j <= m; ++j)
            cost[i][j] =
                j < i ? never : std::min(cost[i][j - 1], cost[i - 1][j - 1] + std::abs(ink.at(j - 1) - read.at(i - 1)));
    QList<qsizetype> matched(n, -1);
    for (qsizetype i = n, j = m; i > 0; --j)
        if (cost[i][j] != cost[i][j - 1])
            matched[--i] = j - 1;
    return matched;
}

} // namespace

QString slashesByInk(const QString &text, const Words &words, const QImage &grey, const QRectF &line)
{
    // What the engine reads a slash for: letters that seldom stand beside one in a name, and those
    // that often do where a name cannot start (before a path's first name), and figures in a date.
    static const QString readFor = QStringLiteral("yIVAJ|!"), readForFirst = QStringLiteral("lifj71");
    if (!std::any_of(text.begin(), text.end(), [](QChar c) { return readFor.contains(c) || readForFirst.contains(c); }))
        return text;
    const QRect row = pixelsOf(line, grey);
    if (row.height() < 8)
        return text;
    const Ink ink = Ink::of(grey, row.intersected(grey.rect()));
    if (!ink.any())
        return text;
    QList<double> slashes;
    for (const QRect &part : inkParts(ink))
        if (isSlash(ink, part, row))
            slashes.append(part.center().x());
    if (slashes.isEmpty())
        return text;
    auto partOfAName = [](QChar c) { return isLatinLetter(c) || (c.isDigit() && c.unicode() < 128) || c == '_'; };
    QString out = text;
    for (const Word &word : words) {
        if (word.start < 0 || word.start + word.length > text.size())
            continue;
        const QRect box = pixelsOf(word.box, grey);
        QList<double> inWord;
        for (double x : slashes)
            if (x >= box.left() && x <= box.right())
                inWord.append(x);
        const QString own = text.mid(word.start, word.length);
        if (inWord.size() <= own.count('/') || own.contains('+'))
            continue;
        // A figure stands for a slash only between the parts of a date.
        static const QRegularExpression date(QStringLiteral("(?:19|20)\\d\\d[71]\\d\\d[71]\\d\\d"));
        const QRegularExpressionMatch dated = date.match(own);
        auto mayBeASlash = [&](qsizetype k) {
            if (dated.hasMatch() && (k == dated.capturedStart() + 4 || k == dated.capturedStart() + 7))
                return true;
            return readFor.contains(own.at(k))
                   || (k == 0 && readForFirst.contains(own.at(k)) && own.size() > 1 && own.at(1).isLower());
        };
        // Where each character stands, its width told by its kind.
        const double scale = double(box.width()) / std::max(0.1, fullWidthUnits(own));
        QList<double> centres;
        double units = 0;
        for (qsizetype k = 0; k < own.size(); ++k) {
            const double width = fullWidthUnits(own.mid(k, 1));
            centres.append(box.left() + (units + width / 2) * scale);
            units += width;
        }
        // The slashes read take the slashes of ink in order, as near their places as can be; they
        // and the word's ends anchor the places of the others.
        QList<qsizetype> read;
        QList<double> readAt;
        for (qsizetype k = 0; k < own.size(); ++k)
            if (own.at(k) == '/') {
                read.append(k);
                readAt.append(centres.at(k));
            }
        const QList<qsizetype> matched = matchedInOrder(readAt, inWord);
        QList<std::pair<double, double>> anchors{{double(box.right()), double(own.size()) - 0.5}};
        QList<bool> taken(inWord.size(), false);
        for (qsizetype i = 0; i < read.size(); ++i) {
            taken[matched.at(i)] = true;
            anchors.append({inWord.at(matched.at(i)), double(read.at(i))});
        }
        anchors.append({double(box.left()), -0.5});
        std::sort(anchors.begin(), anchors.end());
        // Each slash of ink left over is the letter or figure read nearest its place between the
        // anchors about it, within a character, beside a name.
        for (qsizetype j = 0; j < inWord.size(); ++j) {
            if (taken.at(j))
                continue;
            const double x = inWord.at(j);
            const auto after = std::lower_bound(anchors.begin(), anchors.end(), std::pair(x, -1.0));
            if (after == anchors.begin() || after == anchors.end())
                continue;
            const auto before = after - 1;
            const double span = std::max(1.0, after->first - before->first);
            const double place = before->second + (x - before->first) / span * (after->second - before->second);
            qsizetype chosen = -1;
            for (auto k = std::max<qsizetype>(0, qsizetype(std::floor(place - 1))); k < own.size(); ++k) {
                const auto at = double(k);
                if (at > place + 1)
                    break;
                const bool besideAName =
                    (k > 0 && partOfAName(own.at(k - 1))) || (k + 1 < own.size() && partOfAName(own.at(k + 1)));
                if (mayBeASlash(k) && out.at(word.start + k) != '/' && at > before->second && at < after->second
                    && besideAName && (chosen < 0 || std::abs(at - place) < std::abs(double(chosen) - place)))
                    chosen = k;
            }
            if (chosen >= 0)
                out[word.start + chosen] = '/';
        }
    }
    return out;
}

} // namespace TextRecognition
