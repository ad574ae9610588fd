/*
 * Sends small pictures through encoding, saving, the save dialog and the clipboard, then decodes
 * or lists what came out. Most tests start from sample() and read the bytes back with decode(), so
 * size, pixels and resolution are judged from the finished file. Saving and copying hand back
 * futures; where a dialog or the clipboard takes part, the test turns the event loop until the
 * future finishes, and a failure comes out when its result is asked for. The save queue and the
 * clipboard are shared by the whole process, so a test must not leave the queue held.
 */
#include "Output/ImageOutput.h"
#include "../Capture/CaptureFailureOf.h"
#include "Common/WorkPools.h"
#include "Files/FileToolkit.h"
#include "Geometry/CaptureTarget.h"
#include "Localization/SystemErrorText.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeData>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <sys/stat.h>

namespace {

// A small picture with every kind of pixel the encoders meet: opaque colours, a gradient, and
// transparent and half-transparent corners.
QImage sample(int width = 40, int height = 24)
{
    // Not premultiplied, so the lossless encoders can be compared with it pixel for pixel.
    QImage image(width, height, QImage::Format_ARGB32);
    // Red and green step in blocks of 8 by 8, blue climbs by one per column: the last pixel (39,
    // 23) is red 240, green 160, blue 167.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x / 8) * 60 % 256, (y / 8) * 80 % 256, 128 + x, 255));
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    // Survives premultiplying and back: 255 at alpha 128 becomes 128, and 128 becomes 255 again.
    image.setPixel(1, 0, qRgba(255, 0, 0, 128));
    return image;
}

// The reader opens the buffer itself and recognises the format from the bytes. Unreadable bytes
// give a null picture, which callers check where it matters.
QImage decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.read();
}

// An inch is 0.0254 metres. The picture holds whole dots per metre, so 72 dpi is kept as 2835 and
// comes back as 72.009; comparisons need a small tolerance.
double dpi(const QImage &image) { return image.dotsPerMeterX() * 0.0254; }

// The value of one tag of a TIFF file's first directory, or -1.
int tiffTag(const QByteArray &tiff, quint16 wanted)
{
    // The header takes eight bytes: the byte order mark, a fixed number and, from byte 4, the
    // offset of the first directory.
    if (tiff.size() < 8)
        return -1;
    const bool little = tiff.startsWith("II");
    // Neither reader checks its offset; the size has to be compared before they are called.
    auto u16 = [&](qsizetype at) {
        const auto *p = reinterpret_cast<const uchar *>(tiff.constData() + at);
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    auto u32 = [&](qsizetype at) {
        const auto *p = reinterpret_cast<const uchar *>(tiff.constData() + at);
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    const quint32 ifd = u32(4);
    if (ifd + 2 > quint32(tiff.size()))
        return -1;
    const quint16 count = u16(ifd);
    for (quint16 i = 0; i < count; ++i) {
        // Entries of 12 bytes follow the two-byte count: with the directory at 8, the third one
        // starts at 8 + 2 + 24 = 34.
        const qsizetype entry = ifd + 2 + i * 12;
        if (entry + 12 > tiff.size())
            return -1;
        // Type 3 is a 16-bit value, which sits in the first two bytes of the four-byte field. Read
        // as 32 bits in a big-endian file, a 5 would come out as 327680.
        if (u16(entry) == wanted)
            return u16(entry + 2) == 3 ? u16(entry + 8) : int(u32(entry + 8));
    }
    return -1;
}

} // namespace

// --- formats ---

TEST(ImageFormat, NamesExtensionsAndLimits)
{
    EXPECT_EQ(ImageFormats::fromFileExtension("JPEG"), ImageFormat::jpeg);
    EXPECT_EQ(ImageFormats::fromFileExtension("Jpg"), ImageFormat::jpeg);
    EXPECT_EQ(ImageFormats::fromFileExtension("tif"), std::nullopt);
    EXPECT_EQ(ImageFormats::fromFileExtension(""), std::nullopt);
    // Raw values are a vocabulary apart from extensions: "jpg" is an extension of JPEG but not its
    // raw value.
    EXPECT_EQ(ImageFormats::fromRawValue("jpg"), std::nullopt);
    EXPECT_EQ(ImageFormats::fromRawValue("jpeg"), ImageFormat::jpeg);
    EXPECT_TRUE(ImageFormats::fits(ImageFormat::webp, QSize(16383, 16383)));
    // One side over the limit is enough, whichever it is, even when the other is a single pixel.
    EXPECT_FALSE(ImageFormats::fits(ImageFormat::webp, QSize(16384, 1)));
    EXPECT_FALSE(ImageFormats::fits(ImageFormat::webp, QSize(1, 16384)));
    EXPECT_TRUE(ImageFormats::fits(ImageFormat::png, QSize(16384, 40000)));
}

// --- encoders ---

struct EncoderCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    std::function<QByteArray(const QImage &, double)> encode;
    const char *readerFormat;
    // Chooses between an exact comparison of all pixels and a tolerant one of a single pixel.
    bool lossless;
    // Chooses between checking the resolution and checking that no metadata is there.
    bool carriesResolution;
};

