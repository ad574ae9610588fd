// The output side of the stitcher: the finished image and the scaled previews.
#include "Scrolling/ScrollStitcher.h"

#include "Logging/Logging.h"

#include <cmath>
#include <cstring>
#include <QPainter>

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
    QImage out(outWidth, outHeight, PixelRows::format);
    if (out.isNull()) {
        qCWarning(lcCapture) << "No memory for a preview of" << outWidth << "x" << outHeight;
        return {};
    }
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(outWidth / w, outHeight / h);

    // Sealed strips come from a copy kept at the output scale rounded up to a power of two.
    double p = std::min(size.width() / w, 1.0);
    if (s < p)
        p = std::min(std::exp2(std::ceil(std::log2(s))), p);
    size_t next = 0;
    int y = 0;
    if (m_coalescedCount > 0 && p < 1) {
        const QImage prefix = sealedPrefix(p);
        if (!prefix.isNull()) {
            painter.drawImage(QRectF(0, 0, w, m_previewPrefix->rows), prefix);
            next = m_previewPrefix->strips.size();
            y = m_previewPrefix->rows;
        }
    }
    for (; next < m_strips.size(); ++next) {
        const QImage &strip = m_strips[next];
        painter.drawImage(QRectF(0, y, w, strip.height()), strip);
        y += strip.height();
    }
    if (!m_footer.isNull())
        painter.drawImage(QRectF(0, y, w, m_footerHeight), m_footer);
    painter.end();
    return out;
}

QImage ScrollStitcher::sealedPrefix(double scale)
{
    const auto sealed = size_t(m_coalescedCount);
    bool reusable = m_previewPrefix && m_previewPrefix->scale == scale && m_previewPrefix->strips.size() <= sealed;
    for (size_t i = 0; reusable && i < m_previewPrefix->strips.size(); ++i)
        reusable = m_previewPrefix->strips[i] == m_strips[i].cacheKey();
    if (reusable && m_previewPrefix->strips.size() == sealed)
        return m_previewPrefix->image;

    const size_t from = reusable ? m_previewPrefix->strips.size() : 0;
    const QImage base = reusable ? m_previewPrefix->image : QImage();
    const int baseRows = reusable ? m_previewPrefix->rows : 0;
    int added = 0;
    for (size_t i = from; i < sealed; ++i)
        added += m_strips[i].height();
    const int prefixWidth = roundedSize(m_width * scale);
    const int lowerHeight = roundedSize(scale * added);
    QImage image(prefixWidth, base.height() + lowerHeight, PixelRows::format);
    if (image.isNull()) {
        qCWarning(lcCapture) << "No memory for a preview prefix of" << prefixWidth << "x" << image.height();
        return {};
    }
    if (!base.isNull())
        std::memcpy(image.bits(), base.constBits(), size_t(base.sizeInBytes()));
    std::memset(image.scanLine(base.height()), 0, size_t(image.bytesPerLine()) * size_t(lowerHeight));
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(0, base.height());
        painter.scale(double(prefixWidth) / m_width, double(lowerHeight) / added);
        int y = 0;
        for (size_t i = from; i < sealed; ++i) {
            painter.drawImage(QRectF(0, y, m_width, m_strips[i].height()), m_strips[i]);
            y += m_strips[i].height();
        }
    }
    PreviewPrefix prefix{scale, {}, baseRows + added, image};
    for (size_t i = 0; i < sealed; ++i)
        prefix.strips.push_back(m_strips[i].cacheKey());
    m_previewPrefix = std::move(prefix);
    return image;
}
