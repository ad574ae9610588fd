// Records a window that shows a new frame number as a barcode 60 times a second, then reads the
// movie back: which frames it holds and when, how it is tagged, the clicks and the sound.
#include "../Capture/HelperWindow.h"
#include "EventSound.h"
#include "MonotonicClock.h"
#include "MovieDecoding.h"
#include "MovieFile.h"
#include "PrivatePulseServer.h"
#include "Recording/RecordingFailure.h"
#include "TestEnvironment.h"
#include "ToneTrack.h"
#include "X11ScreenRecorder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int bits = 16;
const QRect area(96, 64, 320, 240);
// Room for the header and a few seconds of the noisy counter window's movie, then full.
constexpr int tinyDiskKiB = 6144;

// An override-redirect window at `area` painted from its own thread and connection. A noisy one
// paints new noise below the barcode with every number: a movie that fills a disk fast.
class CounterWindow {
public:
    explicit CounterWindow(bool noisy = false) : m_noisy(noisy)
    {
        m_c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        const uint32_t values[] = {screen->black_pixel, 1};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(area.x()), int16_t(area.y()),
                          uint16_t(area.width()), uint16_t(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        for (int i = 0; i < 2; ++i) {
            m_gc[i] = xcb_generate_id(m_c);
            const uint32_t colour = i ? screen->white_pixel : screen->black_pixel;
            xcb_create_gc(m_c, m_gc[i], m_window, XCB_GC_FOREGROUND, &colour);
        }
        xcb_map_window(m_c, m_window);
        sync();
        m_thread = std::thread([this] { run(); });
    }
    ~CounterWindow()
    {
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_c);
    }

    // Monotonic time at which frame `k` was on screen; NaN for a frame never painted.
    double paintedAt(int k) const
    {
        std::lock_guard lock(m_lock);
        return k >= 0 && size_t(k) < m_times.size() ? m_times[size_t(k)] : NAN;
    }

