/*
 * Checks which files load as images, with what metadata, and which error the others give. Each
 * test writes real files into its own temporary folder and loads them by path. Inputs an encoder
 * would not produce, such as a PNG with a false size or a JPEG with an orientation tag, are made
 * by patching the bytes of a properly encoded image. Most tests use loadWithMetadata, which leaves
 * the pixels as stored; only loadUpright applies the orientation.
 */
#include "Commands/ImageFileLoader.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace L = ImageFileLoader;
using Kind = ImageFileError::Kind;

namespace {

// The checksum PNG puts after each chunk, worked out bit by bit. A changed header needs a new one,
// or a decoder could refuse the file for the checksum instead of the size under test.
uint32_t crc32(const QByteArray &bytes)
{
    uint32_t c = 0xffffffffu;
    // Unsigned, because a signed char above 127 would spread its sign over the upper bits of c.
    for (unsigned char b : bytes) {
        c ^= b;
        // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
        // constant is mixed in only for a set bit.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Overwrites four existing bytes, highest first: 50000 is stored as 00 00 C3 50.
void putBigEndian32(QByteArray &bytes, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(v >> (24 - 8 * i));
}

QImage sample(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it needs a fill first.
    image.fill(Qt::white);
    image.setPixelColor(0, 0, Qt::red); // marks the stored top-left corner
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A format without a writer plugin is reported here by name, rather than later as a puzzling
    // load error.
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

// Qt always records a resolution; drop the chunk to make a PNG that has none.
QByteArray withoutPhys(QByteArray png)
{
    // The search finds the chunk's type, and its length field starts 4 bytes earlier. When there
    // is no such chunk, -1 - 4 is negative and nothing is removed.
    const qsizetype at = png.indexOf("pHYs") - 4;
    // A chunk has 12 bytes around its data for length, type and checksum; this one holds 9 bytes
    // of data.
    if (at > 0)
        png.remove(at, 12 + 9);
    return png;
}

// A PNG whose header claims another size than its pixels, with a valid header checksum.
QByteArray claiming(uint32_t width, uint32_t height)
{
    QByteArray png = encoded(sample(2, 2), "png");
    // After the 8-byte signature and the header chunk's length and type, width is at 16 and height
    // at 20.
    putBigEndian32(png, 16, width);
    putBigEndian32(png, 20, height);
    // Must come after both sizes are written. The checksum covers the 4 type bytes and 13 data
    // bytes from 12 on, and is stored right behind them at 29.
    putBigEndian32(png, 29, crc32(png.mid(12, 17)));
    return png;
}

// A JPEG with an EXIF orientation, the way a camera held sideways writes it.
QByteArray jpegWithOrientation(const QImage &image, uint16_t orientation)
{
    QByteArray jpeg = encoded(image, "jpeg");
    // Big-endian TIFF header whose first directory starts at offset 8. The explicit length is
    // needed because the text contains zero bytes.
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2); // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // orientation, SHORT, 1
    // A SHORT fills the first two bytes of the 4-byte value field; the other two are padding.
    tiff += char(orientation >> 8), tiff += char(orientation & 0xff), tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // The stored length counts its own two bytes but not the marker: 32 bytes of payload give 34.
    segment += char((payload.size() + 2) >> 8), segment += char((payload.size() + 2) & 0xff);
    // Goes directly behind the two-byte start marker.
    jpeg.insert(2, segment + payload);
    return jpeg;
}

class ImageFileLoaderTest : public ::testing::Test {
protected:
    // An existing file of that name is replaced, which lets loops reuse one name. The data reaches
    // the disk when file is destroyed on return.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The error of loading, or nothing when the file loads.
    static std::optional<ImageFileError> failure(const QString &path)
    {
        try {
            L::loadWithMetadata(path);
            return std::nullopt;
        } catch (const ImageFileError &error) {
            return error;
        }
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ImageFileLoaderTest, FilesThatAreNotImagesAreRefusedWithTheirMessage)
{
    const QByteArray png = encoded(sample(40, 30), "png");
    const QString fifo = dir.filePath("fifo");
    // Opening a pipe without a writer normally blocks, so a loader that does not check the file
    // type first would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString sparse = write("big.png", png);
    // The front is still a complete PNG, so only the file's length gives a reason to refuse it.
    ASSERT_TRUE(QFile::resize(sparse, qint64(300) * 1024 * 1024)); // sparse: costs no disk
    const QString icon = write("image.ico", encoded(sample(4, 4), "ico"));

    struct Case {
        QString path;
        Kind kind;
    };
    // A folder counts as not found, like a missing path. /dev/zero never ends, so it has to be
    // refused without reading it to the end.
    const std::vector<Case> cases{
        {dir.filePath("missing.png"), Kind::notFound},
        {folder, Kind::notFound},
        {fifo, Kind::unreadable},
        {QStringLiteral("/dev/zero"), Kind::unreadable},
        {write("notes.txt", "just some words\n"), Kind::unreadable},
        {write("empty.png", {}), Kind::unreadable},
        {write("truncated.png", png.left(png.size() / 2)), Kind::unreadable},
        {write("truncated.jpg", encoded(sample(400, 300), "jpeg").left(300)), Kind::unreadable},
        {sparse, Kind::unreadable},
        {icon, Kind::unreadable}, // a codec outside the still-image set
    };
    for (const Case &c : cases) {
        // A link must give the same kind of error as its target, even one that points to nothing.
        for (const bool viaLink : {false, true}) {
            QString path = c.path;
            if (viaLink) {
                path = dir.filePath(QFileInfo(c.path).fileName() + ".link");
                ASSERT_TRUE(QFile::link(c.path, path));
            }
            const std::optional<ImageFileError> error = failure(path);
            ASSERT_TRUE(error) << path.toStdString();
            EXPECT_EQ(error->kind, c.kind) << path.toStdString();
            // The message names the path that was asked for, so through a link it shows the link
            // and not the target.
            if (c.kind == Kind::notFound)
                EXPECT_EQ(error->message, "No file at " + path + ".");
            else
                EXPECT_EQ(error->message, path + " is not an image Mirvelta can read.");
        }
    }
}

TEST_F(ImageFileLoaderTest, SizesAreCheckedFromTheHeaderBeforeDecoding)
{
    struct Case {
        uint32_t width, height;
        std::optional<QString> message; // none: within the limits (then the short pixel data fails)
    };
    const QString limits = ") exceeds the maximum supported size (16384 px per side, 64 MP).";
    // A megapixel is 1,000,000 pixels: 16384×3907 is 64,012,288 and too many, while 16384×3906 is
    // 63,995,904 and fits. 16385×1 breaks only the limit per side.
    const std::vector<Case> cases{
        {50000, 50000, "The image (50000×50000" + limits},
        {16385, 1, "The image (16385×1" + limits},
        {16384, 3907, "The image (16384×3907" + limits},
        {8001, 8000, "The image (8001×8000" + limits},
        {16384, 3906, std::nullopt},
    };
    for (const Case &c : cases) {
        const QString path = write("claims.png", claiming(c.width, c.height));
        const std::optional<ImageFileError> error = failure(path);
        ASSERT_TRUE(error);
        if (c.message) {
            EXPECT_EQ(error->kind, Kind::tooLarge);
            EXPECT_EQ(error->message, *c.message);
        } else {
            // Getting as far as the pixel data proves that the size was accepted.
            EXPECT_EQ(error->kind, Kind::unreadable) << "only the missing pixels fail";
        }
    }
}

TEST_F(ImageFileLoaderTest, ReadsEveryStillFormatWithItsResolution)
{
    const auto at = [](int perMetre) {
        QImage image = sample(40, 30);
        image.setDotsPerMeterX(perMetre);
        image.setDotsPerMeterY(perMetre);
        return image;
    };
    const QImage at144 = at(5669); // 143.99 dpi as stored
    struct Case {
        QString name;
        QByteArray bytes;
        std::optional<double> dpi;
    };
    // Resolutions are stored in whole dots per metre, so 144 dpi returns as 5669 * 0.0254 =
    // 143.99. A value that close to a whole number is rounded to it, while 96.49 stays as it is.
    const std::vector<Case> cases{
        {"plain.png", withoutPhys(encoded(sample(40, 30), "png")), std::nullopt},
        {"retina.png", encoded(at144, "png"), 144},
        {"rounded-down.png", encoded(at(3779), "png"), 96}, // 95.99 for 96 cut, not rounded
        {"odd.png", encoded(at(3799), "png"), 3799 * 0.0254}, // 96.49 is no whole dpi
        {"photo.jpg", encoded(at144, "jpeg"), 144},
        {"image.webp", encoded(sample(40, 30), "webp"), std::nullopt},
        {"image.bmp", encoded(sample(40, 30), "bmp"), std::nullopt},
    };
    for (const Case &c : cases) {
        const L::Loaded loaded = L::loadWithMetadata(write(c.name, c.bytes));
        EXPECT_EQ(loaded.image.size(), QSize(40, 30)) << c.name.toStdString();
        EXPECT_EQ(loaded.orientation, 1);
        // Stops the test before the values are dereferenced below.
        ASSERT_EQ(loaded.dpi.has_value(), c.dpi.has_value()) << c.name.toStdString();
        if (c.dpi) {
            EXPECT_DOUBLE_EQ(*loaded.dpi, *c.dpi) << c.name.toStdString();
        }
    }
}

TEST_F(ImageFileLoaderTest, SidewaysPhotoIsTurnedUprightOnlyByLoadUpright)
{
    QImage stored(40, 30, QImage::Format_RGB32);
    stored.fill(Qt::white);
    // A block instead of one pixel, because JPEG compression would blur a single dot.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            stored.setPixelColor(x, y, Qt::black); // the stored top-left corner
    const QString path = write("sideways.jpg", jpegWithOrientation(stored, 6));

    const L::Loaded asStored = L::loadWithMetadata(path);
    // Size and pixels stay as stored; the turn is only reported, as orientation 6.
    EXPECT_EQ(asStored.image.size(), QSize(40, 30));
    EXPECT_EQ(asStored.orientation, 6);

    // Orientation 6: the stored top-left corner ends up at the top right.
    const L::Loaded upright = L::loadUpright(path);
    EXPECT_EQ(upright.image.size(), QSize(30, 40));
    // The block now covers x 20 to 29 and y 0 to 9. The loose thresholds leave room for JPEG's
    // inexact colours.
    EXPECT_LT(qGray(upright.image.pixel(27, 2)), 60);
    EXPECT_GT(qGray(upright.image.pixel(2, 2)), 200);

    // EXIF orientations run from 1 to 8; values outside that range count as 1, upright.
    for (const uint16_t ignored : {0, 9}) {
        EXPECT_EQ(L::loadWithMetadata(write("odd.jpg", jpegWithOrientation(stored, ignored))).orientation, 1);
    }
}
