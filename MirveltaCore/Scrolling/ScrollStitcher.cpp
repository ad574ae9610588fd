/*
 * Builds one tall picture from successive scroll frames, writing new rows into a single reserved
 * block of memory. add() checks a frame, matches its signature against the last accepted one, then
 * appends the rows that scrolled in and shifts rows between body and footer when the footer
 * changes size. The strips are views into that block, so trimBody() and coalesceTail() only
 * rearrange views. A rejected frame leaves the reference in place, so a later one can still join
 * on to it.
 */
#include "Scrolling/ScrollStitcher.h"

#include "Logging/Logging.h"

#include <cmath>
#include <cstring>

namespace {

// 64-bit arguments keep height * width from overflowing an int. At width 3000 the pixel limit
// allows 12000 rows; up to width 1500 the height limit of 24000 decides.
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
    // A crop from x 10.4, 20.2 wide, reads columns 10 to 30: left is 10 and right is 31,
    // exclusive.
    const double left = std::max(std::floor(r.x()), 0.0), top = std::max(std::floor(r.y()), 0.0);
    const double right = std::min(std::ceil(r.x() + r.width()), double(frame.width()));
    const double bottom = std::min(std::ceil(r.y() + r.height()), double(frame.height()));
    if (right <= left || bottom <= top)
        return std::nullopt;
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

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
        // exceedsLimits() has passed, so the capacity is at least h. The block is sized once for
        // the tallest body, because the strips hold pointers into it.
        const int capacity = std::min(maximumHeight, maximumPixels / w);
        std::unique_ptr<RowMemory> body = RowMemory::reserve(size_t(capacity) * size_t(w) * 4);
        if (!body)
            return Change::limitAt(0);
        m_body = std::move(body);
        m_bodyCapacity = capacity;
        m_reference.emplace(rows);
        m_width = w;
        rows.copyRows(0, h, bodyLinesToWrite(0, h), qsizetype(w) * 4);
        m_bodyHeight = h;
        m_firstFrameHeight = h;
        m_strips = {bodyRows(0, h)};
        m_coalescedCount = 0;
        return Change::extendedTo(h);
    }

    if (h != m_reference->height || w != m_width) {
        m_needsRecovery = true;
        return {Change::disconnected};
    }

    FrameSignature signature(rows);
    // Nothing moved, at least outside the fixed bands. After a lost frame this still reports
    // extended, with the height unchanged, to signal that the capture has recovered.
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
    // Both branches below make the total grow by exactly shift, whatever the footer does, so this
    // sum is the new height.
    if (exceedsLimits(qint64(m_bodyHeight) + m_footerHeight + shift, w))
        return Change::limitAt(height());

    // Every check comes before the first change, so a frame is never half applied.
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
    const qsizetype lineBytes = qsizetype(w) * 4;
    if (footerRows < oldFooterRows) {
        // With h 1000, an old footer of 100, a new one of 40 and shift 30, d is 870 and rows 870
        // to 959 are appended: 30 scrolled in, 60 given up by the footer. With h 100, an old
        // footer of 40 and shift 70, d is -10, so 10 rows above the frame need a bridge.
        const int d = h - oldFooterRows - shift; // where the body ended so far, in this frame
        const int bridge = std::max(-d, 0);
        if (bodyEnd - std::max(d, 0) <= 0 || (bridge && (m_footer.height() < bridge || bodyEnd <= 0))
            || m_bodyHeight + bridge + bodyEnd - std::max(d, 0) > m_bodyCapacity)
            return fail();
        if (bridge) {
            // The rows between lay under the old footer and were never seen: its top rows stand in.
            for (int y = 0; y < bridge; ++y)
                std::memcpy(bodyLinesToWrite(m_bodyHeight + y, 1), m_footer.constScanLine(y), size_t(lineBytes));
            m_strips.push_back(bodyRows(m_bodyHeight, bridge));
            m_bodyHeight += bridge;
        }
        rows.copyRows(std::max(d, 0), bodyEnd, bodyLinesToWrite(m_bodyHeight, bodyEnd - std::max(d, 0)), lineBytes);
        m_strips.push_back(bodyRows(m_bodyHeight, bodyEnd - std::max(d, 0)));
        m_bodyHeight += bodyEnd - std::max(d, 0);
    } else {
        if (bodyEnd - shift < 0 || m_bodyHeight - (footerRows - oldFooterRows) + shift > m_bodyCapacity)
            return fail();
        // Those rows of the body now belong to the footer.
        if (footerRows > oldFooterRows && !trimBody(footerRows - oldFooterRows))
            return fail();
        // With h 1000, no old footer, a new one of 50 and shift 30, 50 rows leave the body and
        // rows 920 to 949 join it: body minus 20, footer plus 50, total plus 30.
        rows.copyRows(bodyEnd - shift, bodyEnd, bodyLinesToWrite(m_bodyHeight, shift), lineBytes);
        m_strips.push_back(bodyRows(m_bodyHeight, shift));
        m_bodyHeight += shift;
    }
    // Replaced only now, as the bridge and the trim above work from the old footer.
    m_footerHeight = footerRows;
    m_footer = newFooter;

    if (m->fixedBands == m_fixedBands) {
        if (m_keptColumns) {
            if (const auto c = signature.scrollingColumns(m_fixedBands, *m_reference)) {
                // With the same bands the range can only narrow: 0 to 1200 and 100 to 1280 leave
                // 100 to 1200. An empty overlap keeps the former range.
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
    // Must follow scrollingColumns() above, which still compares the frame with the previous
    // reference.
    m_reference = std::move(signature);
    m_needsRecovery = false;
    return Change::extendedTo(height());
}

QImage ScrollStitcher::bodyRows(int top, int count) const
{
    const uchar *first = bodyLine(top); // read-only: a write to the image would detach it
    return QImage(first, m_width, count, qsizetype(m_width) * 4, PixelRows::format);
}

uchar *ScrollStitcher::bodyLinesToWrite(int row, int count)
{
    m_body->prepareAhead(size_t(row + count) * size_t(m_width) * 4);
    return bodyLine(row);
}

// Drops rows from the end of the body by removing views, cutting the last one short if needed.
// Strips of 100, 30 and 20 rows trimmed by 40 become 100 and 10. Fails before any change if the
// body is too short.
bool ScrollStitcher::trimBody(int rows)
{
    if (rows > m_bodyHeight)
        return false;
    int end = m_bodyHeight; // of the strips still listed
    int remaining = rows;
    while (remaining > 0) {
        const int last = m_strips.back().height();
        m_strips.pop_back();
        end -= last;
        if (remaining < last) {
            m_strips.push_back(bodyRows(end, last - remaining));
            break;
        }
        remaining -= last;
    }
    // Sealed strips may have been removed too, and the count must not run past the list.
    m_coalescedCount = std::min(m_coalescedCount, int(m_strips.size()));
    m_bodyHeight -= rows;
    return true;
}

// Merges small strips so the list stays short. Sixteen strips of 20 rows become one of 320, which
// stays pending below 512; fifteen more of 20 bring it to 620 and seal it, and later merges start
// after it.
void ScrollStitcher::coalesceTail()
{
    const int pending = int(m_strips.size()) - m_coalescedCount;
    if (pending < coalesceBatchCount)
        return;
    int total = 0;
    for (auto i = size_t(m_coalescedCount); i < m_strips.size(); ++i)
        total += m_strips[i].height();
    if (total <= 0)
        return;
    // The pending strips are the body's last rows, one after another: one view covers them all.
    m_strips.resize(size_t(m_coalescedCount));
    m_strips.push_back(bodyRows(m_bodyHeight - total, total));
    if (total >= coalesceTargetHeight)
        m_coalescedCount = int(m_strips.size());
}