    // Paints from now on half-way between the reads of a 60 Hz clock begun at `clockStart`: two
    // clocks of one rate in step would miss or repeat a number at the smallest jitter.
    void paintBetweenReadsOf(double clockStart) { m_clockStart = clockStart; }

private:
    void sync() { free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    void run()
    {
        std::vector<uint32_t> noise(size_t(area.width()) * size_t(area.height() - area.height() * 2 / 3));
        double deadline = MonotonicClock::seconds();
        for (int k = 0; !m_stop; ++k) {
            const int w = area.width() / bits;
            for (int b = 0; b < bits; ++b) {
                const xcb_rectangle_t bar{int16_t(b * w), 0, uint16_t(w), uint16_t(area.height())};
                xcb_poly_fill_rectangle(m_c, m_window, m_gc[(k >> (bits - 1 - b)) & 1], 1, &bar);
            }
            if (m_noisy) {
                const int top = area.height() * 2 / 3, rows = area.height() - top;
                for (uint32_t &pixel : noise)
                    pixel = uint32_t(random());
                xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc[0], uint16_t(area.width()), uint16_t(rows),
                              0, int16_t(top), 0, 24, uint32_t(noise.size() * sizeof(uint32_t)),
                              reinterpret_cast<const uint8_t *>(noise.data()));
            }
            sync();
            {
                std::lock_guard lock(m_lock);
                m_times.push_back(MonotonicClock::seconds());
            }
            deadline += 1.0 / 60;
            if (const double clock = m_clockStart.exchange(NAN); !std::isnan(clock))
                deadline = clock + (std::ceil((deadline - clock) * 60) + 0.5) / 60;
            const double wait = deadline - MonotonicClock::seconds();
            if (wait > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }

    bool m_noisy;
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc[2] = {};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_clockStart{NAN};
    mutable std::mutex m_lock;
    std::vector<double> m_times;
};

struct DecodedFrame {
    double time = 0;
    int counter = 0;
};

struct Movie {
    QSize size;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    std::vector<DecodedFrame> frames;
    QImage last; // the last frame in RGB
    std::vector<SoundTrack> sound; // every sound track, in stream order
};

// Decodes every frame of the movie, reading the barcode from the luma plane, and every sound track.
Movie decode(const QString &path)
{
    Movie movie;
    const auto opened = [&](unsigned, const AVCodecParameters &p) {
        movie.size = QSize(p.width, p.height);
        movie.primaries = p.color_primaries;
        movie.transfer = p.color_trc;
        movie.matrix = p.color_space;
        movie.range = p.color_range;
    };
    const auto take = [&](unsigned, const AVFrame &frame, double time) {
        const uint8_t *row = frame.data[0] + ptrdiff_t(frame.linesize[0]) * (frame.height / 2);
        const int w = frame.width / bits;
        int k = 0;
        for (int b = 0; b < bits; ++b)
            k = (k << 1) | (row[b * w + w / 2] > 128 ? 1 : 0);
        movie.frames.push_back({time, k});
        movie.last = QImage(frame.width, frame.height, QImage::Format_RGB32);
        SwsContext *rgb = sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                                         frame.height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        uint8_t *out[] = {movie.last.bits()};
        const int outStride[] = {int(movie.last.bytesPerLine())};
        sws_scale(rgb, frame.data, frame.linesize, 0, frame.height, out, outStride);
        sws_freeContext(rgb);
    };
    if (decodeFrames(path, AVMEDIA_TYPE_VIDEO, opened, take))
        movie.sound = decodeSound(path);
    return movie;
}

// A press and its release in one write to the server: over in well under a millisecond.
void quickClick(uint8_t button)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    for (const uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE})
        xcb_test_fake_input(c, type, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

ScreenRecorder::Setup setupAt(const QString &path)
{
    ScreenRecorder::Setup setup;
    setup.pixels = area;
    setup.frameSize = area.size();
    setup.path = path;
    return setup;
}

// A plain override-redirect window of this process, as the recording bar or a toast is.
class OwnWindow {
public:
    OwnWindow(const QRect &at, uint32_t colour)
    {
        m_c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        const xcb_window_t w = xcb_generate_id(m_c);
        const uint32_t values[] = {colour, 1};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(at.x()), int16_t(at.y()),
                          uint16_t(at.width()), uint16_t(at.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t *pidAtom =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, sizeof name - 1, name), nullptr);
        const auto pid = uint32_t(getpid());
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, pidAtom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        free(pidAtom);
        xcb_map_window(m_c, w);
        free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }
    ~OwnWindow() { xcb_disconnect(m_c); }

private:
    xcb_connection_t *m_c = nullptr;
};

} // namespace

