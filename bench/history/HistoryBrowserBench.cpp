// Opening the history browser over a large history: the time from the hot key to its first frame
// (wall and CPU, with the load average, since other work may share the machine), the memory with
// the browser open, the main thread's processor time for each typed search letter and each wheel
// step in the grid (from the event to the painted frame), and the memory while the grid is scrolled
// from the newest capture to the oldest. Arguments: the number of captures (5,000) and the layout
// ("grid", or "carousel", which skips the wheel and the scrolling).
// `--seed <folder> <count>` only writes such a history into <folder>, for the app or a later run to open.
#include "HistoryBrowser/HistoryBrowser.h"
#include "HistoryBrowser/HistoryGridView.h"
#include "HistorySeed.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <ctime>
#include <malloc.h>
#include "HistoryBrowser/HistorySearchField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QHash>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QWheelEvent>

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

// The largest resident mappings (file name, or [heap] and anonymous), for looking into the memory.
void printMappings()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    QHash<QByteArray, double> rss;
    QByteArray name;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 5 && parts[0].contains('-'))
            name = parts.size() >= 6 ? parts[5] : QByteArray("[anonymous] ") + parts[0];
        else if (parts.size() >= 2 && parts[0] == "Rss:")
            rss[name] += parts[1].toDouble() / 1024;
    }
    QList<std::pair<double, QByteArray>> sorted;
    for (auto it = rss.begin(); it != rss.end(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (qsizetype i = 0; i < std::min<qsizetype>(12, sorted.size()); ++i)
        std::printf("    %6.1f MiB %s\n", sorted[i].first, sorted[i].second.constData());
}

double cpuMs() { return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC; }

// The calling thread's processor time: the main thread's, which a key or a wheel turn waits for.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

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

struct Spread {
    QList<double> values;
    double mean() const { return values.isEmpty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size()); }
    double most() const { return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end()); }
    double median() const
    {
        QList<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? 0 : sorted[sorted.size() / 2];
    }
};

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

// Sends `event` to `target` and runs the event loop until `painted` has counted a new paint: the
// main thread's processor time and the wall time in between, in ms.
template <typename Send> std::pair<double, double> untilPainted(const PaintClock &painted, Send send)
{
    const int paints = painted.paints;
    QElapsedTimer wall;
    wall.start();
    const double cpu = threadCpuMs();
    send();
    while (painted.paints == paints && wall.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return {threadCpuMs() - cpu, double(wall.nsecsElapsed()) / 1e6};
}

void type(QWidget *editor, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &release);
}

} // namespace

