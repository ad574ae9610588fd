#pragma once

#include "Scrolling/FrameSignature.h"
#include "Scrolling/RowMemory.h"

#include <memory>
#include <optional>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <vector>

// Joins the frames of a scrolling capture into one tall image. Each frame is compared with the last
// accepted one: new rows further down the page are appended, a bottom band that stays put (a footer)
// is kept apart from the scrolling body, vertical bands that never scroll (side bars) are learned,
// and growth stops at a height and a pixel-count limit.
// Not thread-safe: one serial worker calls add(), image() and preview().
class ScrollStitcher {
public:
    static constexpr int maximumPixels = 36'000'000;
    static constexpr int maximumHeight = 24'000;
    static constexpr int coalesceBatchCount = 16;
    static constexpr int coalesceTargetHeight = 512;

    // The outcome of one frame.
    struct Change {
        enum Kind { extended, limit, waiting, reversed, disconnected };
        Kind kind = waiting;
        int height = 0; // the stitched height, for extended and limit

        static Change extendedTo(int height) { return {extended, height}; }
        static Change limitAt(int height) { return {limit, height}; }
        bool operator==(const Change &other) const
        {
            return kind == other.kind && ((kind != extended && kind != limit) || height == other.height);
        }
    };

    // One frame: Format_RGB32 (an X server of depth 24: the fourth byte is read as opaque) or
    // Format_ARGB32_Premultiplied. `crop` is the part to use, in the frame's pixels.
    Change add(const QImage &frame, std::optional<QRectF> crop = std::nullopt);

    int height() const { return m_bodyHeight + m_footerHeight; }
    // The side bars that never scrolled are left out of image() and preview().
    bool leavesOutStillColumns() const { return m_keptColumns && m_keptColumns->length() < m_width; }

    // The finished long image; null before the first frame.
    QImage image() const;
    // The kept columns scaled down to fit `size` (never enlarged); null when there is nothing to show.
    // Updates a cache of the sealed strips, so it runs on the same worker as add().
    QImage preview(QSize size);

private:
    // Rows [top, top + count) of the body as an image that reads them in place.
    QImage bodyRows(int top, int count) const;
    uchar *bodyLine(int row) const { return m_body->data() + qsizetype(row) * m_width * 4; }
    // The body's lines from `row` on, ready to be written `count` of them.
    uchar *bodyLinesToWrite(int row, int count);
    bool trimBody(int rows);
    void coalesceTail();
    QImage fullPreview(QSizeF size);
    // The sealed rows as means of `cell`-pixel squares, whole squares only; null before the first.
    QImage sealedPrefix(int cell);

    std::optional<FrameSignature> m_reference;
    // The body's rows one after another, tightly packed, in memory taken at the first frame for the
    // tallest body the limits allow; the system commits it only as rows are written. The strips read
    // it in place, so merging them copies nothing.
    std::unique_ptr<RowMemory> m_body;
    int m_bodyCapacity = 0;
    std::vector<QImage> m_strips;
    int m_coalescedCount = 0;
    QImage m_footer;
    int m_width = 0;
    int m_bodyHeight = 0;
    int m_footerHeight = 0;
    bool m_needsRecovery = false;
    BandSet m_fixedBands = 0;
    std::optional<ColumnRange> m_keptColumns;
    int m_firstFrameHeight = 0;

    // The sealed strips reduced once to means of squares `cell` pixels wide, a power of two;
    // recognised again by their cache keys. `rows` (a multiple of `cell`) of them are in `image`.
    struct PreviewPrefix {
        int cell = 0;
        std::vector<qint64> strips;
        int rows = 0;
        QImage image;
    };
    std::optional<PreviewPrefix> m_previewPrefix;
};
