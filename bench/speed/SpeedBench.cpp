// Speed of getting a whole screen into a PNG file, on the X server of bench/speed/run (one size a
// run): for a realistic and a busy desktop put on the root window,
//  1. encoding alone: PngEncoder beside the floor (libpng at zlib level 1 with the Sub filter, one
//     thread) and Qt's PNG writer, on the screen's own pixels, runs interleaved;
//  2. file size beside scrot's file of the same screen;
//  3. whole processes: `mirvelta capture -o` against the running app, scrot, maim and
//     `import -window root`, runs interleaved;
//  4. serialising and parsing a command reply that carries the 1080p PNG: the general JSON value
//     path against the wire code's own.
// Usage: speed_bench WIDTHxHEIGHT [encode runs, default 15] [whole-process runs, default 10]
#include "../BenchProcesses.h"
#include "Commands/CommandJson.h"
#include "Commands/CommandVocabulary.h"
#include "Image/PngEncoder.h"
#include "SpeedPictures.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <png.h>
#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>

namespace {

using BenchProcesses::percentile;
using Clock = std::chrono::steady_clock;

// libpng calls this repeatedly with pieces of the file. The io pointer is the QByteArray that
// floorPng registers, so the pieces join up there in order.
void appendBytes(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

// The floor: libpng, zlib level 1, Sub filter, one thread, straight from 0xffRRGGBB rows.
QByteArray floorPng(const QImage &rgb32)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point instead of returning. The structures
    // are then freed and the caller gets an empty array.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    // Three channels of 8 bits: the file holds no alpha, although each source pixel takes four
    // bytes.
    png_set_IHDR(png, info, png_uint_32(rgb32.width()), png_uint_32(rgb32.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // On a little-endian machine a 0xffRRGGBB pixel lies in memory as B, G, R, ff. The first call
    // swaps blue and red, the second drops the fourth byte of each pixel; the 0 is not used when
    // writing. Both describe the rows passed in, not the header, and so follow png_write_info.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < rgb32.height(); ++y)
        png_write_row(png, rgb32.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Sets neither quality nor compression, so this measures the writer at its defaults.
QByteArray qtPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

double millisecondsOf(const std::function<void()> &work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the whole process (every thread), in milliseconds.
double cpuMilliseconds()
{
    // An encoder that uses several threads can show more CPU time than wall time here, which is
    // why both are recorded.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One encoder with its samples. Entry i of times and cpu comes from the same recorded run, while
// size holds the output length of the latest run, warm-up included.
struct Timed {
    const char *name;
    std::function<QByteArray()> encode;
    std::vector<double> times;
    std::vector<double> cpu;
    qsizetype size = 0;
};

// Runs the encoders in turn within each round, so a change in machine load falls on all of them
// instead of on one. The screen must have four bytes per pixel, as floorPng reads its rows
// directly.
void benchEncoders(const QImage &screen, qint64 scrotSize, int runs)
{
    // Positions matter: the first entry is the base of every ratio, and the last is the one that
    // gets fewer runs.
    std::vector<Timed> encoders{
        {"floor: libpng level 1 + Sub", [&] { return floorPng(screen); }, {}, {}},
        {"PngEncoder", [&] { return PngEncoder::encode(screen); }, {}, {}},
        {"Qt's PNG writer (before)", [&] { return qtPng(screen); }, {}, {}},
    };
    // Round -1 is a warm-up: it sets the size but records no times.
    for (int i = -1; i < runs; ++i)
        for (Timed &e : encoders) {
            // With 15 runs the limit is 5, so the last encoder is recorded in rounds 0 to 4 and
            // skipped from round 5 on.
            if (i >= runs / 3 && &e == &encoders.back())
                continue; // the slow reference needs fewer runs
            QByteArray bytes;
            // The CPU reading encloses the wall-clock one, so it also covers the small cost of
            // timing.
            const double cpu = cpuMilliseconds();
            const double ms = millisecondsOf([&] { bytes = e.encode(); });
            if (i >= 0) {
                e.times.push_back(ms);
                e.cpu.push_back(cpuMilliseconds() - cpu);
            }
            e.size = bytes.size();
        }
    // Medians are compared with the floor's median and minima with its minimum, so the floor's own
    // line reads 1.00x twice.
    const double floorMedian = percentile(encoders[0].times, 0.5);
    const double floorMin = percentile(encoders[0].times, 0);
    for (const Timed &e : encoders)
        std::printf("  %-30s median %7.1f ms (%.2fx floor), min %7.1f ms (%.2fx), CPU %7.1f ms, %9lld bytes "
                    "(%.3fx scrot's)\n",
                    e.name, percentile(e.times, 0.5), percentile(e.times, 0.5) / floorMedian, percentile(e.times, 0),
                    percentile(e.times, 0) / floorMin, percentile(e.cpu, 0.5), qlonglong(e.size),
                    double(e.size) / double(scrotSize));
}

// Times each program from outside, start-up included, with the contenders taking turns in every
// round.
void benchWholeProcesses(BenchProcesses::RunningApp &app, int runs)
{
    struct Contender {
        const char *name;
        QString program;
        QStringList arguments;
        std::vector<double> times;
    };
    // The output path must be the last argument, because the file size is read from there. scrot
    // must stay second, as the ratios take their base from index 1.
    std::vector<Contender> contenders{
        {"mirvelta capture -o", app.binary + "mirvelta", {"capture", "-o", app.out("mirvelta.png")}, {}},
        {"scrot", "scrot", {"-o", app.out("scrot.png")}, {}},
        {"maim", "maim", {app.out("maim.png")}, {}},
        {"import -window root", "import", {"-window", "root", app.out("import.png")}, {}},
    };
    for (int i = -2; i < runs; ++i) // two warm-up rounds
        for (Contender &c : contenders) {
            // A negative time marks a run that failed. It is left out, and the printed count of
            // runs shows how many remain.
            const double ms = BenchProcesses::timeProcess(c.program, c.arguments, app.env);
            if (i >= 0 && ms >= 0)
                c.times.push_back(ms);
        }
    const double scrotMedian = percentile(contenders[1].times, 0.5);
    // Each round writes to the same paths, so the sizes are those of the files left after the last
    // round.
    const qint64 scrotSize = QFileInfo(app.out("scrot.png")).size();
    for (const Contender &c : contenders) {
        const qint64 size = QFileInfo(c.arguments.last()).size();
        std::printf("  %-22s median %7.1f ms (%.2fx scrot), min %7.1f ms (%zu of %d runs), file %9lld bytes "
                    "(%.3fx scrot's)\n",
                    c.name, percentile(c.times, 0.5), percentile(c.times, 0.5) / scrotMedian, percentile(c.times, 0),
                    c.times.size(), runs, qlonglong(size), double(size) / double(scrotSize));
    }
}

// Compares two ways of writing and reading the same reply. Both must produce the same bytes, so
// the timings cover equal work.
void benchReply(const QByteArray &png, int runs)
{
    CommandResponse reply;
    reply.png = png;
    reply.width = 1920;
    reply.height = 1080;
    reply.scale = 1;
    reply.path = QStringLiteral("/home/user/Pictures/Screenshot 2026-05-14 10.42.00.000.png");
    using namespace CommandJson;
    // Encoded once before the timing. Both parsers read these bytes, and both serialisers are
    // checked against them.
    const QByteArray wire = *CommandWire::encode(reply);
    // One way of handling a reply; out collects the serialising times and in the parsing times, in
    // milliseconds.
    struct Path {
        const char *name;
        std::function<QByteArray()> serialise;
        std::function<bool(const QByteArray &)> parse;
        std::vector<double> out, in;
    };
    // As replies travelled before: the image through a JSON string value and Qt's Base64.
    CommandResponse rest = reply;
    // The image is taken out here so that the general path can add it itself as a Base64 string.
    rest.png.reset();
    const auto generalSerialise = [&] {
        // Converts the small fields first and then sets the image under its key. The Base64 text
        // is copied into a std::string on the way, and that copy is part of the time measured.
        json value = write(rest);
        value["png"] = reply.png->toBase64().toStdString();
        return dump(value);
    };
    const auto generalParse = [](const QByteArray &bytes) {
        std::optional<json> value = parse(bytes);
        if (!value || !value->contains("png"))
            return false;
        // With this option a character outside the Base64 alphabet makes the result false; by
        // default Qt would skip it and return other bytes.
        const auto png = QByteArray::fromBase64Encoding(QByteArray::fromStdString((*value)["png"].get<std::string>()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
        // The image is already decoded, so its text is removed before the remaining fields are
        // read. A width in the result shows that they were.
        value->erase("png");
        return png && read<CommandResponse>(*value).width.has_value();
    };
    std::vector<Path> paths{
        {"JSON value (before)", generalSerialise, generalParse, {}, {}},
        {"wire code",
         [&] { return *CommandWire::encode(reply); },
         [](const QByteArray &bytes) {
             const std::optional<CommandResponse> r = CommandWire::decodeResponse(bytes);
             return r && r->png.has_value();
         },
         {},
         {}},
    };
    // As with the encoders, round -1 is not recorded and the two ways alternate.
    for (int i = -1; i < runs; ++i)
        for (Path &p : paths) {
            QByteArray bytes;
            const double out = millisecondsOf([&] { bytes = p.serialise(); });
            bool ok = false;
            // Parses the prepared bytes, not those just serialised, so a fault in one direction
            // does not affect the timing of the other.
            const double in = millisecondsOf([&] { ok = p.parse(wire); });
            // Compared outside both timings and in every round, warm-up included. A mismatch is
            // only printed; the times are still recorded.
            if (bytes != wire || !ok)
                std::printf("  %s: the reply did not survive the round trip\n", p.name);
            if (i >= 0) {
                p.out.push_back(out);
                p.in.push_back(in);
            }
        }
    // Base64 turns 3 bytes into 4 characters, so a PNG of 3,000,000 bytes takes 4,000,000 on the
    // wire before the other fields.
    std::printf("reply with a %lld-byte PNG (%lld bytes on the wire):\n", qlonglong(png.size()),
                qlonglong(wire.size()));
    for (const Path &p : paths)
        std::printf("  %-20s serialise median %6.2f ms, parse median %6.2f ms\n", p.name, percentile(p.out, 0.5),
                    percentile(p.in, 0.5));
}

} // namespace

int main(int argc, char **argv)
{
    // The pictures are drawn offscreen; the programs timed use the X server of DISPLAY.
    std::vector<char *> args = SpeedPictures::offscreenArguments(argc, argv);
    // QGuiApplication keeps a reference to the count and uses the argument array for as long as it
    // lives, so both are locals of main declared before it.
    int count = int(args.size());
    QGuiApplication application(count, args.data());
    int width = 0, height = 0;
    // Both numbers must be read: 1920x1080 gives 2, while 1920 alone gives 1 and ends with the
    // usage text.
    if (argc < 2 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        std::printf("usage: speed_bench WIDTHxHEIGHT [encode runs] [whole-process runs]\n");
        return 2;
    }
    // Text that is not a number reads as 0, which becomes one run here. For whole processes 0 is
    // kept and turns that part off.
    const int encodeRuns = argc > 2 ? std::max(1, atoi(argv[2])) : 15;
    const int wholeRuns = argc > 3 ? std::max(0, atoi(argv[3])) : 10;

    BenchProcesses::RunningApp app;
    if (!app.serving)
        std::printf("the app did not start serving commands: no whole-process figures\n");
    // Filled from the first scene that could be captured and kept for the reply test after the
    // loop.
    QByteArray replyPng;
    for (const char *scene : {"realistic", "busy"}) {
        std::printf("== %s desktop, %dx%d\n", scene, width, height);
        const QImage picture = SpeedPictures::desktop(scene, width, height);
        const QString wallpaper = app.out(QStringLiteral("%1.png").arg(scene));
        picture.save(wallpaper);
        // display(1) sets the root window's background and exits with 1 even when it did.
        QProcess::execute("display", {"-window", "root", wallpaper});
        // This file is the input for the encoders and the base for their size ratios, so a scene
        // without it is skipped.
        if (BenchProcesses::timeProcess("scrot", {"-o", app.out("scrot.png")}, app.env) < 0) {
            std::printf("  scrot could not take the screen\n");
            continue;
        }
        // RGB32 gives every pixel the four bytes that floorPng expects, whatever format the file
        // was loaded in.
        const QImage screen = QImage(app.out("scrot.png")).convertToFormat(QImage::Format_RGB32);
        if (screen != picture)
            std::printf("  (the screen does not show the picture exactly: timing what it shows)\n");
        std::printf("encoding alone, %d runs:\n", encodeRuns);
        benchEncoders(screen, QFileInfo(app.out("scrot.png")).size(), encodeRuns);
        // Takes the top left 1920x1080 of a larger screen. On a smaller one, QImage::copy fills
        // the area outside with zero pixels, so the size still matches the width and height in the
        // reply.
        if (replyPng.isEmpty())
            replyPng = PngEncoder::encode(screen.copy(0, 0, 1920, 1080));
        if (app.serving && wholeRuns > 0) {
            std::printf("whole processes, %d runs:\n", wholeRuns);
            benchWholeProcesses(app, wholeRuns);
        }
    }
    benchReply(replyPng, encodeRuns);
    return 0;
}
