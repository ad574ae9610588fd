#pragma once

#include <QImage>
#include <QtGlobal>

// A read-only view of a rectangle of a 32-bit BGRA frame, read in place: the top-left pixel, the
// frame's bytes per line (rows may be padded) and the size. Valid only while the frame is.
// Frames of an X server of depth 24 leave the fourth byte 0: `opaque` says to read it as 255.
struct PixelRows {
    // Every image the stitcher makes: BGRA in memory, premultiplied.
    static constexpr QImage::Format format = QImage::Format_ARGB32_Premultiplied;

    const uchar *top = nullptr;
    qsizetype bytesPerLine = 0;
    int width = 0;
    int height = 0;
    bool opaque = true;

    const quint32 *row(int y) const { return reinterpret_cast<const quint32 *>(top + bytesPerLine * y); }

    // Rows [lo, hi) copied once into a tightly packed image; null for an empty or outside range, or
    // when the memory cannot be had.
    QImage image(int lo, int hi) const;
    // Rows [lo, hi) copied to `to`, rows `toBytesPerLine` apart; the range must lie inside.
    void copyRows(int lo, int hi, uchar *to, qsizetype toBytesPerLine) const;
};
