/*
 * Paints numbered backdrop pictures with nothing but arithmetic and Qt gradients. A call to
 * generate makes a canvas of half the size, lets paint compose one scene on it, enlarges the
 * result and adds grain. Each scene starts with an opaque gradient over the whole canvas and then
 * lays glows, clouds, discs or streaks on top, so the order of those calls decides what covers
 * what. Clouds and grain come from a stateless hash of position and seed, while discs and streaks
 * draw from one Random object seeded by the index. The helpers that touch pixels directly need a
 * 32-bit image.
 */
#include "BackdropGenerator.h"

#include "Effects/ImageFx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <QColorSpace>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace BackdropGenerator {

namespace {

// splitmix64: the same sequence everywhere, unlike the standard library's distributions.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    // The state moves by an odd constant, so it runs through all 2^64 values before repeating; the
    // shifts and multiplications then scatter neighbouring states.
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // The top 53 bits, as many as a double holds exactly, are scaled to 0 up to but not including
    // 1. Half the range gives 0.5, so uniform(40, 130) returns 85.
    double uniform(double from = 0, double to = 1) { return from + (to - from) * double(next() >> 11) * 0x1.0p-53; }

private:
    // Every draw advances this, so adding, dropping or moving a draw changes all that follow in
    // the same scene.
    uint64_t m_state;
};

// Hashes a grid point to a value from 0 to 1, both included. It keeps no state, so adjoining cells
// agree on the corner they share. Negative coordinates wrap in unsigned arithmetic, and the 24
// bits kept fit a float exactly.
float lattice(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffffff) / float(0xffffff);
}

// Blends the four corner values of the cell around the point. The fade curve is flat at both ends,
// which hides the cell borders: a quarter of the way across weighs 0.15625 instead of 0.25.
float valueNoise(float x, float y, uint32_t seed)
{
    // floor, because clouds samples slightly above the top row: -0.06 belongs to cell -1 at 0.94,
    // while truncation would put it in cell 0 with a negative fraction.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const auto fade = [](float t) { return t * t * (3 - 2 * t); };
    const float u = fade(x - fx), v = fade(y - fy);
    const float a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const float c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * u) * (1 - v) + (c + (d - c) * u) * v;
}

// Sums noise of growing fineness and shrinking weight. Six octaves weigh 0.984375 together, and
// dividing by that total brings the result back to 0 to 1. `octaves` must be at least 1, or the
// division is 0 by 0.
float fbm(float x, float y, uint32_t seed, int octaves = 6)
{
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * valueNoise(x, y, seed + uint32_t(i) * 101u);
        total += amplitude;
        // The offsets, and a factor that is not exactly 2, keep the grid corners of the octaves
        // from coinciding, as they all would at the origin.
        x = x * 2.03f + 17.1f;
        y = y * 2.03f + 9.7f;
        amplitude *= 0.5f;
    }
    return sum / total;
}

// Rises from 0 at `a` to 1 at `b` and is clamped outside. The two must differ, as their distance
// is the divisor.
float smoothstep(float a, float b, float x)
{
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

QColor rgb(int r, int g, int b, int a = 255) { return QColor(r, g, b, a); }

void verticalSky(QImage &image, const QColor &top, const QColor &bottom, const QColor &middle = {})
{
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, image.height());
    g.setColorAt(0, top);
    // A default-constructed QColor is invalid, so leaving out `middle` gives a plain two-colour
    // gradient.
    if (middle.isValid())
        g.setColorAt(0.55, middle);
    g.setColorAt(1, bottom);
    p.fillRect(image.rect(), g);
}

// Noise clouds blended over the image: `cover` sets how much of the sky they fill, `scale` the
// size of one cloud in pixels, `band` where they may appear (fractions of the height, top to
// bottom) and `stretch` their width against their height.
struct Clouds {
    uint32_t seed;
    // Noise below cover leaves the sky bare, and cover + softness gives full density: with 0.45
    // and 0.2 the edge runs from 0.45 to 0.65. Lowering cover therefore means more cloud.
    float scale, cover, softness;
    QColor light, shade;
    // Band limits may lie beyond the picture. A bottom of 1.2 starts its fade at 1.1, so the
    // clouds stay dense down to the last row.
    float bandTop = 0, bandBottom = 1, stretch = 1.6f, opacity = 1;
};

