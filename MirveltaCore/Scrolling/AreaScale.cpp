/*
 * Resizes 32-bit images by averaging areas, in two ways. The weighted way builds a table for each
 * axis, saying which source pixels a result pixel covers and by what share, then makes each result
 * row by blending source rows into one line of floats and gathering that line's columns. The other
 * way adds up whole squares of pixels in integers over a run of images stacked one below the
 * other. Neither keeps state between calls, and input they cannot handle gives a null image.
 */
#include "Scrolling/AreaScale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// For each result pixel along one axis, the run of source pixels it covers and the share of each.
struct Taps {
    std::vector<int> first;
    std::vector<int> offset; // into weights; one more entry than results
    std::vector<float> weights;

    // Five source pixels onto two results, with cell 1, resultCell 2.5 and extent 5: result 0
    // spans 0 to 2.5, so lo is 0, hi is 3, and the shares 1, 1 and 0.5 become 0.4, 0.4 and 0.2
    // once divided by their total. Needs at least one source pixel, or the clamps have no valid
    // range.
    Taps(int sources, double cell, double resultCell, double extent, int results)
    {
        first.reserve(size_t(results));
        offset.reserve(size_t(results) + 1);
        for (int o = 0; o < results; ++o) {
            const double a = std::min(o * resultCell, extent), b = std::min((o + 1) * resultCell, extent);
            const int lo = std::clamp(int(std::floor(a / cell)), 0, sources - 1);
            // At least lo + 1, so a result owns one weight or more even when its span is empty;
            // the fallback below relies on that.
            const int hi = std::clamp(int(std::ceil(b / cell)), lo + 1, sources);
            first.push_back(lo);
            offset.push_back(int(weights.size()));
            const size_t start = weights.size();
            double total = 0;
            for (int i = lo; i < hi; ++i) {
                const double share = std::max(std::min(b, std::min((i + 1) * cell, extent)) - std::max(a, i * cell), 0.0);
                weights.push_back(float(share));
                total += share;
            }
            // A result cell past the source's end takes its last pixel.
            if (total <= 0) {
                weights[weights.size() - 1] = 1;
                total = 1;
            }
            // Dividing by the covered total, not by resultCell, keeps the weights adding up to 1
            // where the extent cuts a cell short; edge pixels would darken otherwise.
            for (size_t k = start; k < weights.size(); ++k)
                weights[k] = float(weights[k] / total);
        }
        offset.push_back(int(weights.size()));
    }
    int count(int o) const { return offset[size_t(o) + 1] - offset[size_t(o)]; }
    const float *of(int o) const { return weights.data() + offset[size_t(o)]; }
};

} // namespace

QImage AreaScale::scaled(const QImage &source, QSize size)
{
    if (source.size() == size)
        return source;
    // Must come before the divisions by width and height below.
    if (size.isEmpty())
        return {};
    return resampled(source, QSizeF(1, 1),
                     QSizeF(double(source.width()) / size.width(), double(source.height()) / size.height()),
                     QSizeF(source.size()), size);
}

QImage AreaScale::resampled(const QImage &source, QSizeF cell, QSizeF resultCell, QSizeF extent, QSize size)
{
    if (source.isNull() || size.isEmpty() || source.depth() != 32 || cell.isEmpty() || resultCell.isEmpty())
        return {};
    QImage out(size, source.format());
    if (out.isNull())
        return {};
    const Taps columns(source.width(), cell.width(), resultCell.width(), extent.width(), size.width());
    const Taps rows(source.height(), cell.height(), resultCell.height(), extent.height(), size.height());
    // Four channel sums per source column, reused for each result row. Blending rows first lets
    // the column pass read this line alone.
    std::vector<float> line(size_t(source.width()) * 4);
    for (int y = 0; y < size.height(); ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        const float *rowWeights = rows.of(y);
        for (int k = 0; k < rows.count(y); ++k) {
            const uchar *s = source.constScanLine(rows.first[size_t(y)] + k);
            const float weight = rowWeights[k];
            for (size_t i = 0; i < line.size(); ++i)
                line[i] += weight * float(s[i]);
        }
        uchar *d = out.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            float sum[4] = {0, 0, 0, 0};
            const float *columnWeights = columns.of(x);
            const float *p = line.data() + size_t(columns.first[size_t(x)]) * 4;
            for (int k = 0; k < columns.count(x); ++k, p += 4)
                for (int c = 0; c < 4; ++c)
                    sum[c] += columnWeights[k] * p[c];
            // The weights add up to 1 only within float rounding; the clamp guards the cast to a
            // byte, where 256 would wrap to 0.
            for (int c = 0; c < 4; ++c)
                d[x * 4 + c] = uchar(std::clamp(std::lround(sum[c]), 0L, 255L));
        }
    }
    return out;
}

QImage AreaScale::boxMeans(const std::vector<QImage> &run, int cell)
{
    int width = 0, height = 0;
    QImage::Format format = QImage::Format_Invalid;
    for (const QImage &image : run) {
        if (image.isNull())
            continue;
        if (image.depth() != 32 || (width && image.width() != width))
            return {};
        width = image.width();
        height += image.height();
        format = image.format();
    }
    if (!height || cell < 1)
        return {};
    const int wide = (width + cell - 1) / cell;
    QImage out(wide, (height + cell - 1) / cell, format);
    if (out.isNull())
        return {};
    // Whole integer sums: exact, and far quicker than weighted floats for the many rows this sees.
    std::vector<quint64> sums(size_t(wide) * 4, 0);
    int rowsIn = 0, outRow = 0;
    const auto flush = [&] {
        uchar *d = out.scanLine(outRow++);
        for (int q = 0; q < wide; ++q) {
            // The pixels really in this square: width 10 and cell 4 give three squares, the last 2
            // pixels wide, so n is 8 after four rows. Adding n / 2 before dividing rounds to
            // nearest.
            const quint64 n = quint64(std::min(cell, width - q * cell)) * quint64(rowsIn);
            for (int c = 0; c < 4; ++c)
                d[q * 4 + c] = uchar((sums[size_t(q) * 4 + c] + n / 2) / n);
        }
        std::fill(sums.begin(), sums.end(), 0);
        rowsIn = 0;
    };
    // rowsIn carries over from image to image, so a square can span the seam between two. Null
    // images have height 0 and add nothing.
    for (const QImage &image : run)
        for (int y = 0; y < image.height(); ++y) {
            const uchar *s = image.constScanLine(y);
            quint64 *sum = sums.data();
            for (int x = 0; x < width; x += cell, sum += 4)
                for (int i = x, end = std::min(x + cell, width); i < end; ++i)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += s[i * 4 + c];
            if (++rowsIn == cell)
                flush();
        }
    if (rowsIn)
        flush();
    return out;
}
