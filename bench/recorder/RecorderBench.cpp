// Records the whole screen for 10 s while a painter changes it every frame, then grabs the same
// screen with ffmpeg's x11grab and libx264 veryfast for the same time: frames offered, written
// and dropped, CPU seconds per second for each, and the recorder's peak memory.
#include "MonotonicClock.h"
#include "Recording/RecordingsFolder.h"
#include "X11ScreenRecorder.h"

#include <atomic>
#include <cstdio>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <xcb/xcb.h>

namespace {

// Both halves use this length: the sleep between the recorder's start and stop, and ffmpeg's -t
// argument.
constexpr double seconds = 10;

// RUSAGE_SELF sums all threads of this process, the painter's included, so the caller has to take
// that share out. RUSAGE_CHILDREN counts a child only once it has ended and been waited for.
double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The other work on the machine, which the figures depend on.
QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArrayLiteral("unknown");
}

// Counts the calling thread alone, so the painter's thread has to call it itself.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Changes the whole screen 60 times a second: a few hundred coloured blocks and a moving band, the
// kind of change a scrolling page or a video gives. Its own CPU is counted apart.
class Painter {
public:
    Painter()
    {
        m_c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t *s = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_size = QSize(s->width_in_pixels, s->height_in_pixels);
        m_window = xcb_generate_id(m_c);
        // The values must stand in the order of their mask bits: background pixel first, then
        // override-redirect. The latter keeps a window manager from framing or moving the window,
        // so it covers the screen.
        const uint32_t values[] = {s->black_pixel, 1};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, s->root, 0, 0, uint16_t(m_size.width()),
                          uint16_t(m_size.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        m_gc = xcb_generate_id(m_c);
        xcb_create_gc(m_c, m_gc, m_window, 0, nullptr);
        xcb_map_window(m_c, m_window);
        xcb_flush(m_c);
        // Started last, since run() uses the connection, window, graphics context and size set
        // above.
        m_thread = std::thread([this] { run(); });
    }
    ~Painter()
    {
        // The thread must be joined before the disconnect, as it draws over this connection until
        // it ends.
        stop();
        xcb_disconnect(m_c);
    }
    // May be called more than once: main calls it to get the final CPU figure and the destructor
    // calls it again, when the thread is no longer joinable.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    QSize size() const { return m_size; }
    // Stays 0 until run() has ended, so read it after stop().
    double cpu() const { return m_cpu; }

private:
    void run()
    {
        // A fixed seed gives the same sequence of blocks in both halves.
        std::mt19937 random(7);
        double deadline = MonotonicClock::seconds();
        for (int k = 0; !m_stop; ++k) {
            for (int i = 0; i < 300; ++i) {
                const uint32_t colour = random() & 0xffffff;
                xcb_change_gc(m_c, m_gc, XCB_GC_FOREGROUND, &colour);
                // Blocks are 20 to 219 pixels wide and 10 to 69 high. One starting near the right
                // or bottom edge is clipped by the window.
                const xcb_rectangle_t r{int16_t(random() % uint32_t(m_size.width())),
                                        int16_t(random() % uint32_t(m_size.height())), uint16_t(20 + random() % 200),
                                        uint16_t(10 + random() % 60)};
                xcb_poly_fill_rectangle(m_c, m_window, m_gc, 1, &r);
            }
            const uint32_t white = 0xffffff;
            xcb_change_gc(m_c, m_gc, XCB_GC_FOREGROUND, &white);
            // The band moves 16 pixels a frame and wraps: on a 1920-pixel screen frame 119 puts it
            // at 1904 and frame 120 back at 0.
            const xcb_rectangle_t band{int16_t((k * 16) % m_size.width()), 0, 32, uint16_t(m_size.height())};
            xcb_poly_fill_rectangle(m_c, m_window, m_gc, 1, &band);
            // Waiting for a reply sends the buffered requests and holds the loop until the server
            // has handled them, so frames can't pile up unseen. The reply is allocated by xcb and
            // freed here.
            free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
            // The deadline moves by a fixed step, not from the present time, so a slow frame is
            // followed by frames without sleep until the pace is regained.
            deadline += 1.0 / 60;
            const double wait = deadline - MonotonicClock::seconds();
            if (wait > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        m_cpu = threadCpuSeconds();
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    QSize m_size;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_cpu{0};
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    double painterCpu = 0;
    QSize size;
    {
        Painter painter;
        size = painter.size();
        ScreenRecorder::Setup setup;
        setup.pixels = QRect(QPoint(0, 0), size);
        setup.frameSize = size;
        setup.path = dir.filePath(QStringLiteral("bench.mov"));
        X11ScreenRecorder recorder;
        // Time for the window to appear and the painting to get going. The 0.3 in the recorder's
        // CPU figure below is this wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        const double before = MonotonicClock::seconds();
        recorder.start(setup);
        const double started = MonotonicClock::seconds() - before;
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const RecordedClip clip = recorder.stop();
        const double wall = MonotonicClock::seconds() - before;
        const double cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
        const ScreenRecorder::Figures f = recorder.figures();
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        std::printf("screen %dx%d, %.1f s recorded (%.1f s with the start and stop; start %.2f s), load average %s\n",
                    size.width(), size.height(), clip.duration, wall, started, loadAverage().constData());
        // Every deadline shows a changed screen: one passed over is as lost as one dropped.
        const auto deadlines = double(f.offered + f.unchanged + f.late);
        // With 590 offered, 3 dropped, 4 unchanged and 6 late there are 600 deadlines: 0.51 % of
        // the offered frames dropped, but 9 of 600, or 1.50 %, lost.
        std::printf("frames: offered %llu, written %llu, dropped %llu (%.2f %%), unchanged %llu, late deadlines %llu; "
                    "lost %.2f %% of %.0f deadlines\n",
                    static_cast<unsigned long long>(f.offered), static_cast<unsigned long long>(f.written),
                    static_cast<unsigned long long>(f.dropped),
                    f.offered ? 100.0 * double(f.dropped) / double(f.offered) : 0.0,
                    static_cast<unsigned long long>(f.unchanged), static_cast<unsigned long long>(f.late),
                    deadlines > 0 ? 100.0 * double(f.dropped + f.late) / deadlines : 0.0, deadlines);
        std::printf("per frame, mean / longest ms: read %.1f / %.1f, convert %.1f / %.1f, encode %.1f / %.1f\n",
                    f.read.mean, f.read.longest, f.convert.mean, f.convert.longest, f.encode.mean, f.encode.longest);
        std::printf("per second, dropped (deepest queue, longest convert / encode ms):");
        for (const ScreenRecorder::Figures::Second &s : f.seconds)
            std::printf(" %llu (%zu, %.0f / %.0f)", static_cast<unsigned long long>(s.dropped), s.deepest, s.convert,
                        s.encode);
        std::printf("\n");
        // The painter's CPU figure is stored only as its thread ends, so the stop comes before the
        // read.
        painter.stop();
        painterCpu = painter.cpu();
        // Each fault on fresh memory costs far more in a virtual machine than on bare metal.
        std::printf("page faults: %ld minor, %ld major\n", u.ru_minflt, u.ru_majflt);
        // The painter also ran during the 0.3 s before the measurement, so only its share within
        // the measured time is subtracted: for a wall time of 10.2 s, 10.2 / 10.5 or about 97 %.
        // ru_maxrss is in kilobytes on Linux, hence the division by 1024.
        std::printf("recorder: %.2f CPU-s/s over the recording (painter's %.2f s left out), peak RSS %.0f MB\n",
                    (cpu - painterCpu * wall / (wall + 0.3)) / clip.duration, painterCpu, double(u.ru_maxrss) / 1024);
    }
    {
        Painter painter;
        QProcess ffmpeg;
        // ffmpeg writes its progress and errors to standard error; merged, one readAll() gets them
        // for either message below.
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-stats"), QStringLiteral("-f"),
                      QStringLiteral("x11grab"), QStringLiteral("-framerate"), QStringLiteral("60"),
                      QStringLiteral("-video_size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                      QStringLiteral("-i"), qEnvironmentVariable("DISPLAY"), QStringLiteral("-t"),
                      QString::number(seconds), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                      QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-y"),
                      dir.filePath(QStringLiteral("reference.mp4"))});
        // Allows 70 s in all for the 10 s grab. A program that can't be started also ends up here,
        // as the wait then returns false.
        if (!ffmpeg.waitForFinished(int(seconds * 1000) + 60000) || ffmpeg.exitCode() != 0) {
            std::printf("ffmpeg failed: %s\n", ffmpeg.readAll().constData());
            return 1;
        }
        const double cpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
        const QByteArray stats = ffmpeg.readAll().trimmed();
        // ffmpeg rewrites its progress line after a carriage return, so the text after the last
        // one is the final state. Without any, lastIndexOf gives -1 and the whole text is printed.
        std::printf("ffmpeg x11grab + libx264 veryfast: %.2f CPU-s/s (%s), load average %s\n", cpu / seconds,
                    stats.mid(stats.lastIndexOf('\r') + 1).constData(), loadAverage().constData());
    }
    return 0;
}
