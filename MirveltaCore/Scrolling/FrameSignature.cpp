/*
 * Reduces a frame to hashes and gray samples, then compares two such reductions to find how far
 * the content scrolled between them. Matching first strips equal rows at the top and bottom, then
 * scores each possible shift on the rows between, trusting rows with detail more than flat ones.
 * If the full width gives no answer, bands that stand still are set aside and the rest is tried
 * again. The bands found fixed can then be turned into the exact range of columns that scroll.
 * After construction the methods only read, and both frames must have the same size for a match.
 */
#include "Scrolling/FrameSignature.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// 64-bit FNV-1a over 64-bit units.
constexpr quint64 hashBasis = 0xcbf29ce484222325ull;
constexpr quint64 hashPrime = 0x100000001b3ull;
// The result depends on the order of the units, so swapped pixels or rows give another hash.
inline quint64 mix(quint64 hash, quint64 unit) { return (hash ^ unit) * hashPrime; }

constexpr int bands = FrameSignature::bandCount;

inline int grayOf(quint32 pixel)
{
    const int b = int(pixel & 0xff), g = int((pixel >> 8) & 0xff), r = int((pixel >> 16) & 0xff);
    // The weights add up to 256, so white gives exactly 255 and the result fits a byte. The fourth
    // byte plays no part.
    return (29 * b + 150 * g + 77 * r) / 256;
}

inline bool hasBand(BandSet set, int band) { return (set >> band) & 1u; }

} // namespace

// Each row is hashed by band, and the row hash is made from its band hashes. Column hashes grow by
// one pixel per row, so that memory is still read row by row. A frame narrower than 32 pixels has
// empty bands, whose hash stays at the basis.
FrameSignature::FrameSignature(const PixelRows &rows)
    : height(rows.height)
    , width(rows.width)
    , rowHashes(size_t(rows.height))
    , bandHashes(size_t(rows.height) * bands)
    , columnHashes(size_t(rows.width), hashBasis)
    , gray(size_t(rows.height) * bands)
    , texture(size_t(rows.height))
{
    const int w = rows.width;
    std::array<int, bands + 1> edge{};
    for (int k = 0; k <= bands; ++k)
        edge[size_t(k)] = bandStart(w, k);
    std::array<int, bands> sample{};
    // Spread from the first column to the last: at width 1920, sample 1 is column 1919 / 31 = 61
    // and sample 31 is column 1919.
    for (int i = 0; i < bands; ++i)
        sample[size_t(i)] = (w - 1) * i / (bands - 1);
    const quint32 alpha = rows.opaque ? 0xff000000u : 0;
    const quint64 pairAlpha = quint64(alpha) << 32 | alpha;
    quint64 *columns = columnHashes.data();

    for (int y = 0; y < rows.height; ++y) {
        const quint32 *p = rows.row(y);
        quint64 *bandOut = bandHashes.data() + size_t(y) * bands;
        quint64 rowHash = hashBasis;
        for (int k = 0; k < bands; ++k) {
            const int a = edge[size_t(k)], b = edge[size_t(k) + 1];
            quint64 hash = hashBasis;
            int x = a;
            for (; x + 1 < b; x += 2) {
                quint64 unit;
                // Two pixels at once. The copy is needed because a band may start at an odd pixel,
                // where an 8-byte read would not be aligned.
                std::memcpy(&unit, p + x, 8);
                hash = mix(hash, unit | pairAlpha);
            }
            // The last pixel of a band of odd width.
            if (x < b)
                hash = mix(hash, quint64(p[x] | alpha));
            bandOut[k] = hash;
            rowHash = mix(rowHash, hash);
        }
        rowHashes[size_t(y)] = rowHash;

        for (int x = 0; x < w; ++x)
            columns[x] = mix(columns[x], quint64(p[x] | alpha));

        quint8 *g = gray.data() + size_t(y) * bands;
        for (int i = 0; i < bands; ++i)
            g[i] = quint8(grayOf(p[sample[size_t(i)]]));

        int across = 0;
        for (int i = 0; i + 1 < bands; ++i)
            across += std::abs(int(g[i]) - int(g[i + 1]));
        // The mean gray step between neighbouring samples, over 31 pairs; the step from the row
        // above may raise it below.
        int detail = across / (bands - 1);
        if (y > 0) {
            const quint8 *above = g - bands;
            int down = 0;
            for (int i = 0; i < bands; ++i)
                down += std::abs(int(g[i]) - int(above[i]));
            detail = std::max(detail, down / bands);
            // The samples can miss a thin change that the hash sees. Both rows then get at least
            // 1, because matching skips rows whose texture is 0.
            if (rowHash != rowHashes[size_t(y) - 1]) {
                detail = std::max(detail, 1);
                texture[size_t(y) - 1] = std::max(texture[size_t(y) - 1], 1);
            }
        }
        texture[size_t(y)] = detail;
    }
}

