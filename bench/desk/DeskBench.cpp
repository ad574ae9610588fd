// Repaint times of the editing desk over a 6000×4000 capture with a few marks, on the X server of
// bench/desk/run: for every step, the time of the step and the synchronous repaint of the whole view
// that follows it (wall and GUI-thread CPU time), then the rest of a 60 Hz frame in the event loop,
// where tiles that arrived are drawn again; the GUI thread's CPU time over the whole frame; how many
// repaints were sharp; and how long the picture takes to be sharp after the last step. Cases:
// scrolling at the fitted magnification, at 100 % and at 300 %, and zoom steps in and out between
// the fitted size and 800 %.
// Usage: desk_bench [steps per case, default 120]
#include "../BenchProcesses.h"
#include "../speed/SpeedPictures.h"
#include "Annotation/AnnotationStyle.h"
#include "Desk/DeskView.h"
#include "Desk/EditorDesk.h"
#include "Desk/LookItem.h"
#include "Editor/EditorCanvas.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGraphicsItem>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

using BenchProcesses::percentile;

double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void report(const char *name, const std::vector<double> &values)
{
    std::printf("  %-34s p50 %6.2f ms   p95 %6.2f ms   max %6.2f ms   (%zu steps)\n", name, percentile(values, 0.5),
                percentile(values, 0.95), percentile(values, 1.0), values.size());
}

bool sharp(EditorDesk &desk)
{
    for (QGraphicsItem *item : desk.view()->scene()->items())
        if (auto *look = dynamic_cast<LookItem *>(item); look && look->isVisible() && !look->isSharp())
            return false;
    return true;
}

void timed(EditorDesk &desk, int steps, const std::function<void(int)> &step)
{
    std::vector<double> wall, cpu, frames;
    int sharpFrames = 0;
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double start = threadMs();
        step(i);
        desk.view()->viewport()->repaint();
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(threadMs() - start);
        sharpFrames += sharp(desk) ? 1 : 0;
        if (timer.elapsed() < 16) {
            QEventLoop rest;
            QTimer::singleShot(int(16 - timer.elapsed()), &rest, &QEventLoop::quit);
            rest.exec();
        }
        frames.push_back(threadMs() - start);
    }
    report("step + repaint", wall);
    report("step + repaint, CPU time", cpu);
    report("whole 16 ms frame, GUI CPU time", frames);
    QElapsedTimer settle;
    settle.start();
    while (!sharp(desk) && settle.elapsed() < 5000) {
        QEventLoop rest;
        QTimer::singleShot(2, &rest, &QEventLoop::quit);
        rest.exec();
        desk.view()->viewport()->repaint();
    }
    std::printf("  sharp repaints %d of %d; sharp %.0f ms after the last step\n", sharpFrames, steps,
                double(settle.nsecsElapsed()) / 1e6);
}

// Down, then right, then back, 40 points a step, as a wheel scrolls.
std::function<void(int)> scrolling(EditorDesk &desk, int steps)
{
    return [&desk, steps](int i) {
        QScrollBar *bar = i < steps / 2 ? desk.view()->verticalScrollBar() : desk.view()->horizontalScrollBar();
        const int direction = (i / 15) % 2 == 0 ? 1 : -1;
        bar->setValue(bar->value() + direction * 40);
    };
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::max(10, std::atoi(argv[1])) : 120;
    const QSize size(6000, 4000);
    const QImage picture = SpeedPictures::desktop(QStringLiteral("realistic"), size.width(), size.height())
                               .convertToFormat(QImage::Format_RGB32);
    EditorDesk desk(picture, 1, QRectF(QPointF(0, 0), QSizeF(size)), QGuiApplication::primaryScreen(), std::nullopt,
                    EditorCommand::defaultKeys(), false);
    std::vector<Annotation> marks;
    for (int i = 0; i < 6; ++i) {
        const MarkRect r{300.0 + i * 900, 1200, 700, 500};
        marks.push_back(Annotation{Annotation::Rectangle{r}, AnnotationStyle::colors()[0], 1, RedactStyle::frosted});
        marks.push_back(Annotation{Annotation::Arrow{{400.0 + i * 900, 2600}, {900.0 + i * 900, 3200}},
                                   AnnotationStyle::colors()[2], 2, RedactStyle::frosted});
    }
    desk.load(marks);
    desk.present();
    (void)QTest::qWaitForWindowExposed(&desk, 10000);
    QTest::qWait(300);
    const QSize view = desk.view()->viewport()->size();
    if (!desk.view()->viewport()->isVisible() || !desk.windowHandle() || !desk.windowHandle()->isExposed())
        std::printf("note: the desk is not on the screen\n");
    std::printf("A %dx%d capture with %zu marks in a desk whose view is %dx%d\n", size.width(), size.height(),
                marks.size(), view.width(), view.height());

    desk.fit();
    std::printf("fitted (%s):\n", qPrintable(desk.zoomText()));
    timed(desk, steps, [](int) {});
    for (double m : {1.0, 3.0}) {
        desk.view()->setMagnification(m);
        desk.view()->viewport()->repaint();
        std::printf("scrolling at %s:\n", qPrintable(desk.zoomText()));
        timed(desk, steps, scrolling(desk, steps));
    }
    desk.fit();
    std::printf("zooming from the fitted size to 800%% and back, 25%% a step:\n");
    timed(desk, steps,
          [&desk](int i) { desk.zoom((i / 20) % 2 == 0 ? DeskViewport::Zoom::in : DeskViewport::Zoom::out); });
    return 0;
}
