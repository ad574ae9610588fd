// The output side of the stitcher: the finished image and the scaled previews.
#include "Scrolling/ScrollStitcher.h"

#include "Logging/Logging.h"
#include "Scrolling/AreaScale.h"

#include <cmath>
#include <cstring>

namespace {

int roundedSize(double value) { return std::max(int(std::lround(value)), 1); }

// Columns [lo, hi) of every row of `source` into `target` from row `top`.
void copyColumns(QImage &target, int top, const QImage &source, int lo, int hi)
{
    const size_t bytes = size_t(hi - lo) * 4;
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(target.scanLine(top + y), source.constScanLine(y) + qsizetype(lo) * 4, bytes);
}

} // namespace

QImage ScrollStitcher::image() const
{
    if (m_strips.empty())
        return {};
    const int lo = m_keptColumns ? m_keptColumns->lower : 0;
    const int hi = m_keptColumns ? m_keptColumns->upper : m_width;
    if (m_strips.size() == 1 && !m_footerHeight) {
        const QImage &strip = m_strips.front();
        // A copy: the strip reads memory that later frames write.
        return strip.copy(lo, 0, hi - lo, strip.height());
    }
    const int total = m_bodyHeight + m_footerHeight;
    QImage out = RowMemory::image(hi - lo, total);
    if (out.isNull())
        return {};
    int y = 0;
    for (const QImage &strip : m_strips) {
        copyColumns(out, y, strip, lo, hi);
        y += strip.height();
    }
    if (!m_footer.isNull())
        copyColumns(out, y, m_footer, lo, hi);

    // Still side bars keep the first frame's look and repeat its last row further down, instead of
    // showing a copy of the bar for every appended strip.
    const int firstRows = std::min(m_bodyHeight, m_firstFrameHeight);
    if (m_bodyHeight > firstRows && firstRows > 0 && m_fixedBands) {
        std::vector<ColumnRange> ranges;
        for (int k = 0; k < FrameSignature::bandCount; ++k) {
            if (!((m_fixedBands >> k) & 1u))
                continue;
            const ColumnRange r{std::max(FrameSignature::bandStart(m_width, k), lo),
                                std::min(FrameSignature::bandStart(m_width, k + 1), hi)};
            if (r.length() <= 0)
                continue;
            if (!ranges.empty() && ranges.back().upper == r.lower)
                ranges.back().upper = r.upper;
            else
                ranges.push_back(r);
        }
        for (const ColumnRange &r : ranges) {
            const uchar *source = out.constScanLine(firstRows - 1) + qsizetype(r.lower - lo) * 4;
            for (int row = firstRows; row < m_bodyHeight; ++row)
                std::memcpy(out.scanLine(row) + qsizetype(r.lower - lo) * 4, source, size_t(r.length()) * 4);
        }
    }
    return out;
}

QImage ScrollStitcher::preview(QSize size)
{
    if (m_strips.empty() || m_width <= 0 || height() <= 0 || size.width() < 1 || size.height() < 1)
        return {};
    const int lo = m_keptColumns ? m_keptColumns->lower : 0;
    const int hi = m_keptColumns ? m_keptColumns->upper : m_width;
    const int kept = hi - lo;
    if (kept >= m_width)
        return fullPreview(QSizeF(size));
    // Made wide enough that the kept columns alone fill the requested width.
    const QImage full = fullPreview(QSizeF(double(size.width()) * m_width / kept, size.height()));
    if (full.isNull())
        return {};
    const double m = double(full.width()) / m_width;
    const int x = std::min(int(std::lround(lo * m)), full.width() - 1);
    const int taken = std::min(std::max(int(std::floor(m * kept)), 1), full.width() - x);
    return full.copy(x, 0, taken, full.height());
}

QImage ScrollStitcher::fullPreview(QSizeF size)
{
    const double w = m_width, h = height();
    const double s = std::min({size.width() / w, 1.0, size.height() / h});
    const int outWidth = roundedSize(w * s), outHeight = roundedSize(h * s);

    // The picture is first reduced to means of squares `cell` pixels wide, a power of two at most
    // half the output's pixel, so that squares start on whole rows: the sealed rows keep theirs,
    // the rest are reduced each time, and the squares are averaged once more into the output.
    // Every pixel of the picture counts, each in its place; the squares, small against the output's
    // pixels, keep the second averaging close to one made from the picture itself.
    const int cell = s < 0.5 ? int(std::exp2(std::floor(std::log2(0.5 / s)))) : 1;
    QImage prefix;
    if (cell > 1 && m_coalescedCount > 0)
        prefix = sealedPrefix(cell);
    const int prefixRows = prefix.isNull() ? 0 : m_previewPrefix->rows;
    // One run with the footer, so that a square may take rows of both.
    const QImage restSquares = AreaScale::boxMeans(
        {m_bodyHeight > prefixRows ? bodyRows(prefixRows, m_bodyHeight - prefixRows) : QImage(), m_footer}, cell);
    QImage squares = restSquares;
    if (!prefix.isNull() && !restSquares.isNull()) {
        squares = QImage(prefix.width(), prefix.height() + restSquares.height(), PixelRows::format);
        if (!squares.isNull()) {
            copyColumns(squares, 0, prefix, 0, prefix.width());
            copyColumns(squares, prefix.height(), restSquares, 0, prefix.width());
        }
    } else if (restSquares.isNull()) {
        squares = prefix;
    }
    QImage out = squares.isNull() ? QImage()
                                  : AreaScale::resampled(squares, QSizeF(cell, cell), QSizeF(w / outWidth, h / outHeight),
                                                         QSizeF(w, h), QSize(outWidth, outHeight));
    if (out.isNull())
        qCWarning(lcCapture) << "No memory for a preview of" << outWidth << "x" << outHeight;
    return out;
}

QImage ScrollStitcher::sealedPrefix(int cell)
{
    const auto sealed = size_t(m_coalescedCount);
    bool reusable = m_previewPrefix && m_previewPrefix->cell == cell && m_previewPrefix->strips.size() <= sealed;
    for (size_t i = 0; reusable && i < m_previewPrefix->strips.size(); ++i)
        reusable = m_previewPrefix->strips[i] == m_strips[i].cacheKey();
    if (reusable && m_previewPrefix->strips.size() == sealed)
        return m_previewPrefix->image;

    const QImage base = reusable ? m_previewPrefix->image : QImage();
    // The strips lie one after another in the body: the rows not yet reduced are one run of it.
    const int fromRow = reusable ? m_previewPrefix->rows : 0;
    int sealedRows = 0;
    for (size_t i = 0; i < sealed; ++i)
        sealedRows += m_strips[i].height();
    const int toRow = sealedRows / cell * cell;
    QImage image = base;
    if (toRow > fromRow) {
        const QImage lower = AreaScale::boxMeans({bodyRows(fromRow, toRow - fromRow)}, cell);
        image = lower.isNull() ? QImage() : QImage(lower.width(), toRow / cell, PixelRows::format);
        if (image.isNull()) {
            qCWarning(lcCapture) << "No memory for a preview prefix of" << m_width / cell << "x" << toRow / cell;
            return {};
        }
        if (!base.isNull())
            std::memcpy(image.bits(), base.constBits(), size_t(base.sizeInBytes()));
        copyColumns(image, base.height(), lower, 0, lower.width());
    }
    PreviewPrefix prefix{cell, {}, std::max(toRow, fromRow), image};
    for (size_t i = 0; i < sealed; ++i)
        prefix.strips.push_back(m_strips[i].cacheKey());
    m_previewPrefix = std::move(prefix);
    return image;
}
