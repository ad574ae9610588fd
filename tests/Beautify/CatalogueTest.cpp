/*
 * Checks the catalogues behind a style: background colours, built-in and user pictures, generated
 * backdrops, device finishes and MacBook models. Lookups are tested with known ids and with ones
 * that must fall back, and pictures are compared by size and by a hash of their pixels. Tests that
 * touch the user's backdrop folder first create a PrivateXdg and then make the files they need.
 * Model detection is fed made-up inputs, so its answers do not depend on the machine running the
 * tests.
 */
#include "BackdropGenerator.h"
#include "Beautify/BackgroundColor.h"
#include "Beautify/BackgroundImage.h"
#include "Beautify/DeviceColor.h"
#include "Beautify/MacBookModel.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>
#include <QThread>

namespace {

// Converting to RGB32 first makes pictures of different formats comparable; at four bytes a pixel
// its rows carry no padding bytes that could disturb the hash. The dimensions are not hashed, so
// they need a check of their own.
QByteArray pixelHash(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    return QCryptographicHash::hash(QByteArrayView(rgb.constBits(), rgb.sizeInBytes()), QCryptographicHash::Sha256);
}

TEST(BackgroundColor, PresetLookupFallsBackToWhite)
{
    EXPECT_EQ(BackgroundColor::presets().size(), 8);
    EXPECT_EQ(BackgroundColor::preset("graphite").id, BackgroundColor::presets()[7].id);
    EXPECT_EQ(BackgroundColor::preset("nope").id, "white");
}

TEST(BackgroundImage, FindResolvesBuiltInsUserFilesAndFallsBack)
{
    PrivateXdg xdg(PrivateXdg::thisProcess);
    const QDir folder(BackgroundImage::folder());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("inner")));
    // The file stays empty: find() has to accept it by name and presence, without decoding it.
    QFile file(folder.filePath(QStringLiteral("mine.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_EQ(BackgroundImage::builtIns().size(), 15);
    EXPECT_EQ(BackgroundImage::find("builtin.dusk").id, BackgroundImage::gradients()[2].id);
    EXPECT_EQ(BackgroundImage::find("mine.png").id, "mine.png");
    EXPECT_FALSE(BackgroundImage::find("mine.png").isBuiltIn());
    // Names with path separators, the dot names, a directory and a missing file all resolve to the
    // default photo, so an id cannot lead out of the folder.
    for (const char *id : {"", ".", "..", "a/b", "a\\b", "inner", "missing.png", "../data"})
        EXPECT_EQ(BackgroundImage::find(id).id, "photo.01-light-sky") << id;
}

TEST(BackgroundImage, UserImagesListsSafeRegularFilesOldestFirst)
{
    PrivateXdg xdg(PrivateXdg::thisProcess);
    EXPECT_TRUE(BackgroundImage::userImages().isEmpty()); // no folder yet
    const QDir folder(BackgroundImage::folder());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("sub")));
    for (const char *name : {"b.png", ".hidden", "a.png"}) {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        QThread::msleep(15); // distinct creation times
    }
    QStringList ids;
    for (const BackgroundImage &image : BackgroundImage::userImages())
        ids << image.id;
    // Creation order puts b before a, against the alphabet; the hidden file and the subfolder are
    // left out.
    EXPECT_EQ(ids, QStringList({"b.png", "a.png"}));
}

TEST(BackgroundImage, MissingUserPictureDrawsTheSkyGradient)
{
    PrivateXdg xdg(PrivateXdg::thisProcess);
    const QImage missing = BackgroundImage::user("gone.png").thumbnail(QSizeF(40, 30));
    // Thumbnails hold two pixels per unit asked for, so 40×30 becomes 80×60.
    ASSERT_EQ(missing.size(), QSize(80, 60));
    EXPECT_EQ(pixelHash(missing), pixelHash(BackgroundImage::gradients()[0].thumbnail(QSizeF(40, 30))));
    EXPECT_TRUE(BackgroundImage::gradients()[0].thumbnail(QSizeF(0.4, 30)).isNull());
}