TEST(ScreenRecorder, RecordsEveryChangedFrameAtItsTimeWithClicks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("movie.mov"));
    CounterWindow window;
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(area.x() + 10), QString::number(area.y() + 10)});
    X11ScreenRecorder recorder;
    recorder.start(setupAt(path));
    // The recorder's clock starts as the call returns.
    window.paintBetweenReadsOf(MonotonicClock::seconds());
    // The app's own sounds would be heard in the recording of the system's sound.
    EXPECT_TRUE(EventSound::hushed());
    pause(1);
    const double beforeClick = MonotonicClock::seconds();
    // Held as long as a hand holds a click.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(area.x() + 160), QString::number(area.y() + 60),
                       QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                       QStringLiteral("0.05"), QStringLiteral("mouseup"), QStringLiteral("1")});
    const double afterClick = MonotonicClock::seconds();
    pause(0.5);
    // Pressed and released at once, between two reads of the pointer.
    const double beforeQuick = MonotonicClock::seconds();
    quickClick(3);
    const double afterQuick = MonotonicClock::seconds();
    pause(1.5);
    const double stoppedAt = MonotonicClock::seconds();
    const RecordedClip clip = recorder.stop();
    EXPECT_FALSE(EventSound::hushed());
    const ScreenRecorder::Figures figures = recorder.figures();
    const double start = recorder.sessionStart();

    EXPECT_NEAR(clip.duration, stoppedAt - start, 0.05);
    EXPECT_EQ(clip.pixelSize, QSizeF(320, 240));
    const Movie movie = decode(path);
    EXPECT_EQ(movie.size, QSize(320, 240));
    EXPECT_EQ(movie.primaries, AVCOL_PRI_BT709);
    EXPECT_EQ(movie.transfer, AVCOL_TRC_BT709);
    EXPECT_EQ(movie.matrix, AVCOL_SPC_BT709);
    EXPECT_EQ(movie.range, AVCOL_RANGE_MPEG);

    // Every frame queued is in the movie, once, plus the last one again at the stop time unless the
    // last one read already reaches it; a number painted while recording is missing only where a
    // frame was dropped or read late. The file keeps its length in whole milliseconds.
    const bool repeated = movie.frames.size() == figures.written + 1;
    ASSERT_TRUE(repeated
                || (movie.frames.size() == figures.written
                    && movie.frames.back().time >= clip.duration - 1.0 / 60 - 0.001))
        << movie.frames.size() << " frames for " << figures.written << " written; first at "
        << movie.frames.front().time << ", last at " << movie.frames.back().time << ", stopped at " << stoppedAt - start
        << ", clip " << clip.duration;
    EXPECT_EQ(figures.written, figures.offered - figures.dropped);
    const int first = movie.frames.front().counter, last = movie.frames.back().counter;
    EXPECT_GE(double(figures.written + figures.dropped + figures.late), 0.9 * (last - first + 1))
        << "painted " << last - first + 1 << ", written " << figures.written;
    if (repeated) {
        EXPECT_EQ(movie.frames.back().counter, movie.frames[movie.frames.size() - 2].counter);
    }
    for (size_t i = 0; i + (repeated ? 1 : 0) < movie.frames.size(); ++i) {
        const DecodedFrame &f = movie.frames[i];
        if (i > 0) {
            EXPECT_GT(f.time, movie.frames[i - 1].time);
            EXPECT_GT(f.counter, movie.frames[i - 1].counter);
        }
        // Read while the number was on screen, give or take a frame.
        const double capturedAt = start + f.time;
        EXPECT_GE(capturedAt, window.paintedAt(f.counter) - 1.0 / 60) << i;
        const double next = window.paintedAt(f.counter + 1);
        if (!std::isnan(next)) {
            EXPECT_LE(capturedAt, next + 1.0 / 60) << i;
        }
    }

    ASSERT_EQ(clip.clicks.size(), 2u);
    const double clickedFrom[] = {beforeClick, beforeQuick}, clickedTo[] = {afterClick, afterQuick};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_GE(clip.clicks[i].time, clickedFrom[i] - start) << i;
        EXPECT_LE(clip.clicks[i].time, clickedTo[i] - start + 1.0 / 60) << i;
        EXPECT_NEAR(clip.clicks[i].x, 0.5, 1e-9) << i;
        EXPECT_NEAR(clip.clicks[i].y, 0.25, 1e-9) << i;
    }
    ASSERT_FALSE(clip.cursor.empty());
    EXPECT_NEAR(clip.cursor.back().x, 0.5, 1e-9);
    EXPECT_FALSE(clip.pointer.shapes.empty());
    EXPECT_EQ(clip.pointer.shape.front().time, 0);
    EXPECT_EQ(clip.pointer.releases.size(), 2u);
}