// Found by GoogleTest through the parameter's type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const EncoderCase &c, std::ostream *os) { *os << c.name; }

class Encoders : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(Encoders, RoundTripKeepsSizeAndPixels)
{
    const EncoderCase &c = GetParam();
    const QImage original = sample();
    const QByteArray bytes = c.encode(original, 1);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The buffer has no file name to go by, so the answer rests on the content alone.
    EXPECT_EQ(QImageReader::imageFormat(&buffer), QByteArray(c.readerFormat));
    const QImage back = decode(bytes);
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back.size(), original.size());
    if (c.lossless) {
        // Readers choose their own pixel format, and pictures of different formats never compare
        // equal.
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), original);
    } else {
        // Lossy: a pixel inside a flat block stays close.
        const QRgb a = original.pixel(20, 12), b = back.pixel(20, 12);
        // The pixel is red 120, green 80, blue 148, in the middle of the block from (16, 8) to
        // (23, 15), away from the edges that lossy coding blurs.
        EXPECT_NEAR(qRed(a), qRed(b), 24);
        EXPECT_NEAR(qGreen(a), qGreen(b), 24);
        EXPECT_NEAR(qBlue(a), qBlue(b), 24);
    }
}

TEST_P(Encoders, ResolutionFollowsTheScaleButNeverDropsBelow72)
{
    const EncoderCase &c = GetParam();
    if (!c.carriesResolution) {
        // No metadata chunk that could carry a resolution.
        const QByteArray webp = c.encode(sample(), 2);
        EXPECT_FALSE(webp.contains("EXIF"));
        EXPECT_FALSE(webp.contains("XMP "));
        return;
    }
    // 72 dpi times the scale, with 72 as the floor: scale 0.5 would give 36 and is raised to 72,
    // scale 3 gives 216.
    for (auto [scale, expected] : {std::pair{0.5, 72.0}, {1.0, 72.0}, {2.0, 144.0}, {3.0, 216.0}})
        EXPECT_NEAR(dpi(decode(c.encode(sample(), scale))), expected, 0.1) << c.name << " at scale " << scale;
}

// Each encoder runs through both tests above. PNG is what encode() makes when no format is named,
// and TIFF is asked for as a content type. The last function names the runs, as in
// RoundTripKeepsSizeAndPixels/png.
INSTANTIATE_TEST_SUITE_P(
    Output, Encoders,
    ::testing::Values(
        EncoderCase{"png", [](const QImage &i, double s) { return ImageOutput::encode(i, s); }, "png", true, true},
        EncoderCase{"tiff",
                    [](const QImage &i, double s) { return ImageOutput::encode(i, s, ImageOutput::ContentType::tiff); },
                    "tiff", true, true},
        EncoderCase{"jpeg", [](const QImage &i, double s) { return ImageOutput::encode(i, s, ImageFormat::jpeg); },
                    "jpeg", false, true},
        EncoderCase{"webp", [](const QImage &i, double s) { return ImageOutput::encode(i, s, ImageFormat::webp); },
                    "webp", false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Encoding, TiffIsLzwCompressedAndPngHasNoTiffDirectory)
{
    const QByteArray tiff = ImageOutput::encode(sample(), 2, ImageOutput::ContentType::tiff);
    // Tag 259 is the compression, and 5 stands for LZW.
    EXPECT_EQ(tiffTag(tiff, 259), 5);
    const QByteArray png = ImageOutput::encode(sample(), 2);
    // The hex escape ends before the P, which is no hex digit.
    EXPECT_TRUE(png.startsWith("\x89PNG"));
}

TEST(Encoding, JpegComposesTranslucencyOverWhiteWhileWebpKeepsAlpha)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgba(255, 0, 0, 128));
    const QImage jpeg = decode(ImageOutput::jpeg(image, 1));
    const QRgb flat = jpeg.pixel(8, 8);
    EXPECT_EQ(qAlpha(flat), 255);
    EXPECT_NEAR(qRed(flat), 255, 6);
    // Over white, the missing half is filled up: 255 * (255 - 128) / 255 = 127 for green and blue,
    // while red stays at 255.
    EXPECT_NEAR(qGreen(flat), 127, 8);
    EXPECT_NEAR(qBlue(flat), 127, 8);

    const QImage webp = decode(ImageOutput::webp(image));
    EXPECT_NEAR(qAlpha(webp.pixel(8, 8)), 128, 4);

    // A transparent pixel is white in JPEG, not black.
    QImage clear(16, 16, QImage::Format_ARGB32_Premultiplied);
    // Premultiplied transparent pixels are zero in every channel, so merely dropping the alpha
    // would turn them black.
    clear.fill(Qt::transparent);
    EXPECT_GE(qGray(decode(ImageOutput::jpeg(clear, 1)).pixel(8, 8)), 250);
}