bool FrameSignature::hasSamePixels(const FrameSignature &other, BandSet besides) const
{
    if (height != other.height || bandHashes.size() != other.bandHashes.size())
        return false;
    for (int y = 0; y < height; ++y)
        for (int k = 0; k < bands; ++k)
            if (!hasBand(besides, k) && bandHash(y, k) != other.bandHash(y, k))
                return false;
    return true;
}

std::vector<int> FrameSignature::textureIn(const std::vector<int> &list) const
{
    // The cast keeps this a variable: written as size_t(height), the line would declare a
    // function.
    std::vector<int> out(static_cast<size_t>(height));
    if (list.empty())
        return out;
    int pairs = 0;
    // Only bands next to each other form a pair, so a gap left by a fixed band is not taken for
    // detail. The list 0, 1, 2, 5, 6 has three pairs.
    for (size_t k = 0; k + 1 < list.size(); ++k)
        pairs += list[k + 1] == list[k] + 1;
    const int listed = int(list.size());
    for (int y = 0; y < height; ++y) {
        int across = 0;
        for (size_t k = 0; k + 1 < list.size(); ++k)
            if (list[k + 1] == list[k] + 1)
                across += std::abs(grayAt(y, list[k + 1]) - grayAt(y, list[k + 1] - 1));
        int detail = pairs > 0 ? across / pairs : 0;
        if (y > 0) {
            int down = 0;
            bool changed = false;
            for (const int b : list) {
                down += std::abs(grayAt(y, b) - grayAt(y - 1, b));
                changed = changed || bandHash(y, b) != bandHash(y - 1, b);
            }
            detail = std::max(detail, down / listed);
            if (changed) {
                detail = std::max(detail, 1);
                out[size_t(y) - 1] = std::max(out[size_t(y) - 1], 1);
            }
        }
        out[size_t(y)] = detail;
    }
    return out;
}

