// Opening the history browser over a large history: the time to its first frame (wall and CPU, with
// the load average, since other work may share the machine), and the memory and paint time while
// the grid is scrolled from the newest capture to the oldest. Arguments: the number of captures
// (10,000) and the layout ("grid", or "carousel" for the first frame only).
#include "HistoryBrowser/HistoryBrowser.h"
#include "HistoryBrowser/HistoryGridView.h"
#include "HistorySeed.h"

#include <cstdio>
#include <ctime>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

namespace {

// Peak and current resident memory of this process, in MiB.
std::pair<double, double> residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double peak = 0, now = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == "VmHWM:")
                peak = parts[1].toDouble() / 1024;
            if (parts.size() >= 2 && parts[0] == "VmRSS:")
                now = parts[1].toDouble() / 1024;
        }
    return {peak, now};
}

double cpuMs() { return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC; }

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class PaintClock : public QObject {
public:
    QElapsedTimer sinceStart;
    qint64 firstPaint = -1;
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (firstPaint < 0)
                firstPaint = sinceStart.elapsed();
            ++paints;
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const bool carousel = argc > 2 && QByteArray(argv[2]) == "carousel";
    QTemporaryDir root;
    seed(root, count, QSize(480, 300));
    HistoryStore store(30, {root.filePath("History"),
                            root.filePath("Drag"),
                            {},
                            [](const QImage &) { return QtFuture::makeReadyFuture(QString()); },
                            {}});
    QSettings settings(root.filePath("settings.ini"), QSettings::IniFormat);
    settings.setValue("historyLayout", carousel ? "carousel" : "grid");
    const auto [peakBefore, before] = residentMiB();

    PaintClock clock;
    const double cpuStart = cpuMs();
    clock.sinceStart.start();
    HistoryBrowser browser(store, settings, std::nullopt);
    const qint64 modelMs = clock.sinceStart.elapsed();
    const double modelCpu = cpuMs() - cpuStart;
    browser.show();
    HistoryGridView *grid = browser.mainWindow()->grid();
    (carousel ? static_cast<QWidget *>(browser.mainWindow()) : grid->viewport())->installEventFilter(&clock);
    while (clock.firstPaint < 0 && clock.sinceStart.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("%d entries, %s: model %lld ms (CPU %.0f ms), first frame %lld ms (CPU %.0f ms); load average %s\n",
                count, carousel ? "carousel" : "grid", qint64(modelMs), modelCpu, qint64(clock.firstPaint),
                cpuMs() - cpuStart, loadAverage().constData());
    if (carousel)
        return 0;

    // Page by page to the oldest capture, letting the thumbnails of each page arrive.
    QScrollBar *bar = grid->verticalScrollBar();
    qsizetype mostHeld = 0;
    QElapsedTimer scrolling;
    scrolling.start();
    const int paintsBefore = clock.paints;
    int pages = 0;
    for (int value = 0;; value += bar->pageStep()) {
        bar->setValue(value);
        spin(20);
        mostHeld = std::max(mostHeld, grid->heldThumbnails());
        ++pages;
        if (value >= bar->maximum())
            break;
    }
    const auto [peak, now] = residentMiB();
    std::printf("scrolled %d pages in %lld ms (%d paints); thumbnails held by the grid at most %lld\n", pages,
                qint64(scrolling.elapsed()), clock.paints - paintsBefore, qint64(mostHeld));
    std::printf("resident memory: %.0f MiB before opening, %.0f MiB after scrolling, peak %.0f MiB\n", before, now,
                peak);
    browser.close(false);
    return 0;
}
