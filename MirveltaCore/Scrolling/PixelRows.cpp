/*
 * Copies rows out of a borrowed frame into memory of the caller's or a new image, so that they
 * outlast the frame.
 */
#include "Scrolling/PixelRows.h"

#include "Logging/Logging.h"

#include <cstring>

QImage PixelRows::image(int lo, int hi) const
{
    if (lo >= hi || lo < 0 || hi > height)
        return {};
    QImage out(width, hi - lo, format);
    if (out.isNull()) {
        qCWarning(lcCapture) << "No memory for" << width << "x" << hi - lo << "stitched rows";
        return {};
    }
    copyRows(lo, hi, out.bits(), out.bytesPerLine());
    return out;
}

void PixelRows::copyRows(int lo, int hi, uchar *to, qsizetype toBytesPerLine) const
{
    for (int y = lo; y < hi; ++y, to += toBytesPerLine) {
        // The target format has alpha, so a fourth byte left at 0 would make these pixels
        // transparent.
        if (opaque) {
            const quint32 *src = row(y);
            auto *dst = reinterpret_cast<quint32 *>(to);
            for (int x = 0; x < width; ++x)
                dst[x] = src[x] | 0xff000000u;
        } else {
            std::memcpy(to, row(y), size_t(width) * 4);
        }
    }
}