TEST(BackgroundImage, DecodeIsJustLargeEnoughAndUpright)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.jpg"));
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(QImageWriter(path).write(picture));
    // The result covers the requested box at the picture's own proportions. The width needs a
    // factor of 400/4000 = 0.1 and the height 100/3000 = 0.033; the larger wins and gives 400×300.
    // A box beyond the picture does not enlarge it.
    EXPECT_EQ(BackgroundImage::decode(path, QSizeF(400, 100)).size(), QSize(400, 300));
    EXPECT_EQ(BackgroundImage::decode(path, QSizeF(8000, 8000)).size(), QSize(4000, 3000));
    EXPECT_TRUE(BackgroundImage::decode(dir.filePath(QStringLiteral("none.jpg")), QSizeF(10, 10)).isNull());

    // Stored 300 wide and 400 high with a quarter-turn tag: treated as 400 × 300.
    const QString turned = dir.filePath(QStringLiteral("turned.jpg"));
    QByteArray jpeg;
    {
        // The block ends the buffer's use of `jpeg` before the bytes are changed below.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImage stored(300, 400, QImage::Format_RGB32);
        stored.fill(Qt::darkCyan);
        ASSERT_TRUE(QImageWriter(&buffer, "jpeg").write(stored));
    }
    // An Exif segment with one entry: orientation 6.
    const char exif[] = "\xFF\xE1\x00\x22"
                        "Exif\0\0"
                        "II*\0\x08\0\0\0"
                        "\x01\0"
                        "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0"
                        "\0\0\0\0";
    // The segment goes right behind the two-byte start marker that opens a JPEG. The array's
    // closing NUL is left out, since it would be a stray byte after the segment.
    jpeg.insert(2, QByteArray(exif, sizeof exif - 1));
    QFile file(turned);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    // The reader still reports the stored size, so the upright result below has to come from the
    // tag: 200/400 = 0.5 gives 200×150, where the stored shape would give 200 × 267.
    ASSERT_EQ(QImageReader(turned).size(), QSize(300, 400));
    EXPECT_EQ(BackgroundImage::decode(turned, QSizeF(200, 10)).size(), QSize(200, 150));
}

TEST(BackgroundImage, EveryBuiltInPhotoDecodesAndDiffers)
{
    QSet<QByteArray> hashes;
    for (const BackgroundImage &photo : BackgroundImage::photos()) {
        const auto path = photo.filePath();
        ASSERT_TRUE(path) << photo.id.toStdString();
        const QImage image = QImageReader(*path).read();
        ASSERT_EQ(image.size(), QSize(2560, 1600)) << photo.id.toStdString();
        // Photos with the same pixels would share one entry and lower the count.
        hashes.insert(pixelHash(image));
    }
    EXPECT_EQ(hashes.size(), 10);
}

TEST(BackdropGenerator, SameSeedSamePixels)
{
    const QStringList names = BackdropGenerator::names();
    ASSERT_EQ(names.size(), BackgroundImage::photos().size());
    for (int i = 0; i < names.size(); ++i) {
        // Photos and generator names have to keep the same order, because generate() takes an
        // index.
        EXPECT_EQ(BackgroundImage::photos()[i].resource, names[i]);
        const QImage once = BackdropGenerator::generate(i, QSize(320, 200));
        ASSERT_EQ(once.size(), QSize(320, 200));
        EXPECT_EQ(pixelHash(once), pixelHash(BackdropGenerator::generate(i, QSize(320, 200)))) << i;
    }
}

TEST(DeviceColor, RawValuesAndFinishes)
{
    EXPECT_EQ(DeviceColors::fromRawValue("spaceBlack"), DeviceColor::spaceBlack);
    EXPECT_EQ(DeviceColors::fromRawValue("gold"), std::nullopt);
    EXPECT_EQ(DeviceColors::light(DeviceColor::spaceBlack), QColor(96, 94, 97));
    EXPECT_EQ(DeviceColors::dark(DeviceColor::spaceBlack), QColor(32, 30, 32));
    for (DeviceColor c : DeviceColors::allCases)
        EXPECT_EQ(DeviceColors::fromRawValue(DeviceColors::rawValue(c)), c);
}

// Scales a 16:10 rectangle to the diagonal: 14.2 inches is 360.68 mm, which gives about 305.9 ×
// 191.2 mm. The top inset of 32 marks a notch, and the two 600-wide areas beside it leave 1512 −
// 1200 = 312 for its width.
MacBookModel::BuiltInScreen notched(double inches)
{
    // A 16:10 panel of that diagonal.
    const double mm = inches * 25.4 / std::hypot(16.0, 10.0);
    return {QSizeF(16 * mm, 10 * mm), QSizeF(1512, 982), false, 32, 600.0, 600.0};
}

