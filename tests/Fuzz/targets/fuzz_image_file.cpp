// Hostile image files as a client may name them: decoding either fails with the loader's own error
// or gives an image within the limits, and turning it upright keeps its pixel count.
#include "Commands/ImageFileLoader.h"
#include "FuzzCheck.h"

#include <QBuffer>
#include <QCoreApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_image_file";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv); // the codecs are plugins

    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        const ImageFileLoader::Loaded loaded = ImageFileLoader::decode(buffer, QStringLiteral("/fuzz"));
        const QImage &image = loaded.image;
        FUZZ_CHECK(!image.isNull());
        FUZZ_CHECK(image.width() <= ImageFileLoader::maxDimension && image.height() <= ImageFileLoader::maxDimension);
        FUZZ_CHECK(int64_t(image.width()) * image.height() <= ImageFileLoader::maxPixels);
        FUZZ_CHECK(loaded.orientation >= 1 && loaded.orientation <= 8);
        FUZZ_CHECK(!loaded.dpi || *loaded.dpi > 0);
        if (int64_t(image.width()) * image.height() <= 1000000) {
            const QImage turned = ImageFileLoader::upright(image, loaded.orientation);
            FUZZ_CHECK(int64_t(turned.width()) * turned.height() == int64_t(image.width()) * image.height());
        }
    } catch (const ImageFileError &error) {
        FUZZ_CHECK(!error.message.isEmpty());
    }
    return 0;
}