TEST(ScreenRecorder, StillScreenLastsUntilStopAndShortOnesLeaveNoFile)
{
    QTemporaryDir dir;
    const QRect still(600, 400, 64, 64);
    ScreenRecorder::Setup setup = setupAt(dir.filePath(QStringLiteral("still.mov")));
    setup.pixels = still;
    setup.frameSize = still.size();
    X11ScreenRecorder recorder;
    recorder.start(setup);
    pause(1);
    const RecordedClip clip = recorder.stop();
    EXPECT_NEAR(clip.duration, 1, 0.1);
    // The one picture, pushed through the encoder again once the screen had been still a while (a
    // tick apart up to then), and again at the stop.
    const Movie movie = decode(setup.path);
    ASSERT_GE(movie.frames.size(), 2u);
    EXPECT_EQ(movie.frames.front().time, 0);
    for (size_t i = 2; i + 1 < movie.frames.size(); ++i)
        EXPECT_NEAR(movie.frames[i].time - movie.frames[i - 1].time, 1.0 / 600, 1e-6) << i;
    EXPECT_NEAR(movie.frames.back().time, 1, 0.1);

    setup.path = dir.filePath(QStringLiteral("short.mov"));
    X11ScreenRecorder quick;
    quick.start(setup);
    pause(0.2);
    try {
        quick.stop();
        ADD_FAILURE() << "a 0.2 s recording was kept";
    } catch (const RecordingFailure &failure) {
        EXPECT_EQ(failure, RecordingFailure::tooShort);
    }
    EXPECT_FALSE(QFile::exists(setup.path));

    setup.path = dir.filePath(QStringLiteral("cancelled.mov"));
    X11ScreenRecorder cancelled;
    cancelled.start(setup);
    cancelled.cancel();
    EXPECT_FALSE(QFile::exists(setup.path));
}

// A kill or a crash leaves the movie as it stands: once cut after its last whole fragment it plays
// up to about the last second recorded.
TEST(ScreenRecorder, AMovieLeftInTheMiddleOfARecordingPlaysUpToAboutTheLastSecond)
{
    QTemporaryDir dir;
    std::optional<CounterWindow> window(std::in_place);
    X11ScreenRecorder recorder;
    recorder.start(setupAt(dir.filePath(QStringLiteral("movie.mov"))));
    pause(2.6);
    const QString left = dir.filePath(QStringLiteral("left.mov"));
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("movie.mov")), left));
    const double recorded = MonotonicClock::seconds() - recorder.sessionStart();
    // Then the screen stays still: no new frame pushes the last ones out of the encoder.
    window.reset();
    pause(2);
    const QString stillLeft = dir.filePath(QStringLiteral("still.mov"));
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("movie.mov")), stillLeft));
    recorder.cancel();

    ASSERT_TRUE(MovieFile::cutToWhole(left));
    const Movie movie = decode(left);
    ASSERT_FALSE(movie.frames.empty());
    EXPECT_GE(movie.frames.back().time, recorded - 1.5) << "recorded " << recorded << " s";
    ASSERT_TRUE(MovieFile::cutToWhole(stillLeft));
    const Movie still = decode(stillLeft);
    ASSERT_FALSE(still.frames.empty());
    EXPECT_GE(still.frames.back().time, recorded) << "the last pictures before the screen went still are missing";
}

// A folder that holds only tinyDiskKiB: a file system of its own where one can be mounted, else a
// limit on the size of the files this process writes (the writes past it fail as on a full disk).
class TinyDisk {
public:
    explicit TinyDisk(const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                               QStringLiteral("-o"),
                                                               QStringLiteral("size=%1k").arg(tinyDiskKiB),
                                                               QStringLiteral("tmpfs"), folder})
                    == 0;
        if (m_mounted)
            return;
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        const rlimit tiny{rlim_t(tinyDiskKiB) * 1024, m_limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        m_signal = ::signal(SIGXFSZ, SIG_IGN);
    }
    ~TinyDisk()
    {
        if (m_mounted) {
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
            return;
        }
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        ::signal(SIGXFSZ, m_signal);
    }
    TinyDisk(const TinyDisk &) = delete;
    TinyDisk &operator=(const TinyDisk &) = delete;

private:
    QString m_folder;
    bool m_mounted = false;
    rlimit m_limit{};
    sighandler_t m_signal = SIG_DFL;
};

