/*
 * Paints a make-believe desktop into a QImage from constants and a small seeded generator, so the
 * same scene and size go through the same drawing steps. desktop() lays the wallpaper, then passes
 * one painter and one Sequence through the panel and the overlapping windows, where later drawing
 * covers earlier. Because that Sequence is shared, one extra draw in a window changes the windows
 * painted after it. Photo pixels go straight into the scan lines, so they are written before the
 * painter opens or while it is closed. A separate helper prepares the arguments for an offscreen
 * start.
 */
#include "SpeedPictures.h"

#include <cmath>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <vector>

namespace {

// A linear congruential generator whose quint32 arithmetic wraps at 2^32, so a given seed yields
// the same numbers on each platform.
struct Sequence {
    quint32 state;
    quint32 next() { return state = state * 1664525u + 1013904223u; }
    // The low bits of such a generator repeat quickly, so eight are dropped before the remainder
    // is taken. n must be above zero. From state 5, next() gives 1022226848, shifted 3993073, so
    // below(360) is 313: the hue of the first panel dot in the realistic scene.
    int below(int n) { return int((next() >> 8) % quint32(n)); }
};

// sentence() draws with the literal counts 24 and 10, so a change to the length of either table
// must be made there too.
const char *const words[] = {"the",     "capture", "window", "screen", "file",  "open",    "build",  "test",
                             "image",   "region",  "select", "copy",   "save",  "history", "folder", "display",
                             "pointer", "render",  "commit", "branch", "merge", "config",  "value",  "return"};
const char *const cjk[] = {"截图", "保存", "窗口", "屏幕", "文件", "历史", "设置", "复制", "区域", "图片"};

// Takes one draw from r per word, and none when count is zero or less, which gives an empty
// string.
QString sentence(Sequence &r, int count, bool chinese)
{
    QString s;
    for (int i = 0; i < count; ++i) {
        if (i)
            s += chinese ? "" : " ";
        s += QString::fromUtf8(chinese ? cjk[r.below(10)] : words[r.below(24)]);
    }
    return s;
}

// Smooth value noise in [0, 1): a photo's large shapes without its detail.
struct Noise {
    int cell;
    quint32 seed;
    double at(int x, int y) const
    {
        // x and y must not be negative: division rounds toward zero, so the cells on both sides of
        // 0 would run together. With cell 9, x = 12 lies in column 1 at fx = 0.333, which smooth()
        // turns into 0.259.
        const int cx = x / cell, cy = y / cell;
        const double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
        // Hashes a grid corner to a fixed value in [0, 1). Neighbouring cells ask for the same
        // corners, so the noise joins without a seam.
        auto lattice = [&](int i, int j) {
            quint32 h = quint32(i) * 374761393u + quint32(j) * 668265263u + seed;
            h = (h ^ (h >> 13)) * 1274126177u;
            return double((h ^ (h >> 16)) & 0xffff) / 65536.0;
        };
        // The slope is zero at 0 and 1, which keeps the grid lines from showing as creases.
        auto smooth = [](double t) { return t * t * (3 - 2 * t); };
        const double sx = smooth(fx), sy = smooth(fy);
        const double top = lattice(cx, cy) * (1 - sx) + lattice(cx + 1, cy) * sx;
        const double bottom = lattice(cx, cy + 1) * (1 - sx) + lattice(cx + 1, cy + 1) * sx;
        return top * (1 - sy) + bottom * sy;
    }
};

// A landscape-like photo: sky, hills and foliage from layered noise, with sensor grain.
void photo(QImage &image, const QRect &area, quint32 seed)
{
    Sequence grain{seed};
    const Noise octaves[] = {
        {area.width() / 3 + 1, seed}, {97, seed + 1}, {31, seed + 2}, {9, seed + 3}, {3, seed + 4}};
    // The weights add up to 1, so n stays in the same range as a single octave.
    const double weights[] = {0.5, 0.25, 0.13, 0.08, 0.04};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Writes whole 32-bit pixels, so the image needs a 32-bit format and the area must lie
        // inside it.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const double v = double(y - area.top()) / area.height();
        for (int x = area.left(); x <= area.right(); ++x) {
            double n = 0;
            for (int o = 0; o < 5; ++o)
                n += weights[o] * octaves[o].at(x, y);
            // The skyline wanders between 0.45 and 0.6 of the height: the noise is read along the
            // fixed row 7, so it depends on the column alone.
            const double horizon = 0.45 + 0.15 * octaves[0].at(x, 7);
            double r, g, b;
            if (v < horizon) { // sky with clouds
                const double cloud = std::max(0.0, n - 0.45) * 2.2;
                r = 90 + 110 * v + 150 * cloud;
                g = 140 + 80 * v + 110 * cloud;
                b = 215 + 30 * v + 40 * cloud;
            } else { // hills and foliage
                r = 40 + 120 * n * n;
                g = 70 + 130 * n;
                b = 30 + 60 * n * (1 - v);
            }
            // One draw per pixel, from -4 to 4, added to the three channels alike: the grain
            // changes brightness, not hue. The clamp matters in bright clouds, where blue can pass
            // 255.
            const int noise = grain.below(9) - 4;
            line[x] = qRgb(std::clamp(int(r) + noise, 0, 255), std::clamp(int(g) + noise, 0, 255),
                           std::clamp(int(b) + noise, 0, 255));
        }
    }
}