// Reads and writes QRgb straight in the scan lines and stores opaque pixels, so the image must be
// in a 32-bit format such as RGB32.
void clouds(QImage &image, const Clouds &c)
{
    const int w = image.width(), h = image.height();
    // Dividing by the longer side makes the pattern follow the picture size. On 1280 pixels, scale
    // 200 gives noise cells 256 pixels high, and stretch 1.8 makes them about 461 wide.
    const float unit = float(std::max(w, h));
    for (int y = 0; y < h; ++y) {
        const float fy = float(y) / float(h);
        // Fades in around the top limit and out around the bottom one. A top of 0.55 begins at
        // 0.40 of the height and is complete at 0.65.
        const float band = smoothstep(c.bandTop - 0.15f, c.bandTop + 0.1f, fy)
                           * (1 - smoothstep(c.bandBottom - 0.1f, c.bandBottom + 0.15f, fy));
        if (band <= 0)
            continue;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float nx = float(x) / unit * (1000 / c.scale) / c.stretch, ny = float(y) / unit * (1000 / c.scale);
            const float n = fbm(nx, ny, c.seed);
            const float density = smoothstep(c.cover, c.cover + c.softness, n) * band * c.opacity;
            // So thin a cloud moves a channel by about half a level at most, so the second noise
            // lookup is spared.
            if (density <= 0.002f)
                continue;
            // Lit from above: the cloud is darker where the noise a little higher up is thinner.
            const float above = fbm(nx, ny - 0.06f, c.seed);
            // Equal noise gives 0.35, mostly light. Full shade needs n to exceed `above` by about
            // 0.108, full light needs it to be about 0.058 lower.
            const float shading = std::clamp((n - above) * 6 + 0.35f, 0.0f, 1.0f);
            // Mixes light and shade first, then lays that over the sky. Light 255 and shade 200 at
            // shading 0.35 make 235.75; over 118 at density 0.5 the result is 177.
            const auto channel = [&](int light, int shade, int under) {
                const float cloud = float(light) + float(shade - light) * shading;
                return int(std::lround(float(under) + (cloud - float(under)) * density));
            };
            const QRgb under = line[x];
            line[x] = qRgb(channel(c.light.red(), c.shade.red(), qRed(under)),
                           channel(c.light.green(), c.shade.green(), qGreen(under)),
                           channel(c.light.blue(), c.shade.blue(), qBlue(under)));
        }
    }
}

void glow(QImage &image, QPointF centre, double radius, const QColor &color)
{
    QPainter p(&image);
    // Screen can only brighten and never passes white, so glows may overlap freely.
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    QRadialGradient g(centre, radius);
    QColor clear = color;
    clear.setAlpha(0);
    g.setColorAt(0, color);
    // Half the alpha already at 40% of the radius, where a straight fade would keep 60%: a tighter
    // core with a long tail.
    g.setColorAt(0.4, QColor(color.red(), color.green(), color.blue(), color.alpha() / 2));
    // The gradient pads outwards with this clear stop, so filling the whole rectangle leaves
    // pixels beyond the radius unchanged.
    g.setColorAt(1, clear);
    p.fillRect(image.rect(), g);
}

// Out-of-focus lights: soft discs with a slightly brighter rim, blurred a little.
void bokeh(QImage &image, Random &random, int count, const QList<QColor> &palette, double minRadius, double maxRadius)
{
    // A separate layer lets the discs add up among themselves and be blurred together before they
    // meet the picture.
    QImage layer(image.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        for (int i = 0; i < count; ++i) {
            const QPointF centre(random.uniform(0, image.width()), random.uniform(0, image.height()));
            // Radii are fractions of the width: 0.012 to 0.06 on 1280 pixels is about 15 to 77.
            const double r = random.uniform(minRadius, maxRadius) * image.width();
            // The palette must not be empty, since its size is the divisor.
            QColor color = palette[int(random.next() % uint64_t(palette.size()))];
            const int alpha = int(random.uniform(40, 130));
            QRadialGradient g(centre, r);
            // An alpha of 90 gives 60 in the centre, 90 at 85% of the radius and 0 at the edge,
            // which makes the rim.
            g.setColorAt(0, QColor(color.red(), color.green(), color.blue(), alpha * 2 / 3));
            g.setColorAt(0.85, QColor(color.red(), color.green(), color.blue(), alpha));
            g.setColorAt(1, QColor(color.red(), color.green(), color.blue(), 0));
            p.setBrush(g);
            p.drawEllipse(centre, r, r);
        }
    }
    // The inner block has ended its painter by now, so the layer can be read and replaced.
    layer = ImageFx::gaussianBlur(layer, image.width() / 600.0);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.drawImage(0, 0, layer);
}

