#include "Pins/PinPicture.h"

#include "Logging/Logging.h"

#include <algorithm>
#include <cstring>

namespace {

// Formats the smooth scaler reads as they are; it converts any other whole before it starts.
bool scalesDirectly(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64_Premultiplied: return true;
    default: return false;
    }
}

// `image` scaled down to `size` by averaging. A picture in another format is converted a band of
// rows at a time, each band becoming whole rows of the copy, so no full-size converted copy exists.
QImage shrunk(const QImage &image, QSize size)
{
    if (scalesDirectly(image.format()))
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    constexpr int bandRows = 32;
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage out(size, format);
    if (out.isNull())
        return {};
    for (int top = 0; top < size.height(); top += bandRows) {
        const int bottom = std::min(size.height(), top + bandRows);
        const auto from = int(qint64(top) * image.height() / size.height());
        const auto to = int(qint64(bottom) * image.height() / size.height());
        QImage rows(image.constScanLine(from), image.width(), to - from, image.bytesPerLine(), image.format());
        rows.setColorTable(image.colorTable());
        const QImage band = rows.convertToFormat(format).scaled(size.width(), bottom - top, Qt::IgnoreAspectRatio,
                                                                Qt::SmoothTransformation);
        if (band.isNull())
            return {};
        for (int y = 0; y < band.height(); ++y)
            std::memcpy(out.scanLine(top + y), band.constScanLine(y), size_t(out.bytesPerLine()));
    }
    return out;
}

} // namespace

PinPicture::PinPicture(QImage image) : m_image(std::move(image)) {}

const QImage &PinPicture::at(QSize pixels)
{
    // Down to half the size the painter's own filtering draws the picture well; below that it
    // skips pixels, and a copy made by averaging, a quarter of the picture or less, is drawn instead.
    const bool small = !pixels.isEmpty() && pixels.width() <= m_image.width() && pixels.height() <= m_image.height()
                       && 4 * qint64(pixels.width()) * pixels.height() <= qint64(m_image.width()) * m_image.height();
    if (!small) {
        m_scaled = QImage();
        return m_image;
    }
    if (m_scaled.size() != pixels) {
        m_scaled = QImage(); // the old copy goes before the next is made
        m_scaled = shrunk(m_image, pixels);
        if (m_scaled.isNull()) {
            qCWarning(lcCapture) << "no memory for a pin's picture at" << pixels << "; drawn from the picture itself";
            return m_image;
        }
    }
    return m_scaled;
}