// A positive shift s means that row y here shows up at row y - s in the later frame. Each s gets
// the mean penalty of its sampled rows, weighted by texture, and the lowest wins if it is good
// enough and has no close rival.
std::optional<int> FrameSignature::verticalShift(const FrameSignature &later, RowRange body, RowRange laterBody,
                                                 const std::vector<int> *list, const std::vector<int> &lhsTexture,
                                                 const std::vector<int> &rhsTexture) const
{
    const int lhsH = body.upper - body.lower, rhsH = laterBody.upper - laterBody.lower;
    const int shorter = std::min(lhsH, rhsH);
    const int minOverlap = shorter < 48 ? 12 : shorter / 4;
    // With both bodies 900 rows in a frame of 1000, the overlap must be 225 and the shift may
    // reach min(675, 666) = 666.
    const int maxShift = std::min(std::max(lhsH, rhsH) - minOverlap, 2 * height / 3);
    if (maxShift < 1 || shorter < minOverlap)
        return std::nullopt;

    struct Candidate {
        int shift;
        double value;
    };
    std::vector<Candidate> candidates;
    const int listed = list ? int(list->size()) : bands;
    for (int s = -maxShift; s <= maxShift; ++s) {
        // Shift 0 is never a candidate, so frames that stand still give no answer here.
        if (s == 0)
            continue;
        // The overlap in rows of this frame: with both bodies at [100, 900) and s = 50 it is [150,
        // 900).
        const int first = std::max(laterBody.lower + s, body.lower);
        const int end = std::min(laterBody.upper + s, body.upper);
        const int overlap = end - first;
        if (overlap < minOverlap)
            continue;
        // Samples about 55 rows however tall the overlap is: 750 rows give a step of 13 and 58
        // samples.
        const int step = overlap <= 54 ? 1 : overlap / 55;
        qint64 weighted = 0, weight = 0;
        int count = 0, good = 0;
        for (int y = first; y < end; y += step) {
            const int ry = y - s;
            const int d = std::max(lhsTexture[size_t(y)], rhsTexture[size_t(ry)]);
            // A row flat in both frames would fit at many shifts and tells nothing.
            if (d <= 0)
                continue;
            bool equal = true;
            if (list) {
                for (const int b : *list)
                    if (bandHash(y, b) != later.bandHash(ry, b)) {
                        equal = false;
                        break;
                    }
            } else {
                equal = rowHashes[size_t(y)] == later.rowHashes[size_t(ry)];
            }
            int e = 0, penalty = 0, w = std::min(d, 14);
            // On a nearly flat row the gray difference is small even for wrong content, so
            // differing hashes count as a full miss, though with little weight.
            if (!equal && d <= 2) {
                e = penalty = 45;
                w = d;
            } else if (!equal) {
                int sum = 0;
                if (list) {
                    for (const int b : *list)
                        sum += std::abs(grayAt(y, b) - later.grayAt(ry, b));
                } else {
                    for (int i = 0; i < bands; ++i)
                        sum += std::abs(grayAt(y, i) - later.grayAt(ry, i));
                }
                e = listed > 0 ? sum / listed : 0;
                // The hashes differ although the samples agree, so this must not pass for an exact
                // match.
                if (e == 0)
                    e = 1;
                penalty = std::min(e, 45);
            }
            weighted += qint64(w) * penalty;
            weight += w;
            ++count;
            good += e <= 7;
        }
        // At least four rows must count and three quarters of them be close: 30 of 40. Counted
        // rows weigh at least 1, so the division is sound.
        if (count > 3 && 4 * good >= 3 * count)
            candidates.push_back({s, double(weighted) / double(weight)});
    }
    if (candidates.empty())
        return std::nullopt;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.value < b.value; });
    const Candidate best = candidates.front();
    if (best.value > 5.0)
        return std::nullopt;
    // Looks for the best rival. Near neighbours of the winner, within 3 rows, are expected to
    // score well and are passed over unless perfect. With a best value of 2.0 a rival below 3.9
    // makes the answer ambiguous, as repeating content does; with 0 the bound is 0.9. Later
    // candidates are no better, so one check is enough.
    for (size_t i = 1; i < candidates.size(); ++i) {
        const Candidate &other = candidates[i];
        if (other.value == 0 || std::abs(other.shift - best.shift) > 3) {
            if (other.value < std::max(1.65 * best.value + 0.6, 0.9))
                return std::nullopt;
            break;
        }
    }
    return best.shift;
}

// Tries the bodies without header and footer first, then the earlier body cut at the previous
// footer, and last the whole frame. The last is skipped when nothing was cut, as it would repeat
// the first.
std::optional<int> FrameSignature::shiftByAttempts(const FrameSignature &later, int header, int bodyEnd,
                                                   int previousFooter, int footer, const std::vector<int> *list,
                                                   const std::vector<int> &lhsTexture,
                                                   const std::vector<int> &rhsTexture) const
{
    const int h = height;
    if (auto s = verticalShift(later, {header, bodyEnd}, {header, bodyEnd}, list, lhsTexture, rhsTexture))
        return s;
    // The earlier frame's body ended where the previous footer began.
    if (footer < previousFooter && header < h - previousFooter)
        if (auto s =
                verticalShift(later, {header, h - previousFooter}, {header, bodyEnd}, list, lhsTexture, rhsTexture))
            return s;
    if (bodyEnd - header < h)
        return verticalShift(later, {0, h}, {0, h}, list, lhsTexture, rhsTexture);
    return std::nullopt;
}

// A bottom band counts as a footer only when it does not also look like scrolled content.
int FrameSignature::checkedFooter(const FrameSignature &later, int footer, int shift) const
{
    const int h = height;
    if (footer < 4 || shift <= 0 || footer + shift >= h)
        return 0;
    // Counts footer rows that are not found shift rows higher in the later frame, where scrolling
    // would have put them. Three such rows are enough, or fewer when the shift itself is below 3.
    int moved = 0;
    for (int r = h - footer; r < h; ++r)
        moved += rowHashes[size_t(r)] != later.rowHashes[size_t(r - shift)];
    return moved >= std::min(shift, 3) ? footer : 0;
}

