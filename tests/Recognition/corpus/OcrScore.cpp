/*
 * Scores a reading against the truth by Levenshtein distance over code points, then follows one
 * cheapest alignment back to see which script-dependent characters came through unchanged. Both
 * texts pass through the same filter first, so the counts refer to what it leaves. Pages are
 * pooled by adding counts, which weights each by its length.
 */
#include "OcrScore.h"

#include "OcrCorpus.h"

#include <algorithm>
#include <QList>
#include <vector>

namespace {

uint folded(uint s)
{
    // These forms keep ASCII order at a fixed distance: 0xFF0C - 0xFEE0 = 0x2C, a comma.
    if (s >= 0xFF01 && s <= 0xFF5E)
        return s - 0xFEE0;
    switch (s) {
    case 0x3001: return ',';
    case 0x3002: return '.';
    case 0x201C:
    case 0x201D: return '"';
    case 0x2018:
    case 0x2019: return '\'';
    default: return s;
    }
}

QList<uint> visible(const QString &text, bool foldPunctuation)
{
    QList<uint> out;
    for (uint s : text.toUcs4()) {
        if (!QChar::isSpace(s))
            out.append(foldPunctuation ? folded(s) : s);
    }
    return out;
}

} // namespace

OcrScore &OcrScore::operator+=(const OcrScore &o)
{
    errors += o.errors;
    length += o.length;
    scriptRight += o.scriptRight;
    scriptCharacters += o.scriptCharacters;
    return *this;
}

OcrScore OcrScore::of(const QString &truth, const QString &reading, bool foldPunctuation)
{
    const QList<uint> a = visible(truth, foldPunctuation), b = visible(reading, foldPunctuation);
    const size_t n = size_t(a.size()), m = size_t(b.size());
    // Cell (i, j) is the cost of turning the first i truth characters into the first j read ones,
    // hence the extra row and column for empty prefixes.
    std::vector<int> d((n + 1) * (m + 1));
    auto at = [&](size_t i, size_t j) -> int & { return d[i * (m + 1) + j]; };
    for (size_t i = 0; i <= n; ++i)
        at(i, 0) = int(i);
    for (size_t j = 0; j <= m; ++j)
        at(0, j) = int(j);
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j)
            at(i, j) =
                std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1)});

    OcrScore score;
    score.errors = at(n, m);
    score.length = qsizetype(n);
    const auto &forms = OcrCorpus::otherScriptForms();
    for (uint s : a) {
        if (s <= 0xFFFF && forms.contains(QChar(char16_t(s))))
            ++score.scriptCharacters;
    }
    // Walk one optimal alignment back to see what each such character was read as.
    for (size_t i = n, j = m; i > 0 && j > 0;) {
        // Matches and substitutions are tried before gaps. Once i or j is 0 only gaps remain,
        // which cannot hold a match, so the walk may stop.
        if (at(i, j) == at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1)) {
            if (a[i - 1] == b[j - 1] && a[i - 1] <= 0xFFFF && forms.contains(QChar(char16_t(a[i - 1]))))
                ++score.scriptRight;
            --i, --j;
        } else if (at(i, j) == at(i - 1, j) + 1) {
            --i;
        } else {
            --j;
        }
    }
    return score;
}
