#include "Scrolling/ScrollStitcher.h"

#include "Logging/Logging.h"

#include <cmath>
#include <cstring>

namespace {

bool exceedsLimits(qint64 height, qint64 width)
{
    return height > ScrollStitcher::maximumHeight || height * width > ScrollStitcher::maximumPixels;
}

// The region of the frame to read: the crop widened to whole pixels and clipped to the frame.
std::optional<QRect> region(const QImage &frame, const std::optional<QRectF> &crop)
{
    if (!crop)
        return frame.rect();
    const QRectF r = *crop;
    if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height())
        || r.width() <= 0 || r.height() <= 0)
        return std::nullopt;
    const double left = std::max(std::floor(r.x()), 0.0), top = std::max(std::floor(r.y()), 0.0);
    const double right = std::min(std::ceil(r.x() + r.width()), double(frame.width()));
    const double bottom = std::min(std::ceil(r.y() + r.height()), double(frame.height()));
    if (right <= left || bottom <= top)
        return std::nullopt;
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

// Rows [top, top + rows) of an image as a new image.
QImage topRows(const QImage &image, int rows) { return image.copy(0, 0, image.width(), rows); }

} // namespace

ScrollStitcher::Change ScrollStitcher::add(const QImage &frame, std::optional<QRectF> crop)
{
    const bool opaque = frame.format() == QImage::Format_RGB32;
    if (!opaque && frame.format() != QImage::Format_ARGB32_Premultiplied)
        return {};
    if (frame.width() < 32 || frame.height() < 64)
        return {};
    const std::optional<QRect> r = region(frame, crop);
    if (!r || r->height() < 64 || r->width() < 32)
        return {};
    const int w = r->width(), h = r->height();
    if (frame.bytesPerLine() < qsizetype(r->x() + w) * 4 || !frame.constBits())
        return {};
    const PixelRows rows{frame.constBits() + frame.bytesPerLine() * r->y() + qsizetype(r->x()) * 4,
                         frame.bytesPerLine(), w, h, opaque};

    if (!m_reference) {
        if (exceedsLimits(h, w))
            return Change::limitAt(0);
        QImage first = rows.image(0, h);
        if (first.isNull())
            return Change::limitAt(0);
        m_reference.emplace(rows);
        m_width = w;
        m_bodyHeight = h;
        m_firstFrameHeight = h;
        m_strips = {std::move(first)};
        m_coalescedCount = 0;
        return Change::extendedTo(h);
    }

    if (h != m_reference->height || w != m_width) {
        m_needsRecovery = true;
        return {Change::disconnected};
    }

    FrameSignature signature(rows);
    if (signature.rowHashes == m_reference->rowHashes
        || (m_fixedBands && m_reference->hasSamePixels(signature, m_fixedBands))) {
        if (!m_needsRecovery)
            return {};
        m_needsRecovery = false;
        return Change::extendedTo(height());
    }

    const std::optional<FrameSignature::Match> m = m_reference->verticalMatch(signature, m_footerHeight, m_fixedBands);
    if (!m) {
        m_needsRecovery = true;
        return {Change::disconnected};
    }
    if (m->shift < 0) {
        m_needsRecovery = true;
        return {Change::reversed};
    }
    const int shift = m->shift;
    if (exceedsLimits(qint64(m_bodyHeight) + m_footerHeight + shift, w))
        return Change::limitAt(height());

    // Everything is cut before anything changes, so a frame is never half applied.
    const auto fail = [this] {
        m_needsRecovery = true;
        return Change{Change::disconnected};
    };
    const int footerRows = m->footer, oldFooterRows = m_footerHeight, bodyEnd = h - footerRows;
    QImage newFooter;
    if (footerRows > 0) {
        newFooter = rows.image(bodyEnd, h);
        if (newFooter.isNull())
            return fail();
    }
    std::vector<QImage> appended;
    const auto cut = [&](QImage strip) {
        appended.push_back(std::move(strip));
        return !appended.back().isNull();
    };
    if (footerRows < oldFooterRows) {
        const int d = h - oldFooterRows - shift; // where the body ended so far, in this frame
        if (d >= 0) {
            if (bodyEnd - d <= 0 || !cut(rows.image(d, bodyEnd)))
                return fail();
        } else {
            // The rows between lay under the old footer and were never seen: bridge them with it.
            const int gap = -d;
            if (m_footer.isNull() || m_footer.height() < gap || bodyEnd <= 0 || !cut(topRows(m_footer, gap))
                || !cut(rows.image(0, bodyEnd)))
                return fail();
        }
    } else {
        if (bodyEnd - shift < 0 || !cut(rows.image(bodyEnd - shift, bodyEnd)))
            return fail();
        // Those rows of the body now belong to the footer.
        if (footerRows > oldFooterRows && !trimBody(footerRows - oldFooterRows))
            return fail();
    }
    for (QImage &strip : appended) {
        m_bodyHeight += strip.height();
        m_strips.push_back(std::move(strip));
    }
    m_footerHeight = footerRows;
    m_footer = newFooter;

    if (m->fixedBands == m_fixedBands) {
        if (m_keptColumns) {
            if (const auto c = signature.scrollingColumns(m_fixedBands, *m_reference)) {
                const ColumnRange overlap{std::max(c->lower, m_keptColumns->lower),
                                          std::min(c->upper, m_keptColumns->upper)};
                if (overlap.length() > 0)
                    m_keptColumns = overlap;
            }
        }
    } else {
        m_fixedBands = m->fixedBands;
        m_keptColumns = signature.scrollingColumns(m_fixedBands, *m_reference);
    }

    coalesceTail();
    m_reference = std::move(signature);
    m_needsRecovery = false;
    return Change::extendedTo(height());
}

bool ScrollStitcher::trimBody(int rows)
{
    std::vector<QImage> strips = m_strips;
    int remaining = rows;
    while (true) {
        if (strips.empty())
            return false;
        const QImage last = std::move(strips.back());
        strips.pop_back();
        const int stripHeight = last.height();
        if (remaining < stripHeight) {
            QImage kept = topRows(last, stripHeight - remaining);
            if (kept.isNull())
                return false;
            strips.push_back(std::move(kept));
            break;
        }
        remaining -= stripHeight;
        if (remaining == 0)
            break;
    }
    m_strips = std::move(strips);
    m_coalescedCount = std::min(m_coalescedCount, int(m_strips.size()));
    m_bodyHeight -= rows;
    return true;
}

void ScrollStitcher::coalesceTail()
{
    const int pending = int(m_strips.size()) - m_coalescedCount;
    if (pending < coalesceBatchCount)
        return;
    int total = 0;
    for (size_t i = size_t(m_coalescedCount); i < m_strips.size(); ++i)
        total += m_strips[i].height();
    if (total <= 0)
        return;
    QImage merged(m_width, total, PixelRows::format);
    if (merged.isNull()) {
        qCWarning(lcCapture) << "No memory to merge" << total << "stitched rows";
        return;
    }
    // Strips and the merged image are tightly packed: a strip is one block of bytes.
    uchar *at = merged.bits();
    for (size_t i = size_t(m_coalescedCount); i < m_strips.size(); ++i) {
        const QImage &strip = m_strips[i];
        std::memcpy(at, strip.constBits(), size_t(strip.sizeInBytes()));
        at += strip.sizeInBytes();
    }
    m_strips.resize(size_t(m_coalescedCount));
    m_strips.push_back(std::move(merged));
    if (total >= coalesceTargetHeight)
        m_coalescedCount = int(m_strips.size());
}