int main(int argc, char **argv)
{
    // The shape of every history here: see below.
    if (argc == 4 && QByteArray(argv[1]) == "--seed") {
        QCoreApplication core(argc, argv);
        seed(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
             SeedShape{QSize(480, 300), 8, 8, 300, true});
        return 0;
    }
    // As the app sets it at its start: large buffers are mapped on their own and go back whole.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    const bool carousel = argc > 2 && QByteArray(argv[2]) == "carousel";
    QTemporaryDir root;
    // Real thumbnail sizes, full-size images for the newest few, eight apps, a capture every
    // five minutes (5,000 span 17 days). Writing 50,000 takes minutes: BENCH_HISTORY names a
    // folder that `--seed` wrote before, to be used as it is.
    QString history = qEnvironmentVariable("BENCH_HISTORY");
    if (history.isEmpty()) {
        history = root.filePath("History");
        seed(history, count, SeedShape{QSize(480, 300), 8, 8, 300, true});
    }
    HistoryStore store(30, {history,
                            root.filePath("Drag"),
                            {},
                            [](const QImage &) { return QtFuture::makeReadyFuture(QString()); },
                            {},
                            {}});
    QSettings settings(root.filePath("settings.ini"), QSettings::IniFormat);
    settings.setValue("historyLayout", carousel ? "carousel" : "grid");
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        printMappings();
    const double before = residentMiB().second;

    // The app has been running a while when the hot key comes: its fonts are loaded and its menu
    // has been drawn once.
    {
        QLabel warm(QStringLiteral("截图历史 Mirvelta 12:34"));
        QFont bold = warm.font();
        bold.setWeight(QFont::DemiBold);
        warm.setFont(bold);
        (void)warm.grab();
        warm.setFont(QFont());
        (void)warm.grab();
    }
    // What the app's history actions do a little after the launch.
    HistoryBrowser::prepare();
    // The hot key: retention runs, then the browser is made and shown.
    PaintClock clock;
    const double cpuStart = cpuMs();
    const double threadStart = threadCpuMs();
    clock.sinceStart.start();
    store.prune();
    HistoryBrowser browser(store, settings, std::nullopt);
    const qint64 modelMs = clock.sinceStart.elapsed();
    const double modelCpu = cpuMs() - cpuStart;
    browser.show();
    HistoryGridView *grid = browser.mainWindow()->grid();
    QWidget *painted = carousel ? static_cast<QWidget *>(browser.mainWindow()) : grid->viewport();
    painted->installEventFilter(&clock);
    while (clock.firstPaint < 0 && clock.sinceStart.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("%d entries, %s: model %lld ms (CPU %.0f ms), on screen %lld ms after the hot key (CPU %.0f ms, "
                "main thread %.0f ms); load average %s\n",
                count, carousel ? "carousel" : "grid", qint64(modelMs), modelCpu, qint64(clock.firstPaint),
                cpuMs() - cpuStart, threadCpuMs() - threadStart, loadAverage().constData());
    // The first screen's thumbnails arrive.
    spin(800);
    const auto [peakOpen, open] = residentMiB();
    std::printf("resident memory: %.0f MiB before opening, %.0f MiB with the browser open (peak %.0f MiB)\n", before,
                open, peakOpen);
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        printMappings();

    // Typing: the first letters match every capture, the digits narrow, Backspace widens again.
    QLineEdit *editor = browser.mainWindow()->searchField()->editor();
    Spread letters, letterWalls;
    // "第" is in every capture's text; " 1" and "2" narrow to the numbers starting with 1 and 12.
    const QList<std::pair<int, QString>> keys{{0, QStringLiteral("第")}, {Qt::Key_Space, QStringLiteral(" ")},
                                              {Qt::Key_1, QStringLiteral("1")}, {Qt::Key_2, QStringLiteral("2")},
                                              {Qt::Key_Backspace, {}},          {Qt::Key_Backspace, {}},
                                              {Qt::Key_Backspace, {}},          {Qt::Key_Backspace, {}}};
    // Any widget of the browser may be what a key repaints.
    PaintClock anyPaint;
    qApp->installEventFilter(&anyPaint);
    for (int round = 0; round < 3; ++round)
        for (const auto &[key, text] : keys) {
            const auto [cpu, wall] = untilPainted(anyPaint, [&, key = key, text = text] {
                type(editor, key ? key : Qt::Key_unknown, text);
            });
            letters.values << cpu;
            letterWalls.values << wall;
            spin(30);
        }
    qApp->removeEventFilter(&anyPaint);
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        for (qsizetype i = 0; i < letters.values.size(); ++i)
            std::printf("  key %lld: %.1f ms (wall %.1f ms)\n", qint64(i), letters.values[i], letterWalls.values[i]);
    std::printf("typed letter (filter, relayout, frame): main thread median %.1f ms, mean %.1f ms, worst %.1f ms "
                "(wall median %.1f ms) over %lld keys; query back to \"%s\"\n",
                letters.median(), letters.mean(), letters.most(), letterWalls.median(), qint64(letters.values.size()),
                qPrintable(browser.model().query()));
    if (carousel)
        return 0;

    // Wheel steps down the grid, one notch every 16 ms, as a turning wheel sends them; the session's
    // whole main-thread time counts the repaints of thumbnails that arrive, too.
    Spread steps;
    const double sessionCpu = threadCpuMs();
    const double sessionProcess = cpuMs();
    constexpr int notches = 60;
    for (int i = 0; i < notches; ++i) {
        const QPointF at(grid->viewport()->width() / 2.0, grid->viewport()->height() / 2.0);
        steps.values << untilPainted(clock, [&] {
                            QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                            QCoreApplication::sendEvent(grid->viewport(), &wheel);
                        }).first;
        spin(16);
    }
    std::printf("wheel step (scroll, frame): main thread median %.1f ms, mean %.1f ms, worst %.1f ms; "
                "whole wheel session %.1f ms a step on the main thread, %.1f ms in the process\n",
                steps.median(), steps.mean(), steps.most(), (threadCpuMs() - sessionCpu) / notches,
                (cpuMs() - sessionProcess) / notches);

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
    std::printf("resident memory: %.0f MiB after scrolling, peak %.0f MiB; load average %s\n", now, peak,
                loadAverage().constData());
    browser.close(false);
    return 0;
}
