// The real app beside a tray host, with a history of fifty captures: the browser opens from the
// status menu, the arrow keys move the selection, Return copies the capture as it was stored, and
// Ctrl+Delete removes one from the disk and the index.
#include "../TrayDriver.h"
#include "TestEnvironment.h"

#include "History/HistoryStore.h"
#include "HistoryBrowser/HistoryGridGeometry.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

using namespace TrayDriver;

namespace {

constexpr int count = 50;

QStringList clipboardTargets()
{
    return QString::fromUtf8(run("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, 2000))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A window of the app covering the whole screen.
bool browserShown()
{
    const QStringList screen = QString::fromUtf8(run("xdotool", {"getdisplaygeometry"})).split(' ');
    for (const QString &window : QString::fromUtf8(run("xdotool", {"search", "--onlyvisible", "--class", "Mirvelta"}))
                                     .split('\n', Qt::SkipEmptyParts)) {
        const QString shape = QString::fromUtf8(run("xdotool", {"getwindowgeometry", window}));
        if (shape.contains(QStringLiteral("Geometry: %1x%2").arg(screen[0], screen[1].trimmed())))
            return true;
    }
    return false;
}

class BrowserRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        run("xsetroot", {"-solid", "#336699"});
        seedHistory();
        ASSERT_TRUE(tray.started());
        startMirvelta(app, xdg);
    }
    void TearDown() override
    {
        stopMirvelta(app);
        EXPECT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
    }

    // Captures a second apart, the first the newest, each of its own colour; no thumbnails, so
    // the browser has them made.
    void seedHistory()
    {
        QDir().mkpath(folder);
        QList<HistoryEntry> entries;
        const auto now = std::chrono::system_clock::now();
        for (int i = 0; i < count; ++i) {
            QImage image(64, 40, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 7, 200, 220));
            HistoryEntry e;
            e.id = QUuid::createUuid();
            e.date = HistoryEntry::referenceSeconds(now - std::chrono::seconds(i));
            e.pixelWidth = image.width();
            e.pixelHeight = image.height();
            e.scale = 1;
            e.text = QString();
            const QString file = folder + u'/' + HistoryId::canonical(e.id) + ".png";
            ASSERT_TRUE(FileToolkit::writeAtomically(file, HistoryStore::png(image, 1)));
            entries << e;
            images << image;
        }
        ASSERT_TRUE(FileToolkit::writeAtomically(folder + "/index.json", HistoryIndex::encode(entries)));
        stored = entries;
    }
    QList<QUuid> indexedIds() const
    {
        QFile f(folder + "/index.json");
        const auto read = f.open(QIODevice::ReadOnly) ? HistoryIndex::decode(f.readAll()) : std::nullopt;
        QList<QUuid> list;
        for (const HistoryEntry &e : read ? read->entries : QList<HistoryEntry>())
            list << e.id;
        return list;
    }
    void openBrowser()
    {
        ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(MenuRow::history, {"Return"})));
        ASSERT_TRUE(QTest::qWaitFor(browserShown, 10000)) << "no browser";
        QTest::qWait(300);
    }

    TrayHost tray;
    PrivateXdg xdg;
    QString folder = xdg.filePath("data/Mirvelta/History");
    QList<HistoryEntry> stored;
    QList<QImage> images;
    QProcess app;
};

} // namespace

TEST_F(BrowserRoad, ArrowsMoveReturnCopiesAndCtrlDeleteRemoves)
{
    const int width = QString::fromUtf8(run("xdotool", {"getdisplaygeometry"})).split(' ')[0].toInt();
    const int columns = HistoryGridGeometry::columns(width);
    ASSERT_LT(1 + columns, count);

    // The newest is selected; one to the right and one row down.
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    xdotool({"key", "Right", "Down", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
        << "nothing on the clipboard";
    ASSERT_TRUE(QTest::qWaitFor([] { return !browserShown(); }, 5000)) << "the browser stayed open";
    const QImage pasted = QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, 5000))
                              .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(pasted, images[1 + columns]);

    // Again open, the newest selected: the one beside it goes from the disk and the index.
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    xdotool({"key", "Right", "ctrl+Delete"});
    const QString file = folder + u'/' + HistoryId::canonical(stored[1].id) + ".png";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(file); }, 5000)) << "the image is still there";
    EXPECT_TRUE(QTest::qWaitFor([&] { return indexedIds().size() == count - 1; }, 5000));
    EXPECT_FALSE(indexedIds().contains(stored[1].id));
    EXPECT_TRUE(indexedIds().contains(stored[2].id));
    xdotool({"key", "Escape"});
    EXPECT_TRUE(QTest::qWaitFor([] { return !browserShown(); }, 5000)) << "Escape left the browser open";
}