// Long bright lines at a shallow angle, blurred into streaks.
void streaks(QImage &image, Random &random, int count, const QList<QColor> &palette)
{
    QImage layer(image.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    const double w = image.width(), h = image.height();
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        for (int i = 0; i < count; ++i) {
            // Starts may lie below the picture, because the negative slope lifts the line to the
            // right: on 1280 by 800, a start at 960 with slope -0.45 ends at 384.
            const double y0 = random.uniform(-0.2, 1.2) * h;
            const double slope = random.uniform(-0.45, -0.25);
            const QColor c = palette[int(random.next() % uint64_t(palette.size()))];
            QLinearGradient g(0, 0, w, 0);
            // Kept away from 0 and 1, so the bright stop never replaces the clear ones at the
            // ends.
            const double peak = random.uniform(0.2, 0.8);
            g.setColorAt(0, QColor(c.red(), c.green(), c.blue(), 0));
            g.setColorAt(peak, QColor(c.red(), c.green(), c.blue(), int(random.uniform(90, 220))));
            g.setColorAt(1, QColor(c.red(), c.green(), c.blue(), 0));
            p.setPen(QPen(QBrush(g), random.uniform(0.002, 0.012) * w, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, y0), QPointF(w, y0 + slope * w));
        }
    }
    // Two blurs of the same layer: the wide one gives the halo, the narrow one keeps a bright
    // core.
    const QImage soft = ImageFx::gaussianBlur(layer, w / 160.0);
    const QImage sharp = ImageFx::gaussianBlur(layer, w / 900.0);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.drawImage(0, 0, soft);
    p.drawImage(0, 0, sharp);
}

// A faint film grain at full size, so the upscaled picture does not look smooth as plastic.
void grain(QImage &image, uint32_t seed)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Gives -2 to 2, and 3 only at the very top of the hash. One offset for all three
            // channels changes the brightness but hardly the hue.
            const int d = int(lattice(x, y, seed) * 5) - 2;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
}