void softWallpaper(QPainter &p, const QRect &screen)
{
    QLinearGradient sky(0, 0, screen.width(), screen.height());
    sky.setColorAt(0, QColor(32, 58, 104));
    sky.setColorAt(0.6, QColor(86, 96, 156));
    sky.setColorAt(1, QColor(196, 128, 150));
    // Opaque, so it also overwrites the unset pixels of a new image; the glows below only blend
    // over it.
    p.fillRect(screen, sky);
    for (int i = 0; i < 5; ++i) {
        const QPointF centre(screen.width() * (0.15 + 0.18 * i), screen.height() * (0.3 + 0.1 * (i % 3)));
        QRadialGradient glow(centre, screen.height() * 0.35);
        glow.setColorAt(0, QColor(255, 255, 255, 40));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(screen, glow);
    }
}

void windowFrame(QPainter &p, const QRect &frame, const QString &title, const QColor &body)
{
    // The pen, brush and font set in here stay on the painter, so callers choose their own before
    // drawing content.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(frame.adjusted(-6, -4, 6, 10), 10, 10); // shadow
    p.setBrush(body);
    p.drawRoundedRect(frame, 8, 8);
    p.fillRect(QRect(frame.x(), frame.y(), frame.width(), 34), QColor(236, 236, 238));
    for (int c = 0; c < 3; ++c) {
        p.setBrush(QColor::fromHsv(c * 50, 190, 235));
        p.drawEllipse(QPoint(frame.x() + 20 + c * 22, frame.y() + 17), 6, 6);
    }
    p.setPen(QColor(60, 60, 66));
    p.setFont(QFont("DejaVu Sans", 10, QFont::Bold));
    p.drawText(QRect(frame.x(), frame.y(), frame.width(), 34), Qt::AlignCenter, title);
}

void terminal(QPainter &p, const QRect &frame, Sequence &r)
{
    windowFrame(p, frame, "user@desk: ~/src/mirvelta", QColor(28, 30, 36));
    p.setFont(QFont("DejaVu Sans Mono", 10));
    const QColor colours[] = {QColor(220, 220, 220), QColor(120, 200, 120), QColor(120, 170, 240),
                              QColor(230, 190, 100)};
    // y is a text baseline. On a 1920×1080 desktop it runs from 138 in steps of 17 while below
    // 669, which makes 32 lines.
    int y = frame.y() + 52;
    while (y < frame.bottom() - 10) {
        p.setPen(colours[r.below(4)]);
        QString line = r.below(5) == 0 ? QStringLiteral("$ ") + sentence(r, 3, false)
                                       : QString("%1 %2  %3")
                                             .arg(r.below(99999), 6)
                                             .arg(sentence(r, 2, false))
                                             .arg(sentence(r, 1 + r.below(6), false));
        p.drawText(frame.x() + 12, y, line);
        y += 17;
    }
}

void browser(QPainter &p, const QRect &frame, Sequence &r, quint32 seed, QImage &target)
{
    windowFrame(p, frame, "Documentation - Browser", Qt::white);
    p.fillRect(QRect(frame.x() + 1, frame.y() + 34, frame.width() - 2, 36), QColor(246, 246, 248));
    p.setPen(QColor(90, 90, 96));
    p.setFont(QFont("DejaVu Sans", 10));
    p.drawText(frame.x() + 20, frame.y() + 57, "https://docs.example.org/capture/regions.html");
    int y = frame.y() + 110;
    // Shares its top with the first text baseline, so the text beside it has to be shortened from
    // the first row on.
    const QRect picture(frame.right() - frame.width() * 2 / 5, y, frame.width() / 3, frame.height() / 3);
    while (y < frame.bottom() - 20) {
        if (r.below(6) == 0) {
            p.setPen(QColor(20, 20, 30));
            p.setFont(QFont("DejaVu Sans", 16, QFont::Bold));
            p.drawText(frame.x() + 30, y, sentence(r, 4, false));
            y += 34;
        }
        const bool chinese = r.below(3) == 0;
        p.setPen(QColor(50, 50, 56));
        p.setFont(QFont(chinese ? "Noto Sans CJK SC" : "DejaVu Serif", 11));
        // Rows level with the picture end 20 pixels before it, the others 30 before the frame's
        // edge. At 1920×1080 these limits are 1131 and 1505.
        const int right =
            y > picture.top() - 20 && y < picture.bottom() + 30 ? picture.left() - 20 : frame.right() - 30;
        // Passed to sentence() as a count of words. At 1920×1080 the non-Chinese rows get 13
        // beside the picture and 23 below it; a very narrow frame still gets one.
        const int chars = (right - frame.x() - 30) / (chinese ? 15 : 38);
        p.drawText(frame.x() + 30, y, sentence(r, std::max(1, chars), chinese));
        y += 22;
    }
    // photo() writes to the image directly, so the painter has to let go of it first. begin() then
    // resets the painter's state, which is why the hints are set again; the caller's pen, brush
    // and font are lost.
    p.end();
    photo(target, picture, seed);
    p.begin(&target);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

void files(QPainter &p, const QRect &frame, Sequence &r)
{
    windowFrame(p, frame, "Pictures", QColor(250, 250, 250));
    p.fillRect(QRect(frame.x() + 1, frame.y() + 34, 180, frame.height() - 35), QColor(240, 240, 243));
    p.setFont(QFont("DejaVu Sans", 10));
    for (int i = 0; i < 8; ++i) {
        p.setPen(QColor(70, 70, 80));
        p.drawText(frame.x() + 40, frame.y() + 70 + i * 28, sentence(r, 1, false));
    }
    // A label ends 82 below y, so stopping 100 above the bottom keeps the last row inside the
    // frame. At 1920×1080 this gives 3 rows of 5 files.
    for (int y = frame.y() + 60; y < frame.bottom() - 100; y += 110)
        for (int x = frame.x() + 210; x < frame.right() - 90; x += 110) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromHsv(r.below(360), 110, 225));
            p.drawRoundedRect(QRect(x + 14, y, 64, 56), 6, 6);
            p.setPen(QColor(50, 50, 50));
            p.drawText(QRect(x - 5, y + 62, 102, 20), Qt::AlignCenter, sentence(r, 1, false) + ".png");
        }
}