// The recordings folder on a tiny disk: the writer fails once it is full, and what it wrote before
// is kept whole and handed over as the clip.
TEST(ScreenRecorder, AFullDiskKeepsWhatWasRecordedBeforeIt)
{
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    const TinyDisk tiny(disk);
    CounterWindow window(true);
    std::atomic<int> reports{0};
    std::atomic<bool> fatal{false};
    X11ScreenRecorder recorder([&](const std::exception_ptr &error, bool isFatal) {
        try {
            std::rethrow_exception(error);
        } catch (const RecordingFailure &failure) {
            EXPECT_EQ(failure, RecordingFailure::writerFailed);
        } catch (...) {
            ADD_FAILURE() << "not a writer failure";
        }
        fatal = fatal || isFatal;
        ++reports;
    });
    recorder.start(setupAt(disk + QStringLiteral("/movie.mov")));
    const double started = MonotonicClock::seconds();
    while (reports == 0 && MonotonicClock::seconds() - started < 20)
        pause(0.05);
    ASSERT_EQ(reports, 1) << "the disk never filled: " << QFileInfo(disk + QStringLiteral("/movie.mov")).size();
    EXPECT_FALSE(fatal);
    pause(0.3);
    const RecordedClip clip = recorder.stop();
    EXPECT_EQ(reports, 1);
    const Movie movie = decode(clip.path);
    ASSERT_FALSE(movie.frames.empty());
    EXPECT_GE(clip.duration, 0.5);
    EXPECT_NEAR(movie.frames.back().time, clip.duration, 0.1);
    // A number only once, unless nothing new was read for half a second (a starved machine): the
    // recorder then sends the last picture again, a good while after it.
    for (size_t i = 1, first = 0; i < movie.frames.size(); ++i) {
        if (movie.frames[i].counter != movie.frames[i - 1].counter)
            first = i;
        if (first == i || movie.frames[i].time - movie.frames[first].time < 0.25) {
            EXPECT_GT(movie.frames[i].counter, movie.frames[i - 1].counter) << i;
        }
    }
}

// A steady tone from a private sound server's null sink, recorded as the system's sound and, with
// the sink's monitor as the default source, as the microphone: each track must hold the tone from
// the first frame to the last, with no silence and no jump.
TEST(ScreenRecorder, SoundTracksHoldASteadyToneFromFirstFrameToLast)
{
    QTemporaryDir dir;
    PrivatePulseServer pulse;
    ASSERT_TRUE(pulse.running()) << "no sound server: " << pulse.errors().toStdString();
    for (const QStringList &command :
         {QStringList{QStringLiteral("load-module"), QStringLiteral("module-sine"), QStringLiteral("sink=tone"),
                      QStringLiteral("frequency=%1").arg(toneHz)},
          QStringList{QStringLiteral("set-default-source"), QStringLiteral("tone.monitor")}}) {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), command);
        ASSERT_TRUE(pactl.waitForFinished() && pactl.exitCode() == 0) << pactl.readAllStandardError().toStdString();
    }

    ScreenRecorder::Setup setup = setupAt(dir.filePath(QStringLiteral("sound.mov")));
    setup.systemSound = true;
    setup.microphone = true;
    X11ScreenRecorder recorder;
    recorder.start(setup);
    pause(5);
    const RecordedClip clip = recorder.stop();

    const Movie movie = decode(clip.path);
    ASSERT_EQ(movie.sound.size(), 2u) << pulse.errors().toStdString();
    ASSERT_FALSE(movie.frames.empty());
    for (size_t t = 0; t < movie.sound.size(); ++t) {
        const SoundTrack &sound = movie.sound[t];
        SCOPED_TRACE(t == 0 ? "system sound" : "microphone");
        EXPECT_EQ(sound.channels, t == 0 ? 2 : 1);
        const ToneFigures f = measureTone(sound, movie.frames.front().time, movie.frames.back().time);
        std::printf("%s: sound from %.1f ms, until %.1f ms before the last frame, longest silence %.1f ms, "
                    "phase slip %.3f cycles\n",
                    t == 0 ? "system sound" : "microphone", f.start * 1e3, f.end * 1e3, f.gap * 1e3, f.slip);
        EXPECT_LE(f.start, 0.05);
        EXPECT_LE(std::abs(f.end), 0.02);
        EXPECT_LE(f.gap, 0.005);
        EXPECT_LE(f.slip, 0.05);
        const std::vector<float> piece(sound.samples.begin() + 24000, sound.samples.begin() + 29000);
        EXPECT_GT(toneShare(piece, toneHz), 0.8);
        EXPECT_LT(toneShare(piece, toneHz * 1.5), 0.05);
    }
}

