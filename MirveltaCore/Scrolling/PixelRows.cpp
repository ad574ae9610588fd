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
    const size_t rowBytes = size_t(width) * 4;
    for (int y = lo; y < hi; ++y) {
        auto *dst = reinterpret_cast<quint32 *>(out.scanLine(y - lo));
        if (opaque) {
            const quint32 *src = row(y);
            for (int x = 0; x < width; ++x)
                dst[x] = src[x] | 0xff000000u;
        } else {
            std::memcpy(dst, row(y), rowBytes);
        }
    }
    return out;
}
