#pragma once
// A picture file that is tiny on disk and claims a huge size: a real PNG header for `size` with
// only a few rows of grey behind it. A check that decodes before it reads the header finds it
// broken; only the header's size says what it is.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <zlib.h>

inline QByteArray pictureClaiming(QSize size)
{
    QImage grey(4, 4, QImage::Format_Grayscale8);
    grey.fill(128);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(grey);
    // IHDR's data starts at byte 16, behind the signature, the chunk's length and its type.
    const auto put = [&png](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(v >> (24 - 8 * i));
    };
    put(16, quint32(size.width()));
    put(20, quint32(size.height()));
    put(29, quint32(crc32(0, reinterpret_cast<const Bytef *>(png.constData() + 12), 17)));
    return png;
}
