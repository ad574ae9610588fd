/*
 * Checks how chosen pictures become files in the user's library and how they are decoded from
 * there. Each import test writes its sources into one temporary folder, imports them into a
 * library path under another, and compares the returned result with what is really on disk. A
 * result sorts its input: the name added last, files refused as pictures, files too large, and an
 * error that concerns the folder itself. Other tests cover decoding at limited sizes, the cleaning
 * of names and removal to the trash.
 */
#include "Beautify/BackgroundImage.h"
#include "Beautify/FrameImage.h"
#include "Beautify/UserLibrary.h"
#include "HugePictures.h"
#include "TestEnvironment.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <thread>

namespace {

// A dark 80 x 60 picture with a fully transparent 60 x 40 opening, leaving a border of 10 pixels
// all round. The opening is what lets it pass as a frame.
QImage framePicture()
{
    QImage image(80, 60, QImage::Format_ARGB32);
    image.fill(QColor(40, 40, 40));
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 70; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return image;
}

class Library : public ::testing::Test {
protected:
    // A chosen file under `name` in the source folder.
    QString source(const QString &name, const QByteArray &format)
    {
        // The format is passed to save() apart from the name, so names such as "noextension" still
        // hold a real PNG. An empty format gives a text file, whatever its extension says.
        QString path = chosen.filePath(name);
        if (format.isEmpty()) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a picture at all\n");
        } else {
            QImage image = framePicture();
            if (format == "JPEG") // no transparency: a backdrop, never a frame
                image = image.convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(image.save(path, format.constData()));
        }
        return path;
    }
    // Hidden files are listed too, so a temporary file left behind by an import would upset the
    // counts.
    QStringList stored() const { return QDir(library).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir chosen;
    QTemporaryDir root;
    // Declared after `root`, because members are initialised in order and this path is built from
    // it. The folder itself is not created, so an import has to make it.
    QString library = root.filePath(QStringLiteral("Mirvelta/Frames"));
};

TEST_F(Library, FrameImportTable)
{
    // Backslashes become underscores, leading dots and control characters go, and the extension
    // ends up as a lower-case "png". In the fifth row "\a" is one character, the bell, so "bell",
    // bell, "bell.png" becomes "bellbell.png".
    const struct {
        const char *name;
        QByteArray format;
        const char *stored; // null: refused by name
    } rows[] = {
        {"phone.png", "PNG", "phone.png"},
        {"Shot.PNG", "PNG", "Shot.png"},
        {"back\\slash.png", "PNG", "back_slash.png"},
        {".hidden.png", "PNG", "hidden.png"},
        {"bell\abell.png", "PNG", "bellbell.png"},
        {"noextension", "PNG", "noextension.png"},
        {"photo.jpg", "JPEG", nullptr}, // no transparent screen
        {"text.png", "", nullptr},
    };
    // The rows share one library, so the stored names must differ from each other or a later row
    // would get a number added.
    for (const auto &row : rows) {
        const QString name = QString::fromUtf8(row.name);
        const UserLibrary::ImportResult result = UserLibrary::importFrames({source(name, row.format)}, library);
        EXPECT_FALSE(result.error) << row.name;
        if (row.stored) {
            EXPECT_EQ(result.added, QString::fromUtf8(row.stored)) << row.name;
            EXPECT_TRUE(result.rejected.isEmpty()) << row.name;
            EXPECT_TRUE(QFile::exists(QDir(library).filePath(QString::fromUtf8(row.stored)))) << row.name;
        } else {
            EXPECT_FALSE(result.added) << row.name;
            EXPECT_EQ(result.rejected, QStringList{name});
        }
    }
    // Eight rows less the two refused ones.
    EXPECT_EQ(stored().size(), 6);
    EXPECT_EQ(QFileInfo(library).permissions() & QFileDevice::ReadOther, 0);
}

// With "frame.png" and "frame 2.png" taken, the same picture given twice becomes "frame 3.png" and
// then "frame 4.png". The result names the last one.
TEST_F(Library, ATakenNameGetsTheNextNumberAndNothingIsOverwritten)
{
    const QString picture = source(QStringLiteral("frame.png"), "PNG");
    QDir().mkpath(library);
    for (const char *taken : {"frame.png", "frame 2.png"}) {
        QFile file(QDir(library).filePath(QString::fromUtf8(taken)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    // Two good pictures and a bad one in one batch: the bad one is named, the others land.
    const auto result = UserLibrary::importFrames({picture, source(QStringLiteral("x.png"), ""), picture}, library);
    EXPECT_EQ(result.added, QStringLiteral("frame 4.png"));
    EXPECT_EQ(result.rejected, QStringList{QStringLiteral("x.png")});
    // Sorted by name, a space comes before a dot, so "frame.png" is last.
    EXPECT_EQ(stored(), QStringList({"frame 2.png", "frame 3.png", "frame 4.png", "frame.png"}));
    QFile kept(QDir(library).filePath(QStringLiteral("frame.png")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
}

// Twelve imports from four threads compete for the same name. If two of them settled on the same
// free number, one file would replace the other and the count would fall short of 12.
TEST_F(Library, ImportsOfOneNameAtOnceKeepEveryFile)
{
    const QString picture = source(QStringLiteral("same.png"), "PNG");
    constexpr int threads = 4;
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&] {
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(UserLibrary::importFrames({picture}, library).added);
        });
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(stored().size(), threads * 3);
}

TEST_F(Library, BackdropsGetRandomNamesWithTheirExtension)
{
    const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(\\w+)$"));
    const auto result =
        UserLibrary::addBackgrounds({source(QStringLiteral("a.JPG"), "JPEG"), source(QStringLiteral("notes.png"), ""),
                                     source(QStringLiteral("plain"), "PNG")},
                                    library);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.rejected, QStringList{QStringLiteral("notes.png")});
    ASSERT_TRUE(result.added);
    // The last file added is "plain", which has no extension; its "png" can come only from the
    // content. "a.JPG" is stored with its extension in lower case.
    EXPECT_EQ(uuid.match(*result.added).captured(1), "png");
    const QStringList files = stored();
    ASSERT_EQ(files.size(), 2);
    QStringList extensions;
    for (const QString &file : files)
        extensions.append(uuid.match(file).captured(1));
    extensions.sort();
    EXPECT_EQ(extensions, QStringList({"jpg", "png"}));
}

TEST_F(Library, PicturesWhoseHeaderClaimsTooManyPixelsAreRefusedUndecoded)
{
    // The first is far too large and the second has a side one pixel too long. The last two keep
    // both sides within 16384 but multiply to 64,012,288 and 64,008,000 pixels, so the area has to
    // be checked as well as the sides.
    const QSize sizes[] = {{16000, 16000}, {16385, 1}, {16384, 3907}, {8001, 8000}};
    for (const QSize size : sizes) {
        const QString name = QStringLiteral("claims %1x%2.png").arg(size.width()).arg(size.height());
        QFile file(chosen.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pictureClaiming(size));
        file.close();
        // Both entry points take the same arguments, so one loop puts them to the same test.
        for (const auto &import : {UserLibrary::addBackgrounds, UserLibrary::importFrames}) {
            const auto result = import({file.fileName()}, library);
            EXPECT_FALSE(result.added) << name.toStdString();
            // A decoder fails on these files, as nearly all their rows are absent. Landing in
            // `rejected` therefore shows that decoding was tried first.
            EXPECT_TRUE(result.rejected.isEmpty()) << "decoded before its header was read: " << name.toStdString();
            ASSERT_EQ(result.tooLarge.size(), 1) << name.toStdString();
            EXPECT_EQ(result.tooLarge[0].name, name);
            EXPECT_EQ(result.tooLarge[0].size, size);
        }
    }
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(Library, PicturesPastTheLimitsAreNotDecodedForDrawingEither)
{
    // Placed in the folders by hand: a real picture one pixel past the limit, and one at it.
    for (const int width : {16385, 16384}) {
        QImage strip(width, 1, QImage::Format_Grayscale8);
        strip.fill(90);
        const QString path = chosen.filePath(QStringLiteral("strip %1.png").arg(width));
        ASSERT_TRUE(strip.save(path));
        const bool within = width == 16384;
        EXPECT_EQ(!BackgroundImage::decode(path, QSizeF(100, 1)).isNull(), within) << width;
        EXPECT_EQ(!FrameImage::load(path).isNull(), within) << width;
    }
}

TEST_F(Library, AFrameLargerThanItIsEverDrawnIsDecodedAtThatSize)
{
    // The opening runs from x = 400 to 8600 and from y = 40 to 360, leaving a border on each side.
    // It is filled by whole rows, as it covers more than two million pixels.
    QImage bezel(9000, 400, QImage::Format_ARGB32);
    bezel.fill(QColor(40, 40, 40));
    for (int y = 40; y < 360; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(bezel.scanLine(y)) + 400, 8200, qRgba(0, 0, 0, 0));
    const QString path = chosen.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(bezel.save(path));
    const auto result = UserLibrary::importFrames({path}, library);
    ASSERT_EQ(result.added, QStringLiteral("wide.png"));
    // The width is brought down to 8192 and the height follows: 400 x 8192 / 9000 is about 364.
    EXPECT_EQ(FrameImage::load(QDir(library).filePath(*result.added)).size(), QSize(8192, 364));
}

TEST_F(Library, LargePicturesAreDecodedAtTheDrawnSizeWithoutAWholeCopy)
{
    // Past this limit Qt refuses to allocate a whole picture, so a decoder that makes a full-size
    // copy on the way gives nothing.
    struct Limit {
        // Initialised before the constructor's body runs, so it holds the old limit. The limit
        // applies to the whole process, and the destructor puts it back even when an ASSERT leaves
        // the test early.
        int before = QImageReader::allocationLimit();
        Limit() { QImageReader::setAllocationLimit(8); }
        ~Limit() { QImageReader::setAllocationLimit(before); }
    } limit;
    // The limit is in megabytes. At 4000 x 3000 even 8-bit grey needs 12,000,000 bytes, so none of
    // these fits whole.
    const struct {
        const char *name;
        int type, depth;
    } kinds[] = {{"grey", PNG_COLOR_TYPE_GRAY, 8},
                 {"grey16", PNG_COLOR_TYPE_GRAY, 16},
                 {"palette", PNG_COLOR_TYPE_PALETTE, 8},
                 {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8}};
    // Blocks of 500 pixels become blocks of 50 in a tenth of the size: every pixel is known.
    constexpr int block = 500, shown = 50;
    for (const auto &kind : kinds) {
        const QString path = chosen.filePath(QStringLiteral("large %1.png").arg(kind.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Streamed::picture(QSize(4000, 3000), block, kind.type, kind.depth));
        file.close();
        // Each drawn pixel stands for 10 x 10 source pixels that lie inside a single block, so
        // scaling mixes no colours and the comparison below can be exact.
        const QImage drawn = BackgroundImage::decode(path, QSizeF(400, 300));
        ASSERT_EQ(drawn.size(), QSize(400, 300)) << kind.name;
        // Mismatches are counted, since a check per pixel could report 120,000 failures.
        int wrong = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                wrong += drawn.pixel(x, y) != Streamed::blockColour(x / shown, y / shown, kind.type);
        EXPECT_EQ(wrong, 0) << kind.name;
        // The import has to accept the picture under the same limit.
        EXPECT_TRUE(UserLibrary::addBackgrounds({path}, library).added) << kind.name;
    }
}

TEST_F(Library, AFolderThatCannotBeMadeEndsTheBatch)
{
    // A plain file sits where the parent folder should be, so making the folder fails whatever
    // rights the test runs with.
    QFile blocker(root.filePath(QStringLiteral("Mirvelta")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto result = UserLibrary::importFrames({source(QStringLiteral("f.png"), "PNG")}, library);
    EXPECT_TRUE(result.error);
    EXPECT_FALSE(result.added);
}

TEST(UserLibrary, CleanNameTable)
{
    // When nothing is left after cleaning, as with "..." or an empty name, the fallback given as
    // the second argument is used. Inner spaces and letters outside ASCII stay.
    const struct {
        const char *in, *out;
    } rows[] = {{"a/b\\c", "a_b_c"}, {"..hidden", "hidden"}, {"...", "Frame"},          {"tab\there", "tabhere"},
                {"", "Frame"},       {"  pad ", "pad"},      {"中文 外框", "中文 外框"}};
    for (const auto &row : rows)
        EXPECT_EQ(UserLibrary::cleanName(QString::fromUtf8(row.in), QStringLiteral("Frame")),
                  QString::fromUtf8(row.out))
            << row.in;
}

TEST(UserLibrary, RemovalGoesToTheTrash)
{
    QTemporaryDir data;
    // The trash lies under XDG_DATA_HOME, so the removed file goes to the temporary folder and not
    // to the trash of whoever runs the test.
    ScopedEnv home("XDG_DATA_HOME", data.path());
    const QString path = data.filePath(QStringLiteral("Mirvelta/Frames/f.png"));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(UserLibrary::moveToTrash(path), std::nullopt);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QDir(data.filePath(QStringLiteral("Trash/files"))).isEmpty());
    EXPECT_TRUE(UserLibrary::moveToTrash(path)); // already gone: the system's text
}

} // namespace