TEST(MacBookModel, DetectionTable)
{
    using Inputs = MacBookModel::Inputs;
    EXPECT_EQ(MacBookModel::find("pro16-xdr")->id, MacBookModel::catalog()[5].id);
    EXPECT_EQ(MacBookModel::find("nope"), std::nullopt);

    // A known model identifier decides without a screen.
    const auto m3 = MacBookModel::detect(Inputs{"Mac15,10", std::nullopt});
    EXPECT_EQ(m3.model.id, "pro14");
    EXPECT_EQ(m3.label, "MacBook Pro 14 英寸（M3 Max，2023）");
    EXPECT_EQ(MacBookModel::detect(Inputs{"Mac14,7", std::nullopt}).label, "MacBook Pro 13 英寸（M2，2022）");

    const struct {
        double inches;
        bool notch;
        const char *id;
    } byScreen[] = {{13.6, true, "air13"},
                    {14.2, true, "pro14"},
                    {15.3, true, "air15"},
                    {16.2, true, "pro16"},
                    {15.3, false, "air13-m1"}};
    for (const auto &row : byScreen) {
        MacBookModel::BuiltInScreen screen = notched(row.inches);
        // With no top inset the 15.3-inch panel is no longer taken for an air15, whose screen has
        // a notch.
        if (!row.notch)
            screen.safeTopInset = 0;
        const auto d = MacBookModel::detect(Inputs{"ThinkPad X1", screen});
        EXPECT_EQ(d.model.id, row.id) << row.inches;
        EXPECT_FALSE(d.isFallbackOrMirrored);
        // Measured proportions replace the catalogue's.
        EXPECT_DOUBLE_EQ(d.model.aspect, 1512.0 / 982);
        EXPECT_EQ(d.model.notch.has_value(), row.notch);
    }
    EXPECT_EQ(MacBookModel::detect(Inputs{"", notched(14.2)}).label, "MacBook Pro 14 英寸（按屏幕识别）");
    EXPECT_NEAR(MacBookModel::detect(Inputs{"", notched(14.2)}).model.notch->width(), 312.0 / 1512, 1e-12);

    MacBookModel::BuiltInScreen wide = notched(14.2);
    // The side areas add up to 1800, more than the 1512 of the screen; the notch width stops at 0
    // instead of going negative.
    wide.auxiliaryLeftWidth = wide.auxiliaryRightWidth = 900.0;
    EXPECT_EQ(MacBookModel::detect(Inputs{"", wide}).model.notch->width(), 0);

    MacBookModel::BuiltInScreen mirrored = notched(14.2);
    mirrored.mirrored = true;
    // A mirrored screen still picks the model by its size, but its proportions are not trusted.
    const auto m = MacBookModel::detect(Inputs{"", mirrored});
    EXPECT_TRUE(m.isFallbackOrMirrored);
    EXPECT_EQ(m.model, *MacBookModel::find("pro14")); // catalogue proportions kept

    const auto none = MacBookModel::detect(Inputs{"Standard PC (Q35 + ICH9, 2009)", std::nullopt});
    EXPECT_EQ(none.model.id, "pro14");
    EXPECT_TRUE(none.isFallbackOrMirrored);
    EXPECT_EQ(none.label, "未检测到 MacBook，使用 MacBook Pro 14 英寸");
}

// current() keeps a sure answer between calls, so the counts rely on none having been cached
// earlier in the process. Two empty probes are both run, the laptop is the third, and after it the
// probe is no longer called and air13-m1 is returned even for the desktop.
TEST(MacBookModel, OnlySureDetectionsAreCached)
{
    int probes = 0;
    const auto desktop = [&probes] {
        ++probes;
        return MacBookModel::Inputs{};
    };
    MacBookModel::current(desktop);
    MacBookModel::current(desktop);
    EXPECT_EQ(probes, 2);
    const auto laptop = [&probes] {
        ++probes;
        return MacBookModel::Inputs{"MacBookAir10,1", std::nullopt};
    };
    EXPECT_EQ(MacBookModel::current(laptop).model.id, "air13-m1");
    EXPECT_EQ(MacBookModel::current(desktop).model.id, "air13-m1");
    EXPECT_EQ(probes, 3);
}

} // namespace
