// A live scrolling capture of a page in another client, the wheel turning it for ten seconds:
// frames read, stitched and turned away, and the CPU seconds this process spent per second.
// Run it through bench/scroll/run, which starts an X server of 1920x1080.
#include "Scrolling/ScreenFrameSource.h"
#include "Scrolling/ScrollCapture.h"
#include "WindowServer.h"

#include <cstdio>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <sys/resource.h>

namespace {

// User and system time of all threads of this process. RUSAGE_SELF leaves out child processes, so
// the page and the shell that turns the wheel are not counted.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop while waiting, so a future that needs events delivered on this thread can
// still finish; a plain blocking wait could hang.
template <typename T> T awaited(QFuture<T> future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // A void future has no result to return, so the call is compiled only for other types.
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const DisplayInfo display = WindowServer::system()->displays().first();
    const QRect region = display.pixels;
    QProcess page;
    page.start(QStringLiteral(SCROLL_PAGE_HELPER),
               {"0", "0", QString::number(region.width()), QString::number(region.height()), "30000"});
    // The page must report that it is ready before the capture starts. The wait handles events and
    // gives up after 10 s.
    if (!page.waitForStarted()
        || !QTest::qWaitFor([&] { return page.readAllStandardOutput().contains("ready"); }, 10000)) {
        std::fprintf(stderr, "the page did not come up\n");
        return 1;
    }
    // Atomic, so the count holds whichever thread the callback runs on. The comparison adds 1 for
    // a change that extends the image and 0 for any other.
    std::atomic<int> extensions{0};
    ScrollCapture capture(
        std::make_unique<ScreenFrameSource>(), QSize(360, 2000),
        [&](ScrollStitcher::Change c, bool) { extensions += c.kind == ScrollStitcher::Change::extended; },
        [](const QImage &) {}, [](std::exception_ptr) { std::fprintf(stderr, "the stream stopped\n"); });
    // Waits until the capture has started, so its setup stays out of the CPU baseline taken next.
    awaited(capture.start(CaptureTarget::display(display.id, QRectF(region))));

    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QProcess wheel;
    // Three wheel steps every quarter second: 720 pixels a second.
    wheel.start("sh", {"-c", "i=0; while [ $i -lt 40 ]; do xdotool mousemove 900 500 click --repeat 3 --delay 20 5; "
                             "sleep 0.25; i=$((i+1)); done"});
    wheel.waitForStarted();
    // Events must keep running here, or work queued for this thread would wait until the wheel had
    // stopped.
    while (wheel.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The sleeps alone come to 40 * 0.25 = 10 s, and xdotool's own time is added to that, so the
    // rates divide by the measured time. Both readings precede the stop, which keeps the work of
    // finishing the image out of the CPU figure.
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const QImage image = awaited(capture.stop(true));
    const int stitched = capture.stitchedFrames(), dropped = capture.droppedFrames();
    std::printf("region %dx%d, %.1f s: %d frames stitched (%.1f/s), %d dropped, %d extensions, "
                "CPU %.2f s/s, long image %dx%d\n",
                region.width(), region.height(), seconds, stitched, stitched / seconds, dropped, int(extensions),
                cpu / seconds, image.width(), image.height());
    // Waiting after the kill lets the process end before its QProcess is destroyed.
    page.kill();
    page.waitForFinished();
    return 0;
}
