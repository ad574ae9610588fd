/*
 * Drives BeautifyLibrary through recorded callbacks and checks how adding, importing, removing and
 * refreshing pictures changes the user's pictures and the current BeautifyStyle. The fixture plays
 * the app: its hooks read and write plain members, so a test sets `chosen`, `idle` or `style`,
 * calls the library, then looks at the style and the recorded messages. Adding and importing
 * return futures that have to be settled before results are read, while removal and refresh are
 * checked straight after the call. Source pictures come from a temporary directory of their own.
 */
#include "Beautify/BeautifyLibrary.h"
#include "HugePictures.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The app's side of the library, recorded.
class Library : public ::testing::Test {
protected:
    Library()
    {
        BeautifyLibrary::Hooks hooks;
        hooks.style = [this] { return style; };
        // Counts writes made through the hook. A test that sets `style` directly leaves the count
        // alone, so an unchanged count means the library wrote nothing back.
        hooks.setStyle = [this](const BeautifyStyle &s) {
            style = s;
            ++assignments;
        };
        hooks.choose = [this](const QString &, const QString &, const QString &) { return chosen; };
        hooks.showError = [this](const QString &message) { errors.append(message); };
        hooks.canAlert = [this] { return idle; };
        hooks.alert = [this](const QString &text, const QString &info) {
            alerts.append(text + QLatin1Char('|') + info);
        };
        hooks.toast = [this](const QString &text, const QString &) { toasts.append(text); };
        library = std::make_unique<BeautifyLibrary>(hooks);
    }

    // The name picks the content: `.txt` gives plain words, other names a dark 80×60 PNG. With
    // `frame` the PNG gets a transparent hole of 60×40 around its centre, 75 % of the width and
    // two thirds of the height, so it can serve as a frame. Without it the picture is opaque, good
    // as a backdrop but refused as a frame.
    QString file(const QString &name, bool frame)
    {
        QString path = sources.filePath(name);
        if (name.endsWith(QLatin1String(".txt"))) {
            QFile text(path);
            EXPECT_TRUE(text.open(QIODevice::WriteOnly));
            text.write("words");
            return path;
        }
        QImage image(80, 60, QImage::Format_ARGB32);
        image.fill(QColor(30, 30, 30));
        if (frame)
            for (int y = 10; y < 50; ++y)
                for (int x = 10; x < 70; ++x)
                    image.setPixel(x, y, qRgba(0, 0, 0, 0));
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Keeps processing events while it waits, so work that finishes through the event loop can
    // complete. A failed assertion returns from this helper, not from the calling test.
    void settle(QFuture<void> future)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    }

    PrivateXdg xdg{PrivateXdg::thisProcess};
    QTemporaryDir sources;
    BeautifyStyle style;
    int assignments = 0;
    bool idle = true;
    QStringList chosen, errors, alerts, toasts;
    // Declared last, so it is destroyed first, while the members its hooks reach through `this`
    // still exist.
    std::unique_ptr<BeautifyLibrary> library;
};

TEST_F(Library, ImportingFramesSelectsTheLastAndNamesTheRefused)
{
    chosen = {file(QStringLiteral("solid.png"), false), file(QStringLiteral("phone.png"), true)};
    settle(library->importFrameImages());
    EXPECT_EQ(style.frameImageID, QStringLiteral("phone.png"));
    EXPECT_TRUE(style.frameOn);
    ASSERT_EQ(library->userFrames().size(), 1);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains(QLatin1String("|solid.png\n\n"))) << alerts[0].toStdString();
    // While a capture runs the same refusal is a toast.
    idle = false;
    settle(library->importFrameImages({file(QStringLiteral("solid.png"), false)}));
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_EQ(alerts.size(), 1);
    // Cancelled panel: nothing happens.
    chosen.clear();
    const int before = assignments;
    settle(library->importFrameImages());
    EXPECT_EQ(assignments, before);
}

TEST_F(Library, AddingBackdropsSelectsTheLastAndNamesFilesThatAreNoPicture)
{
    // c differs from a, so the selection is known by its bytes: two copies made in one millisecond
    // may list in either order.
    const QString last = file(QStringLiteral("c.png"), true);
    settle(library->addBackgroundImages(
        {file(QStringLiteral("a.png"), false), file(QStringLiteral("b.txt"), false), last}));
    ASSERT_EQ(library->userBackgrounds().size(), 2);
    const auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(bytes(QDir(BackgroundImage::folder()).filePath(style.imageID)), bytes(last));
    EXPECT_EQ(style.backgroundKind, BackgroundKind::image);
    EXPECT_EQ(alerts, QStringList{QStringLiteral("这些文件不是可用的图片|b.txt")});
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Library, APictureTooLargeByItsHeaderIsNamedWithTheLimits)
{
    const QString path = sources.filePath(QStringLiteral("huge.png"));
    QFile huge(path);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Each side is within 16384 pixels, but 16000 × 16000 is 256 million pixels, so the 64 MP
    // limit is the one that refuses it.
    huge.write(pictureClaiming({16000, 16000}));
    huge.close();
    const QString expected = QStringLiteral("这些文件不是可用的图片|huge.png：图片（16000×16000）超过支持的最大尺寸"
                                            "（每边 16384 像素，64 MP）。");
    settle(library->addBackgroundImages({path}));
    settle(library->importFrameImages({path}));
    EXPECT_EQ(alerts, QStringList({expected, expected}));
    EXPECT_TRUE(library->userBackgrounds().isEmpty());
    EXPECT_TRUE(library->userFrames().isEmpty());
    EXPECT_EQ(assignments, 0);
}

TEST_F(Library, RemovingThePictureInUseMovesTheStyleOff)
{
    settle(library->addBackgroundImages({file(QStringLiteral("a.png"), false)}));
    settle(library->importFrameImages({file(QStringLiteral("f.png"), true)}));
    library->removeBackgroundImage(BackgroundImage::builtIns().front()); // built-ins stay
    library->removeBackgroundImage(library->userBackgrounds().front());
    EXPECT_TRUE(library->userBackgrounds().isEmpty());
    // The removed picture was the selected one, so the style falls back to the first built-in.
    EXPECT_EQ(style.imageID, BackgroundImage::builtIns().front().id);
    library->removeFrameImage(QStringLiteral("f.png"));
    EXPECT_TRUE(library->userFrames().isEmpty());
    // Removing the frame clears its id but leaves frames switched on.
    EXPECT_FALSE(style.frameImageID);
    EXPECT_TRUE(style.frameOn);
    EXPECT_TRUE(errors.isEmpty());
    // Removal goes through the trash, which follows XDG_DATA_HOME.
    EXPECT_FALSE(
        QDir(QDir(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))).filePath(QStringLiteral("Trash/files"))).isEmpty());
}

TEST_F(Library, PicturesDeletedOutsideAreRepairedAtTheNextRefresh)
{
    settle(library->importFrameImages({file(QStringLiteral("f.png"), true)}));
    ASSERT_TRUE(QFile::remove(QDir(FrameImage::folder()).filePath(QStringLiteral("f.png"))));
    // Set behind the library's back to an id with no file, so the refresh has a dangling backdrop
    // to repair as well as the deleted frame.
    style.imageID = QStringLiteral("gone.png");
    library->refreshFrameImages();
    library->refreshUserBackgrounds();
    EXPECT_FALSE(style.frameImageID);
    EXPECT_EQ(style.imageID, BackgroundImage::builtIns().front().id);
}

} // namespace