void paint(int index, QImage &img)
{
    const double w = img.width(), h = img.height();
    // Each index gets its own sequence, so changing one scene's draws leaves the others alone.
    Random random(0x6d697276656c7461ull + uint64_t(index) * 7919u);
    // Case numbers are positions in names(); the last one, 9, is handled by default.
    switch (index) {
    case 0: // light sky
        verticalSky(img, rgb(118, 170, 232), rgb(222, 236, 251), rgb(168, 204, 243));
        // The values follow the field order of Clouds, and fields left off the end keep their
        // defaults.
        clouds(img, {11, 260, 0.45f, 0.2f, rgb(255, 255, 255), rgb(200, 214, 232), 0.1f, 0.95f, 2.4f, 0.9f});
        break;
    case 1: // golden clouds
        verticalSky(img, rgb(236, 160, 88), rgb(255, 226, 170), rgb(250, 192, 120));
        glow(img, QPointF(0.68 * w, 0.55 * h), 0.5 * w, rgb(255, 240, 200, 200));
        clouds(img, {23, 420, 0.44f, 0.3f, rgb(255, 232, 180), rgb(222, 150, 90), 0.05f, 1.0f, 2.2f});
        break;
    case 2: // warm bokeh
        verticalSky(img, rgb(48, 26, 20), rgb(112, 62, 34), rgb(80, 42, 26));
        glow(img, QPointF(0.3 * w, 0.7 * h), 0.6 * w, rgb(200, 110, 50, 150));
        bokeh(img, random, 90, {rgb(255, 196, 120), rgb(255, 160, 80), rgb(255, 224, 170), rgb(240, 130, 90)}, 0.012,
              0.06);
        break;
    case 3: // light streaks
        verticalSky(img, rgb(16, 18, 54), rgb(46, 20, 70), rgb(26, 30, 88));
        glow(img, QPointF(0.5 * w, 0.5 * h), 0.55 * w, rgb(80, 90, 200, 120));
        streaks(img, random, 26, {rgb(110, 220, 255), rgb(255, 120, 210), rgb(190, 160, 255), rgb(255, 255, 255)});
        break;
    case 4: // orange glow
        verticalSky(img, rgb(40, 14, 12), rgb(90, 30, 16));
        glow(img, QPointF(0.5 * w, 0.95 * h), 0.75 * w, rgb(255, 136, 40, 255));
        glow(img, QPointF(0.5 * w, 1.0 * h), 0.35 * w, rgb(255, 214, 120, 230));
        bokeh(img, random, 24, {rgb(255, 170, 90), rgb(255, 210, 140)}, 0.004, 0.016);
        break;
    case 5: { // peach gradient
        QPainter p(&img);
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, rgb(255, 214, 190));
        g.setColorAt(0.5, rgb(250, 178, 160));
        g.setColorAt(1, rgb(236, 160, 186));
        p.fillRect(img.rect(), g);
        // The painter must be closed here, because glow opens its own on the same image.
        p.end();
        glow(img, QPointF(0.2 * w, 0.25 * h), 0.45 * w, rgb(255, 236, 210, 200));
        glow(img, QPointF(0.85 * w, 0.8 * h), 0.4 * w, rgb(255, 190, 170, 150));
        break;
    }
    case 6: // painted sky: broad, streaky clouds in warm and cool tints
        verticalSky(img, rgb(70, 120, 196), rgb(244, 196, 160), rgb(150, 170, 214));
        clouds(img, {47, 340, 0.45f, 0.14f, rgb(255, 232, 214), rgb(150, 120, 160), 0.0f, 0.85f, 4.0f});
        // A finer and sparser layer over the first: smaller scale, higher cover.
        clouds(img, {53, 180, 0.52f, 0.1f, rgb(255, 246, 236), rgb(210, 170, 170), 0.15f, 0.7f, 3.0f, 0.8f});
        break;
    case 7: // cloud top: clear sky over a dense bank of clouds
        verticalSky(img, rgb(34, 96, 190), rgb(150, 196, 240));
        clouds(img, {61, 220, 0.3f, 0.25f, rgb(255, 255, 255), rgb(176, 190, 214), 0.55f, 1.2f, 1.8f});
        break;
    case 8: // pink clouds
        verticalSky(img, rgb(120, 96, 186), rgb(252, 186, 200), rgb(214, 150, 206));
        clouds(img, {71, 280, 0.44f, 0.2f, rgb(255, 214, 230), rgb(168, 120, 176), 0.05f, 1.0f, 2.0f});
        break;
    default: { // lone cloud: one cloud in a clear sky
        verticalSky(img, rgb(84, 150, 226), rgb(206, 228, 250));
        // Painted on black because Screen leaves the sky as it is wherever the layer is black.
        QImage cloud(img.size(), QImage::Format_RGB32);
        cloud.fill(Qt::black);
        clouds(cloud, {83, 200, 0.35f, 0.25f, rgb(255, 255, 255), rgb(190, 204, 226), 0.0f, 1.0f, 1.8f});
        // Only inside a soft ellipse left of centre.
        QPainter p(&img);
        QRadialGradient mask(QPointF(0.4 * w, 0.42 * h), 0.24 * w);
        mask.setColorAt(0, Qt::white);
        mask.setColorAt(0.6, Qt::white);
        mask.setColorAt(1, Qt::transparent);
        QImage shaped(img.size(), QImage::Format_ARGB32_Premultiplied);
        shaped.fill(Qt::transparent);
        {
            QPainter m(&shaped);
            m.fillRect(shaped.rect(), mask);
            // SourceIn keeps the cloud only as far as the mask already drawn is opaque: whole up
            // to 60% of the radius, then fading out.
            m.setCompositionMode(QPainter::CompositionMode_SourceIn);
            m.drawImage(0, 0, cloud);
        }
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        p.drawImage(0, 0, shaped);
        break;
    }
    }
}

} // namespace

// The number of names is also the upper limit that generate checks, so a new scene needs an entry
// here and a case at the same position in paint.
QStringList names()
{
    return {QStringLiteral("01-light-sky"),     QStringLiteral("02-golden-clouds"), QStringLiteral("03-warm-bokeh"),
            QStringLiteral("04-light-streaks"), QStringLiteral("05-orange-glow"),   QStringLiteral("06-peach-gradient"),
            QStringLiteral("07-painted-sky"),   QStringLiteral("08-cloud-top"),     QStringLiteral("09-pink-clouds"),
            QStringLiteral("10-lone-cloud")};
}

// Returns a null image for an empty size or an unknown index. The half size is kept at 1 or more,
// so a picture one pixel wide still has a canvas.
QImage generate(int index, QSize size)
{
    if (size.isEmpty() || index < 0 || index >= names().size())
        return {};
    // Painted at half size, where the soft shapes cost a quarter, then enlarged with a fine grain.
    QImage half(std::max(1, size.width() / 2), std::max(1, size.height() / 2), QImage::Format_RGB32);
    half.fill(Qt::black);
    paint(index, half);
    // Smooth scaling may return another pixel format, and grain reads the lines as QRgb, hence the
    // conversion. The aspect ratio is ignored so that odd sizes, rounded down when halved, still
    // come out exact.
    QImage full =
        half.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    grain(full, 977u + uint32_t(index));
    // Only labels the pixels as sRGB; their values do not change.
    full.setColorSpace(QColorSpace::SRgb);
    return full;
}

} // namespace BackdropGenerator