// A press on one of this process's windows, framed by the window manager or floating as the
// recording bar does, is the user working the app: neither it nor its release is a click in the
// recording. A press on another program's window is.
TEST(ScreenRecorder, PressesOnOurOwnWindowsAreNotClicks)
{
    waitForWindowManager();
    HelperWindow theirs(QRect(area.x() + 200, area.y() + 20, 100, 80),
                        {QStringLiteral("--colour"), QStringLiteral("0000e0"), QStringLiteral("--override-redirect")});
    QWidget floating;
    floating.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    floating.setGeometry(area.x() + 20, area.y() + 20, 100, 80);
    QWidget managed;
    managed.setGeometry(area.x() + 20, area.y() + 140, 140, 80);
    for (QWidget *w : {&floating, &managed}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    QTest::qWait(200);
    const QPoint theirsAt(area.x() + 250, area.y() + 60);
    const QPoint presses[] = {floating.mapToGlobal(floating.rect().center()),
                              managed.mapToGlobal(managed.rect().center()), theirsAt};
    QTemporaryDir dir;
    X11ScreenRecorder recorder;
    recorder.start(setupAt(dir.filePath(QStringLiteral("movie.mov"))));
    pause(0.3);
    for (const QPoint &at : presses) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                           QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                           QStringLiteral("0.05"), QStringLiteral("mouseup"), QStringLiteral("1")});
        QTest::qWait(100);
    }
    pause(0.3);
    const RecordedClip clip = recorder.stop();
    ASSERT_EQ(clip.clicks.size(), 1u);
    EXPECT_NEAR(clip.clicks[0].x, double(theirsAt.x() - area.x()) / area.width(), 1e-9);
    EXPECT_NEAR(clip.clicks[0].y, double(theirsAt.y() - area.y()) / area.height(), 1e-9);
    EXPECT_EQ(clip.pointer.releases.size(), 1u);
}

// Our window over the recorded area stays out of the recording while a compositing manager runs;
// another program's window over it is recorded. Without one the screen is recorded as it shows.
TEST(ScreenRecorder, OurWindowsAreLeftOutUnderACompositor)
{
    waitForWindowManager();
    const QRect oursAt(area.x() + 20, area.y() + 140, 120, 80), theirsAt(area.x() + 180, area.y() + 20, 120, 80);
    const QPoint ours = oursAt.center() - area.topLeft(), theirs = theirsAt.center() - area.topLeft();
    for (const bool composited : {true, false}) {
        SCOPED_TRACE(composited ? "compositor" : "none");
        QTemporaryDir dir;
        std::optional<Compositor> compositor;
        if (composited)
            compositor.emplace();
        HelperWindow below(
            area, {QStringLiteral("--colour"), QStringLiteral("00c000"), QStringLiteral("--override-redirect")});
        HelperWindow above(
            theirsAt, {QStringLiteral("--colour"), QStringLiteral("0000e0"), QStringLiteral("--override-redirect")});
        OwnWindow own(oursAt, 0xe00000);
        pause(0.3);
        X11ScreenRecorder recorder;
        recorder.start(setupAt(dir.filePath(QStringLiteral("movie.mov"))));
        pause(1);
        const Movie movie = decode(recorder.stop().path);
        ASSERT_FALSE(movie.last.isNull());
        const QColor atOurs = movie.last.pixelColor(ours), atTheirs = movie.last.pixelColor(theirs);
        const QColor atBelow = movie.last.pixelColor(QPoint(ours.x(), 20));
        EXPECT_GT(atTheirs.blue(), 180) << atTheirs.name().toStdString();
        EXPECT_GT(atBelow.green(), 150) << atBelow.name().toStdString();
        if (composited) {
            EXPECT_GT(atOurs.green(), 150) << atOurs.name().toStdString();
            EXPECT_LT(atOurs.red(), 60) << atOurs.name().toStdString();
        } else {
            EXPECT_GT(atOurs.red(), 180) << atOurs.name().toStdString();
        }
    }
}
