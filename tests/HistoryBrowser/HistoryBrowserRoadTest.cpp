// The real app beside a tray host, with a history of fifty captures: the browser opens from the
// status menu, the arrow keys move the selection, Return copies the capture as it was stored,
// Ctrl+Backspace removes one from the disk and the index, typed words narrow the grid, and a tile
// dragged onto another client's window arrives there as the capture's file.
#include "../TrayDriver.h"
#include "TestEnvironment.h"

#include "History/HistoryStore.h"
#include "HistoryBrowser/HistoryGridGeometry.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QWidget>

using namespace TrayDriver;

namespace {

constexpr int count = 50;
// The one capture whose recognised text holds the searched words.
constexpr int findable = 7;

// Another client's window that takes dropped files.
class DropTarget : public QWidget {
public:
    DropTarget()
    {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("drop here"));
    }
    QList<QUrl> dropped;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        dropped = event->mimeData()->urls();
        event->acceptProposedAction();
    }
};

QStringList clipboardTargets()
{
    return QString::fromUtf8(run("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, 2000))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The window of the app covering the whole screen; empty when there is none.
QString browserWindow()
{
    const QStringList screen = QString::fromUtf8(run("xdotool", {"getdisplaygeometry"})).split(' ');
    for (const QString &window : appWindows()) {
        const QString shape = QString::fromUtf8(run("xdotool", {"getwindowgeometry", window}));
        if (shape.contains(QStringLiteral("Geometry: %1x%2").arg(screen[0], screen[1].trimmed())))
            return window;
    }
    return {};
}

bool browserShown() { return !browserWindow().isEmpty(); }

// Keys reach the browser once the window manager has given its window the focus.
bool browserFocused()
{
    const QString window = browserWindow();
    return !window.isEmpty() && QString::fromUtf8(run("xdotool", {"getwindowfocus"})).trimmed() == window;
}

QColor colourAt(QPoint at)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

// The screen's pixel at `at` has about the colour of `colour`.
bool showsColour(QPoint at, QColor colour)
{
    const QColor shown = colourAt(at);
    return std::abs(shown.red() - colour.red()) <= 3 && std::abs(shown.green() - colour.green()) <= 3
           && std::abs(shown.blue() - colour.blue()) <= 3;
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
            e.text = i == findable ? QStringLiteral("季度报告 quarterly figures") : QStringLiteral("plain");
            e.textComplete = true; // read already: the app's reader leaves it as it is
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
        ASSERT_TRUE(QTest::qWaitFor(browserFocused, 10000)) << "no browser with the focus";
    }

    TrayHost tray;
    PrivateXdg xdg;
    QString folder = xdg.filePath("data/Mirvelta/History");
    QList<HistoryEntry> stored;
    QList<QImage> images;
    QProcess app;
};

} // namespace

TEST_F(BrowserRoad, ArrowsMoveReturnCopiesAndCtrlBackspaceRemoves)
{
    const int width = QString::fromUtf8(run("xdotool", {"getdisplaygeometry"})).split(' ')[0].toInt();
    const int columns = HistoryGridGeometry::columns(width);
    ASSERT_LT(1 + columns, count);

    // The newest is selected; Tab shows the grid (the carousel comes first), one to the right
    // and one row down.
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    xdotool({"key", "Tab"});
    // xclip takes the clipboard from a child of its own, which may come after the copy under load.
    run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            const QStringList targets = clipboardTargets();
            return targets.contains("UTF8_STRING") && !targets.contains("image/png");
        },
        5000))
        << "the clipboard was not emptied";
    xdotool({"key", "Right", "Down", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
        << "nothing on the clipboard";
    ASSERT_TRUE(QTest::qWaitFor([] { return !browserShown(); }, 5000)) << "the browser stayed open";
    const QImage pasted = QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, 5000))
                              .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(pasted, images[1 + columns]);

    // Again open, in the grid as left, the newest selected: the one beside it goes from the disk
    // and the index.
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    xdotool({"key", "Right", "ctrl+BackSpace"});
    const QString file = folder + u'/' + HistoryId::canonical(stored[1].id) + ".png";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(file); }, 5000)) << "the image is still there";
    EXPECT_TRUE(QTest::qWaitFor([&] { return indexedIds().size() == count - 1; }, 5000));
    EXPECT_FALSE(indexedIds().contains(stored[1].id));
    EXPECT_TRUE(indexedIds().contains(stored[2].id));
    xdotool({"key", "Escape"});
    EXPECT_TRUE(QTest::qWaitFor([] { return !browserShown(); }, 5000)) << "Escape left the browser open";
}

TEST_F(BrowserRoad, TypedWordsNarrowTheGridAndItsTileDragsOutAsTheCapturesFile)
{
    const QStringList screen = QString::fromUtf8(run("xdotool", {"getdisplaygeometry"})).split(' ');
    const int width = screen[0].toInt(), height = screen[1].trimmed().toInt();
    DropTarget target;
    target.setGeometry(width - 420, height - 320, 360, 240);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));

    ASSERT_NO_FATAL_FAILURE(openBrowser());
    xdotool({"key", "Tab"});
    xdotool({"type", "--delay", "40", "quarterly"});

    // The only match is the grid's first tile, below the search bar: its picture shows there.
    const QRectF tile = HistoryGridGeometry(width, {1}).tileRect(0, 0);
    const QPoint from(int(tile.center().x()), 110 + int(tile.top() + HistoryGridGeometry::pictureHeight / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsColour(from, images[findable].pixelColor(0, 0)); }, 5000))
        << "the grid did not narrow to the match: " << colourAt(from).name().toStdString() << " at the first tile, "
        << images[findable].pixelColor(0, 0).name().toStdString() << " expected";
    const QPoint to = target.geometry().center();
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    for (int step = 1; step <= 12; ++step) {
        const QPoint at = from + (to - from) * step / 12;
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        QTest::qWait(60);
    }
    QTest::qWait(200);
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !target.dropped.isEmpty(); }, 5000)) << "nothing was dropped";
    ASSERT_EQ(target.dropped.size(), 1);
    ASSERT_TRUE(target.dropped[0].isLocalFile()) << target.dropped[0].toString().toStdString();
    const QString file = target.dropped[0].toLocalFile();
    EXPECT_TRUE(file.endsWith(".png")) << file.toStdString();
    EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_RGB32), images[findable]);
    EXPECT_TRUE(QTest::qWaitFor([] { return !browserShown(); }, 5000)) << "the browser stayed after the drag";
}