TEST(Encoding, JpegOfAnImageWithAPixelRatioFillsTheWholePicture)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::black);
    // A painter takes this picture as 10 by 10 units. Drawing that ignored the ratio could leave
    // part of the picture unpainted, which the pixel near the far corner below would show.
    image.setDevicePixelRatio(2);
    const QImage back = decode(ImageOutput::jpeg(image, 2));
    EXPECT_LE(qGray(back.pixel(18, 18)), 8);
}

TEST(Encoding, WebpStopsAt16383PixelsAndNeverFallsBack)
{
    // A single row reaches the limit without a large picture in memory.
    QImage wide(16383, 1, QImage::Format_ARGB32);
    wide.fill(Qt::blue);
    EXPECT_EQ(decode(ImageOutput::encode(wide, 1, ImageFormat::webp)).size(), QSize(16383, 1));
    for (QSize size : {QSize(16384, 1), QSize(1, 16384)}) {
        QImage big(size, QImage::Format_ARGB32);
        big.fill(Qt::blue);
        // The encoder throws instead of changing the format; the switch to PNG for oversized
        // pictures belongs to saving.
        EXPECT_EQ(failureOf([&] { ImageOutput::encode(big, 1, ImageFormat::webp); }), CaptureFailure::encodingFailed)
            << size.width() << "x" << size.height();
    }
    // A null picture fails in the same way, here with the default format.
    EXPECT_EQ(failureOf([] { ImageOutput::encode(QImage(), 1); }), CaptureFailure::encodingFailed);
}