void panel(QPainter &p, const QRect &screen, Sequence &r)
{
    p.fillRect(QRect(0, 0, screen.width(), 30), QColor(24, 24, 28, 235));
    p.setFont(QFont("DejaVu Sans", 10));
    p.setPen(QColor(235, 235, 235));
    p.drawText(QRect(0, 0, screen.width(), 30), Qt::AlignCenter, "Tue 14 May  10:42");
    for (int i = 0; i < 6; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsv(r.below(360), 150, 230));
        p.drawEllipse(QRect(screen.width() - 30 - i * 28, 7, 16, 16));
    }
    // The dots left the painter without a pen, and text drawn that way would not show.
    p.setPen(QColor(235, 235, 235));
    p.drawText(14, 20, "Activities");
}

void clock(QPainter &p, const QPoint &centre, int radius)
{
    p.setPen(QPen(QColor(60, 60, 60), 3));
    p.setBrush(QColor(250, 250, 246));
    p.drawEllipse(centre, radius, radius);
    for (int i = 0; i < 12; ++i) {
        // Clockwise from the top, as y grows downwards: i = 3 gives (1, 0), the mark on the right.
        const double a = i * M_PI / 6;
        p.drawLine(centre + QPointF(std::sin(a), -std::cos(a)) * radius * 0.85,
                   centre + QPointF(std::sin(a), -std::cos(a)) * radius * 0.95);
    }
    p.setPen(QPen(QColor(30, 30, 30), 5, Qt::SolidLine, Qt::RoundCap));
    // Fixed angles, about 69° and 252° from the top, so the picture does not depend on the time of
    // the run.
    p.drawLine(centre, centre + QPointF(std::sin(1.2), -std::cos(1.2)) * radius * 0.5);
    p.drawLine(centre, centre + QPointF(std::sin(4.4), -std::cos(4.4)) * radius * 0.75);
}

} // namespace

namespace SpeedPictures {

QImage desktop(const QString &scene, int width, int height)
{
    // The pixels start unset; photo() or softWallpaper() has to cover the full screen before
    // anything blends over them.
    QImage image(width, height, QImage::Format_RGB32);
    const QRect screen = image.rect();
    // A scene name other than "busy" gives the realistic desktop.
    Sequence r{scene == "busy" ? 11u : 5u};
    if (scene == "busy")
        photo(image, screen, 23);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (scene != "busy")
        softWallpaper(p, screen);
    panel(p, screen, r);
    // Window sizes follow the screen, as windows on a larger screen are larger.
    const int w = width, h = height;
    // The call order is the stacking order: the browser overlaps the two windows drawn before it.
    files(p, QRect(w * 55 / 100, h * 50 / 100, w * 40 / 100, h * 42 / 100), r);
    terminal(p, QRect(w * 4 / 100, h * 8 / 100, w * 42 / 100, h * 55 / 100), r);
    browser(p, QRect(w * 30 / 100, h * 12 / 100, w * 50 / 100, h * 70 / 100), r, scene == "busy" ? 41 : 31, image);
    clock(p, QPoint(w * 90 / 100, h * 18 / 100), std::min(w, h) / 14);
    p.end();
    return image;
}

std::vector<char *> offscreenArguments(int argc, char **argv)
{
    // Static, because the returned vector holds pointers to them, and writable, because argv is
    // made of char *. The vector itself must outlive the application made from it.
    static char platform[] = "-platform", offscreen[] = "offscreen";
    std::vector<char *> args(argv, argv + argc);
    // The program name stays first, so argc must be at least 1: {prog, x} becomes {prog,
    // -platform, offscreen, x}.
    args.insert(args.begin() + 1, {platform, offscreen});
    return args;
}

} // namespace SpeedPictures
