/*
 * Turns an in-memory image into PNG, TIFF, JPEG or WebP bytes. The overload taking a file format
 * dispatches to the encoder for it, while the one taking a content type stamps the resolution
 * first and then uses either the PNG encoder or Qt's TIFF writer. JPEG is flattened onto white
 * before it reaches the same Qt writer; WebP calls libwebp directly. A failure is thrown as
 * encodingFailed, so a caller that gets bytes back never has to test them for emptiness on the PNG
 * path.
 */
#include "Output/ImageOutput.h"

#include "Geometry/CaptureTarget.h"
#include "Image/PngEncoder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>
#include <webp/encode.h>

namespace {

[[noreturn]] void fail() { throw CaptureFailure(CaptureFailure::encodingFailed); }

// A shallow copy that carries the resolution; the writers take it from the image.
QImage withResolution(const QImage &image, double scale)
{
    QImage out = image;
    // QImage stores dots per metre, and an inch is 0.0254 m. At scale 2 this is 144 / 0.0254 =
    // 5669.29, rounded to 5669; a scale of 0.5 counts as 1 and gives 2835.
    const int perMetre = int(std::lround(ImageOutput::dotsPerInch(scale) / 0.0254));
    out.setDotsPerMeterX(perMetre);
    out.setDotsPerMeterY(perMetre);
    return out;
}

QByteArray write(const QImage &image, const char *format, const std::function<void(QImageWriter &)> &tune = {})
{
    if (image.isNull())
        fail();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (tune)
        tune(writer);
    if (!writer.write(image))
        fail();
    return bytes;
}

} // namespace

namespace ImageOutput {

double dotsPerInch(double scale) { return std::max(scale, 1.0) * 72; }

QByteArray encode(const QImage &image, double scale, ContentType type)
{
    const QImage stamped = withResolution(image, scale);
    if (type == ContentType::tiff)
        return write(stamped, "tiff", [](QImageWriter &w) { w.setCompression(1); }); // LZW
    // PNG does not pass through write(), so the null check made there is repeated here.
    if (stamped.isNull())
        fail();
    // Every PNG the app makes (files, clipboard, history, command replies) comes through here.
    QByteArray png = PngEncoder::encode(stamped);
    if (png.isEmpty())
        fail();
    return png;
}

QByteArray encode(const QImage &image, double scale, ImageFormat format)
{
    switch (format) {
    case ImageFormat::png: return encode(image, scale, ContentType::png);
    case ImageFormat::jpeg: return jpeg(image, scale);
    case ImageFormat::webp: return webp(image);
    }
    // Reached only when the value is none of the enumerators.
    fail();
}

QByteArray jpeg(const QImage &image, double scale)
{
    if (image.isNull())
        fail();
    // Qt's colour spaces are all RGB ones; an image without one is taken as sRGB.
    QColorSpace space = image.colorSpace();
    if (!space.isValid())
        space = QColorSpace::SRgb;
    QImage flat(image.size(), QImage::Format_RGB32);
    if (flat.isNull())
        fail();
    flat.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas is tagged and encoded.
        QPainter painter(&flat);
        // In pixels: an image with a device pixel ratio must not be drawn at its logical size.
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(image.size())), image, QRectF(image.rect()));
    }
    // The new canvas has no colour space of its own, so the source's is attached to keep the pixel
    // values' meaning in the file.
    flat.setColorSpace(space);
    return write(withResolution(flat, scale), "jpeg", [](QImageWriter &w) { w.setQuality(90); });
}

QByteArray webp(const QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    if (width < 1 || height < 1 || width > ImageFormats::webpLargestSide || height > ImageFormats::webpLargestSide)
        fail();
    QImage pixels = image;
    // Untagged pixels are left alone and so count as sRGB; only a valid, different space is
    // converted.
    if (pixels.colorSpace().isValid() && pixels.colorSpace() != QColorSpace(QColorSpace::SRgb))
        pixels = pixels.convertedToColorSpace(QColorSpace::SRgb);
    // Straight (not premultiplied) R, G, B, A bytes: the one extra full-size copy.
    pixels = pixels.convertToFormat(QImage::Format_RGBA8888);
    if (pixels.isNull())
        fail();

    WebPConfig config;
    if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, 75))
        fail();
    // Set after the preset, which fills the whole config and would overwrite these values.
    config.quality = 90;
    config.method = 4;
    config.thread_level = 1;
    config.use_sharp_yuv = 1;
    if (!WebPValidateConfig(&config))
        fail();

    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        fail();
    WebPMemoryWriter memory;
    WebPMemoryWriterInit(&memory);
    // Declared once both structures are initialised, so each later exit, including a throw from
    // fail(), frees them.
    struct Release {
        WebPPicture *picture;
        WebPMemoryWriter *memory;
        ~Release()
        {
            WebPMemoryWriterClear(memory);
            WebPPictureFree(picture);
        }
    } release{&picture, &memory};

    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    if (!WebPPictureImportRGBA(&picture, pixels.constBits(), int(pixels.bytesPerLine())))
        fail();
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &memory;
    if (!WebPEncode(&config, &picture) || !memory.mem)
        fail();
    // The byte array copies the memory before Release clears it on return.
    return QByteArray(reinterpret_cast<const char *>(memory.mem), qsizetype(memory.size));
}

} // namespace ImageOutput