TEST(Encoding, WideGamutImagesBecomeSrgbInWebpOnly)
{
    QImage image = sample();
    image.setColorSpace(QColorSpace::DisplayP3);
    EXPECT_EQ(decode(ImageOutput::jpeg(image, 1)).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    EXPECT_EQ(decode(ImageOutput::encode(image, 1)).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    const QColorSpace webp = decode(ImageOutput::webp(image)).colorSpace();
    // Plain sRGB may come back as a missing profile or as one that says so; both are accepted.
    EXPECT_TRUE(!webp.isValid() || webp == QColorSpace(QColorSpace::SRgb));
}

// --- file names and saving ---

TEST(FileName, StemUsesWesternDigitsAnd24Hours)
{
    // Month, day, minute and second have one digit each, so missing zeros would show, and 14 tells
    // a 24-hour clock from a 12-hour one.
    const QDateTime date(QDate(2025, 3, 7), QTime(14, 5, 9, 123));
    EXPECT_EQ(ImageOutput::fileName(false, date), QStringLiteral("截图 2025-03-07 14.05.09.123"));
    EXPECT_EQ(ImageOutput::fileName(true, date), QStringLiteral("长截图 2025-03-07 14.05.09.123"));
}

// GoogleTest makes a new fixture for each test, so each starts with an empty folder of its own,
// which is removed afterwards.
class Saving : public ::testing::Test {
protected:
    QStringList files() const
    {
        // Hidden entries are listed too, so a temporary file left behind is counted.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QTemporaryDir dir;
    // A fixed moment makes the names predictable and lets tests provoke a clash.
    const QDateTime date{QDate(2025, 3, 7), QTime(14, 5, 9, 123)};
};

TEST_F(Saving, FormatDecidesExtensionAndPngBytesComeBackOnlyForPng)
{
    struct Case {
        ImageFormat format;
        QSize size;
        bool isLong;
        QString name;
        // Whether the saved bytes are handed back as PNG. This follows the format written, not the
        // one asked for, as the last case shows.
        bool returnsPng;
    };
    const Case cases[] = {
        {ImageFormat::png, {40, 24}, false, "截图 2025-03-07 14.05.09.123.png", true},
        {ImageFormat::jpeg, {40, 24}, true, "长截图 2025-03-07 14.05.09.123.jpg", false},
        {ImageFormat::webp, {40, 24}, false, "截图 2025-03-07 14.05.09.123.webp", false},
        // Too tall for WebP: PNG is written instead, and its bytes are handed back.
        {ImageFormat::webp, {2, 20000}, true, "长截图 2025-03-07 14.05.09.123.png", true},
    };
    for (const Case &c : cases) {
        QTemporaryDir folder;
        const ImageOutput::Saved saved =
            ImageOutput::saveNow(sample(c.size.width(), c.size.height()), 1, folder.path(), c.isLong, c.format, date);
        EXPECT_EQ(QFileInfo(saved.file).fileName(), c.name);
        // Exactly one entry, hidden ones included: the finished file and no temporary beside it.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{c.name});
        EXPECT_EQ(!saved.png.isEmpty(), c.returnsPng) << c.name.toStdString();
        if (c.returnsPng) {
            QFile f(saved.file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The bytes handed back are those on disk, not a second encoding.
            EXPECT_EQ(f.readAll(), saved.png);
        }
    }
}

TEST_F(Saving, ATakenNameGetsASuffixAndNothingIsOverwritten)
{
    const QString taken = QDir(dir.path()).filePath("截图 2025-03-07 14.05.09.123.png");
    {
        // The inner scope closes the file, so its text is on disk before the saves begin.
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // Both saves carry the same moment and so want the name already taken.
    const ImageOutput::Saved second = ImageOutput::saveNow(sample(), 1, dir.path(), false, ImageFormat::png, date);
    const ImageOutput::Saved third = ImageOutput::saveNow(sample(), 1, dir.path(), false, ImageFormat::png, date);
    // A space and eight uppercase hex digits go between the stem and the extension. The anchors
    // rule out anything more, and the dots of the time are escaped to match only dots.
    static const QRegularExpression suffixed(QStringLiteral("^截图 2025-03-07 14\\.05\\.09\\.123 [0-9A-F]{8}\\.png$"));
    EXPECT_TRUE(suffixed.match(QFileInfo(second.file).fileName()).hasMatch()) << second.file.toStdString();
    EXPECT_TRUE(suffixed.match(QFileInfo(third.file).fileName()).hasMatch()) << third.file.toStdString();
    EXPECT_NE(second.file, third.file);
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    EXPECT_EQ(files().size(), 3) << files().join(", ").toStdString(); // no temporary file left
}

TEST_F(Saving, AFailedWriteThrowsTheSystemErrorAndLeavesNothing)
{
    // The folder is never made, so the write has to fail.
    const QString missing = QDir(dir.path()).filePath("gone");
    try {
        ImageOutput::saveNow(sample(), 1, missing, false, ImageFormat::png, date);
        FAIL() << "saved into a missing folder";
    } catch (const ImageOutput::FileError &e) {
        // The system's own error number comes through, which tells a missing folder from other
        // failures.
        EXPECT_EQ(e.error(), ENOENT);
        // It names the file the user would have got, not the hidden temporary one.
        EXPECT_TRUE(e.message().contains(QDir(missing).filePath("截图 2025-03-07 14.05.09.123.png"))) << e.what();
    }
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(Saving, BackToBackSavesOnTheQueueGetDistinctFiles)
{
    // All four are started before any result is asked for. No moment is given, so several may fall
    // within one millisecond and want the same name.
    QList<QFuture<ImageOutput::Saved>> saves;
    for (int i = 0; i < 4; ++i)
        saves << ImageOutput::save(sample(), 1, dir.path(), false, ImageFormat::png);
    // A set drops equal names, so four entries mean four different paths; the count on disk then
    // shows that none replaced another.
    QSet<QString> names;
    for (auto &s : saves)
        names.insert(s.result().file);
    EXPECT_EQ(names.size(), 4);
    EXPECT_EQ(files().size(), 4);
}

// At quit the saves under way are waited for, and so is what their results set off on this thread
// (the history add): a capture is not lost for being saved while the app quits.
TEST_F(Saving, TheQuitWaitLastsUntilASavesContinuationHasRun)
{
    // Starts with no permits, so the task below blocks until the release and keeps the save from
    // running.
    QSemaphore held;
    (void)runTask(ImageOutput::queue(), [&held] { held.acquire(); });
    bool continued = false;
    // Lives on this thread, so the continuation is delivered through this thread's event loop.
    // Nothing else here turns that loop, so the wait itself must.
    QObject context;
    auto save = ImageOutput::save(sample(), 1, dir.path(), false, ImageFormat::png)
                    .then(&context, [&continued](const ImageOutput::Saved &) { continued = true; });
    // Cut off: the queue is held, the deadline passes.
    EXPECT_FALSE(ImageOutput::waitForSaves(QDeadlineTimer(30)));
    EXPECT_FALSE(continued);
    // Frees the queue, and must come before the semaphore goes out of scope, as the blocked task
    // refers to it.
    held.release();
    EXPECT_TRUE(ImageOutput::waitForSaves(QDeadlineTimer(10000)));
    EXPECT_TRUE(continued);
    EXPECT_EQ(files().size(), 1);
    // With nothing left to wait for, even a deadline already passed counts as success.
    EXPECT_TRUE(ImageOutput::waitForSaves(QDeadlineTimer(0)));
}

// The modal window of type T once it shows; the dialogs come without a nested event loop.
template <typename T> T *modal()
{
    (void)QTest::qWaitFor([] { return qobject_cast<T *>(QApplication::activeModalWidget()); }, 5000);
    // Null if the wait ran out or another kind of window is in front, so callers must check it.
    // While a file dialog is in front, asking for a message box keeps waiting.
    return qobject_cast<T *>(QApplication::activeModalWidget());
}

TEST_F(Saving, SaveAsAsksBeforeReplacingAFileItsNameWasChangedTo)
{
    struct Case {
        const char *name;
        bool accepted;
        // Invalid where the panel is cancelled, as no question appears then.
        QMessageBox::ButtonRole answer;
        bool replaced;
    } cases[] = {
        {"replace", true, QMessageBox::DestructiveRole, true},
        {"keep", true, QMessageBox::RejectRole, false},
        {"dialog cancelled", false, QMessageBox::InvalidRole, false},
    };
    for (const Case &c : cases) {
        QTemporaryDir folder;
        const QString taken = QDir(folder.path()).filePath("shot.png");
        {
            QFile f(taken);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        QFuture<std::optional<QString>> saving = ImageOutput::saveAs(sample(), 1, folder.path(), ImageFormat::png);
        auto *dialog = modal<QFileDialog>();
        ASSERT_TRUE(dialog) << c.name;
        // The call has returned while the dialog is still open; the answer comes later through the
        // future.
        EXPECT_FALSE(saving.isFinished());
        if (!c.accepted) {
            QMetaObject::invokeMethod(dialog, "reject");
        } else {
            // "shot" gets the PNG extension, and that name is taken.
            dialog->selectFile(QDir(folder.path()).filePath("shot"));
            // Called by name, because accept() is protected in QFileDialog.
            QMetaObject::invokeMethod(dialog, "accept");
            auto *ask = modal<QMessageBox>();
            ASSERT_TRUE(ask) << c.name;
            // Buttons are found by role, since their text depends on the language.
            for (QAbstractButton *b : ask->buttons()) {
                if (ask->buttonRole(b) == c.answer)
                    b->click();
            }
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return saving.isFinished(); }, 10000)) << c.name;
        // Refusing to replace and cancelling the panel both give an empty result, not an error.
        EXPECT_EQ(saving.result(), c.replaced ? std::optional(taken) : std::nullopt) << c.name;
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The PNG signature tells the new picture from the old text.
        EXPECT_EQ(f.readAll().startsWith("\x89PNG"), c.replaced) << c.name;
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"shot.png"}) << c.name;
    }
}

// A link chosen in the panel is written through to its file; a FIFO, even one the user agreed to
// replace, stays as it is and the save fails with a message that names it.
TEST_F(Saving, SaveAsWritesThroughALinkAndNeverOverAPipe)
{
    struct Case {
        const char *name;
        bool pipe;
    } cases[] = {{"link", false}, {"pipe", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder, elsewhere;
        const QString chosen = QDir(folder.path()).filePath("shot.png");
        // The link's target lies in another folder, so that folder can be checked for leftovers
        // separately.
        const QString real = QDir(elsewhere.path()).filePath("real.png");
        if (c.pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
        } else {
            QFile f(real);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Not a picture, so reading one from this path later proves that the target itself was
            // rewritten.
            f.write("old");
            f.close();
            // The first argument is the existing file, the second the link to be made.
            ASSERT_TRUE(QFile::link(real, chosen));
        }
        QFuture<std::optional<QString>> saving = ImageOutput::saveAs(sample(), 1, folder.path(), ImageFormat::png);
        auto *dialog = modal<QFileDialog>();
        ASSERT_TRUE(dialog);
        dialog->selectFile(QDir(folder.path()).filePath("shot"));
        QMetaObject::invokeMethod(dialog, "accept");
        auto *ask = modal<QMessageBox>();
        ASSERT_TRUE(ask);
        // Replacing is agreed to in both cases; only the kind of file decides what happens next.
        for (QAbstractButton *b : ask->buttons()) {
            if (ask->buttonRole(b) == QMessageBox::DestructiveRole)
                b->click();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return saving.isFinished(); }, 10000));
        const QFileInfo after(chosen);
        if (c.pipe) {
            try {
                // Asking for the result throws the failure kept in the future.
                saving.result();
                // Unlike FAIL(), this does not leave the test, so the checks on the pipe below
                // still run.
                ADD_FAILURE() << "wrote over a FIFO";
            } catch (const ImageOutput::FileError &e) {
                EXPECT_TRUE(e.message().contains(chosen)) << e.what();
                EXPECT_TRUE(e.message().contains(systemErrorText(FileToolkit::notRegularFile))) << e.what();
            }
            struct stat st {};
            // Looks at the entry itself without opening it; opening a pipe could block.
            ASSERT_EQ(::lstat(QFile::encodeName(chosen).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        } else {
            EXPECT_EQ(saving.result(), std::optional(chosen));
            EXPECT_TRUE(after.isSymLink());
            EXPECT_EQ(QImage(real).size(), sample().size());
        }
        // Pipes are listed only with the System filter, without which the folder would seem empty.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"shot.png"});
        // In the pipe case no target was ever made, so this folder must still be empty.
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  c.pipe ? QStringList() : QStringList{"real.png"});
    }
}

// Never the app's working folder: the given folder, else the desktop, else home.
TEST(SaveAs, StartsInTheGivenFolderElseTheDesktopElseHome)
{
    PrivateXdg xdg(PrivateXdg::thisProcess);
    QTemporaryDir home, given;
    // Home is an empty temporary folder, so the desktop folder in it can be made and removed at
    // will.
    const ScopedEnv homeVariable("HOME", home.path());
    struct Case {
        const char *name;
        // In the first case both are true, which shows that the given folder goes before the
        // desktop.
        bool folderGiven, desktopExists;
        QString start;
    } cases[] = {
        {"given", true, true, given.path()},
        {"desktop", false, true, home.filePath("Desktop")},
        {"home", false, false, home.path()},
    };
    for (const Case &c : cases) {
        // Clears what the previous case made; without this, the last case would still find a
        // desktop.
        QDir(home.path()).rmdir("Desktop");
        if (c.desktopExists)
            ASSERT_TRUE(QDir(home.path()).mkdir("Desktop"));
        QFuture<std::optional<QString>> saving = ImageOutput::saveAs(
            sample(), 1, c.folderGiven ? std::optional(given.path()) : std::nullopt, ImageFormat::png);
        auto *dialog = modal<QFileDialog>();
        ASSERT_TRUE(dialog) << c.name;
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(c.start).absolutePath()) << c.name;
        QMetaObject::invokeMethod(dialog, "reject");
        ASSERT_TRUE(QTest::qWaitFor([&] { return saving.isFinished(); }, 10000)) << c.name;
    }
}

TEST(SaveAs, TypedExtensionWinsWhenItFitsElseTheChosenTypeIsAddedOrReplaces)
{
    // 20000 rows are over WebP's limit of 16383, so the tall size forces PNG.
    const QSize small(40, 24), tall(2, 20000);
    struct Case {
        QString chosen;
        ImageFormat type;
        QSize size;
        QString path;
        ImageFormat format;
    };
    // An unknown extension such as ".tif" is replaced, but the dot in "v1.2 notes" starts no
    // extension, so the name is kept whole and ".jpg" is added. A typed extension also keeps its
    // spelling, as "JPEG" does.
    const Case cases[] = {
        {"/d/shot.jpg", ImageFormat::png, small, "/d/shot.jpg", ImageFormat::jpeg},
        {"/d/shot.JPEG", ImageFormat::png, small, "/d/shot.JPEG", ImageFormat::jpeg},
        {"/d/shot", ImageFormat::png, small, "/d/shot.png", ImageFormat::png},
        {"/d/shot", ImageFormat::webp, small, "/d/shot.webp", ImageFormat::webp},
        {"/d/shot.tif", ImageFormat::png, small, "/d/shot.png", ImageFormat::png},
        {"/d/v1.2 notes", ImageFormat::jpeg, small, "/d/v1.2 notes.jpg", ImageFormat::jpeg},
        {"/d/shot.webp", ImageFormat::png, tall, "/d/shot.png", ImageFormat::png},
        {"/d/shot", ImageFormat::webp, tall, "/d/shot.png", ImageFormat::png},
    };
    for (const Case &c : cases) {
        const auto target = ImageOutput::saveAsTarget(c.chosen, c.type, c.size);
        EXPECT_EQ(target.path, c.path) << c.chosen.toStdString();
        EXPECT_EQ(target.format, c.format) << c.chosen.toStdString();
    }
}

// --- clipboard ---

TEST(Clipboard, CopyPutsPngAndTiffAsOneItemAndReturnsThePng)
{
    const QImage image = sample();
    QFuture<QByteArray> copying = ImageOutput::copy(image, 2);
    // Waits by turning the event loop rather than blocking, so work due on this thread can run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return copying.isFinished(); }, 10000));
    const QByteArray png = copying.result();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // Order matters, as formats are listed by preference. Only the first two are compared,
    // whatever may follow them.
    EXPECT_EQ(data->formats().mid(0, 2), (QStringList{"image/png", "image/tiff"}));
    EXPECT_EQ(data->data("image/png"), png);
    const QImage tiff = decode(data->data("image/tiff"));
    EXPECT_EQ(tiff.convertToFormat(QImage::Format_ARGB32), image);
    // Scale 2 gives 2 * 72 = 144 dpi, so the TIFF carries the resolution as well.
    EXPECT_NEAR(dpi(tiff), 144, 0.1);
}

TEST(Clipboard, AFailedEncodeLeavesTheClipboardAlone)
{
    // Known text goes in first, so an emptied or replaced clipboard would be noticed.
    ImageOutput::copyText(QStringLiteral("before"));
    QFuture<QByteArray> copying = ImageOutput::copy(QImage(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return copying.isFinished(); }, 10000));
    EXPECT_EQ(failureOf([&] { copying.result(); }), CaptureFailure::encodingFailed);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST(Clipboard, StoredPngIsPutUnchanged)
{
    const QByteArray png = ImageOutput::encode(sample(), 1);
    QFuture<void> copying = ImageOutput::copy(png, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return copying.isFinished(); }, 10000));
    // Also throws if the copy failed, so a failure cannot pass unseen.
    copying.waitForFinished();
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("image/png"), png);
    QFuture<void> broken = ImageOutput::copy(QByteArray("not a png"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return broken.isFinished(); }, 10000));
    // Bytes that are no picture are refused with the same failure as a picture that cannot be
    // encoded.
    EXPECT_EQ(failureOf([&] { broken.waitForFinished(); }), CaptureFailure::encodingFailed);
}

// The TIFF is made from the PNG when asked for; a PNG whose header reads but whose pixels do not
// gives no TIFF, and the PNG is still served as it is.
TEST(Clipboard, AStoredPngWithBrokenPixelsStillServesThePngButNoTiff)
{
    QByteArray png = ImageOutput::encode(sample(), 1);
    // The header stands at the start and survives; the pixel data is what gets cut.
    png.truncate(png.size() / 2);
    QFuture<void> copying = ImageOutput::copy(png, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return copying.isFinished(); }, 10000));
    // Finishes without throwing: damaged pixels are not noticed at the time of copying.
    copying.waitForFinished();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(data->data("image/png"), png);
    EXPECT_TRUE(data->data("image/tiff").isEmpty());
}