std::optional<FrameSignature::Match> FrameSignature::verticalMatch(const FrameSignature &later, int previousFooter,
                                                                   BandSet fixedBands) const
{
    const int h = height;
    if (later.height != h || later.width != width)
        return std::nullopt;
    // At 45% each, header and footer leave a tenth of the frame or more for the body: 100 rows of
    // 1000.
    const int limit = 9 * h / 20;
    int header = 0;
    while (header < limit && rowHashes[size_t(header)] == later.rowHashes[size_t(header)])
        ++header;
    int footer = 0;
    while (footer < limit && rowHashes[size_t(h - 1 - footer)] == later.rowHashes[size_t(h - 1 - footer)])
        ++footer;
    // Fewer than four equal rows may be chance and stay in the body.
    if (header < 4)
        header = 0;
    if (footer < 4)
        footer = 0;
    const int bodyEnd = h - footer;

    std::vector<int> list;
    for (int k = 0; k < bands; ++k)
        if (!hasBand(fixedBands, k))
            list.push_back(k);
    std::optional<int> shift;
    // With no fixed bands, whole-row hashes and the stored textures serve, which saves measuring
    // texture again.
    if (fixedBands == 0) {
        shift = shiftByAttempts(later, header, bodyEnd, previousFooter, footer, nullptr, texture, later.texture);
    } else {
        shift = shiftByAttempts(later, header, bodyEnd, previousFooter, footer, &list, textureIn(list),
                                later.textureIn(list));
    }
    if (shift)
        return Match{*shift, checkedFooter(later, footer, *shift), fixedBands};

    // No shift over the whole width: look for bands that stand still (side bars) and match the rest.
    const int from = header == bodyEnd ? 0 : header, to = header == bodyEnd ? h : bodyEnd;
    const int considered = to - from;
    BandSet still = 0;
    for (const int k : list) {
        int same = 0;
        for (int y = from; y < to; ++y)
            same += bandHash(y, k) == later.bandHash(y, k);
        // Still when 95% of the rows are unchanged: 760 of 800. An empty band passes too, hence
        // the second test below.
        if (same * 20 >= considered * 19)
            still |= 1u << k;
    }
    if (!still)
        return std::nullopt;
    std::vector<int> moving;
    for (const int k : list)
        if (!hasBand(still, k))
            moving.push_back(k);
    // Fewer than four bands are too little to rest a shift on.
    if (moving.size() < 4)
        return std::nullopt;
    shift = shiftByAttempts(later, header, bodyEnd, previousFooter, footer, &moving, textureIn(moving),
                            later.textureIn(moving));
    if (!shift)
        return std::nullopt;
    const int s = *shift;
    // A band is still only when content there would have moved had it scrolled.
    BandSet confirmed = 0;
    for (int k = 0; k < bands; ++k) {
        if (!hasBand(still, k))
            continue;
        int evidence = 0;
        // Row y counts when it stayed in place although the row scrolling would have brought to y
        // - s looks different. A blank band never gets such rows and is not reported as fixed.
        for (int y = from; y < to; ++y)
            if (y - s >= 0 && y - s < h && bandHash(y, k) == later.bandHash(y, k)
                && later.bandHash(y - s, k) != bandHash(y, k))
                ++evidence;
        if (evidence > 2)
            confirmed |= 1u << k;
    }
    if (!confirmed)
        return std::nullopt;
    return Match{s, checkedFooter(later, footer, s), fixedBands | confirmed};
}

// Drops the fixed bands at both sides, then trims the first and last moving bands to the pixel.
// Fixed bands in the middle stay inside the range.
std::optional<ColumnRange> FrameSignature::scrollingColumns(BandSet besides, const FrameSignature &earlier) const
{
    // A full set must be turned away here, or the two searches below would run past the last band.
    if (!besides || earlier.width != width || besides == 0xffffffffu)
        return std::nullopt;
    int i = 0, j = bands - 1;
    while (hasBand(besides, i))
        ++i;
    while (hasBand(besides, j))
        --j;
    const auto unchanged = [&](int x) { return columnHashes[size_t(x)] == earlier.columnHashes[size_t(x)]; };
    int left = bandStart(width, i);
    // At width 1920 with bands 0 to 3 fixed, left starts at 240 and stops at 300 at the latest.
    // One changed pixel in a column ends the trimming.
    if (i > 0)
        while (left < bandStart(width, i + 1) && unchanged(left))
            ++left;
    int right = bandStart(width, j + 1);
    if (j < bands - 1)
        while (right - 1 >= bandStart(width, j) && right > left && unchanged(right - 1))
            --right;
    if (right <= left)
        return std::nullopt;
    return ColumnRange{left, right};
}
