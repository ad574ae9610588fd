// Frame times of a pointer drag that draws a frosted cover on the in-place editor's canvas over a
// whole 2560×1440 screen, on the X server of bench/editor/run: for every pointer step, the time of
// the canvas's paint and of the whole step (the move event and the repaint of what it marked
// dirty, done at once). Cases: an empty canvas, and one that already holds five frosted covers. Beside the
// wall time, the paint's CPU time on the GUI thread and on all threads (Qt scales on helpers),
// which other work on the machine does not stretch.
// Usage: editor_bench [frames per drag, default 120]
#include "../BenchProcesses.h"
#include "../speed/SpeedPictures.h"
#include "Annotation/Annotation.h"
#include "Annotation/AnnotationStyle.h"
#include "Editor/EditorCanvas.h"

#include <cstdio>
#include <ctime>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>

namespace {

using BenchProcesses::percentile;

double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double threadMs() { return cpuMs(CLOCK_THREAD_CPUTIME_ID); }

// Qt scales large pictures on helper threads: their time counts here, not in the GUI thread's.
double processMs() { return cpuMs(CLOCK_PROCESS_CPUTIME_ID); }

class TimedCanvas : public EditorCanvas {
public:
    using EditorCanvas::EditorCanvas;
    std::vector<double> paints;
    std::vector<double> paintsCpu;
    std::vector<double> paintsProcessCpu;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QElapsedTimer timer;
        const double cpu = threadMs(), all = processMs();
        timer.start();
        EditorCanvas::paintEvent(event);
        paints.push_back(double(timer.nsecsElapsed()) / 1e6);
        paintsCpu.push_back(threadMs() - cpu);
        paintsProcessCpu.push_back(processMs() - all);
    }
};

void mouse(QWidget *w, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, p, w->mapToGlobal(p), button, buttons, {});
    QApplication::sendEvent(w, &event);
}

void report(const char *name, const std::vector<double> &values)
{
    std::printf("  %-26s p50 %6.2f ms   p95 %6.2f ms   max %6.2f ms   (%zu frames)\n", name, percentile(values, 0.5),
                percentile(values, 0.95), percentile(values, 1.0), values.size());
}

void dragCase(const char *title, const QImage &base, int frames, int committed)
{
    const QSize size = base.size();
    TimedCanvas canvas(QRectF(QPointF(0, 0), QSizeF(size)));
    canvas.setGeometry(QRect(QPoint(0, 0), size));
    canvas.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    canvas.setImage(base);
    std::vector<Annotation> covers;
    for (int i = 0; i < committed; ++i) {
        const MarkRect r{120.0 + i * 450, 900, 380, 260};
        covers.push_back(Annotation{Annotation::Mosaic{r}, AnnotationStyle::colors()[5], 1, RedactStyle::frosted});
    }
    canvas.load(covers);
    canvas.show();
    canvas.setTool(EditorTool::mosaic);
    canvas.setRedact(RedactStyle::frosted);
    canvas.setSize(1);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    canvas.repaint();
    canvas.paints.clear();
    canvas.paintsCpu.clear();
    canvas.paintsProcessCpu.clear();

    const QPointF from(400, 300), to(2000, 1200);
    mouse(&canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    std::vector<double> steps;
    for (int i = 1; i <= frames; ++i) {
        const QPointF p = from + (to - from) * (double(i) / frames);
        QElapsedTimer timer;
        timer.start();
        mouse(&canvas, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        // The repaint the canvas asked for, of what it marked dirty.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
        steps.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    mouse(&canvas, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    std::printf("%s\n", title);
    report("paint", canvas.paints);
    report("paint, GUI thread CPU time", canvas.paintsCpu);
    report("paint, all threads' CPU time", canvas.paintsProcessCpu);
    report("pointer step + repaint", steps);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 120;
    const QSize size(2560, 1440);
    if (QScreen *screen = QGuiApplication::primaryScreen(); screen && screen->size() != size)
        std::printf("note: the screen is %dx%d, not 2560x1440\n", screen->size().width(), screen->size().height());
    const QImage base = SpeedPictures::desktop(QStringLiteral("realistic"), size.width(), size.height())
                            .convertToFormat(QImage::Format_RGB32);
    std::printf("A frosted cover (medium) dragged from (400, 300) to (2000, 1200) over a %dx%d selection\n",
                size.width(), size.height());
    dragCase("empty canvas:", base, frames, 0);
    dragCase("five frosted covers already drawn:", base, frames, 5);
    return 0;
}
