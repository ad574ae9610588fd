/*
 * Paints a laptop around a screen capture from fractions of the lid width, so one set of steps
 * serves any output size. `render` picks the proportions and the finish, turns them into pixel
 * sizes, flips the painter once and then paints from back to front: floor shadow, feet, base, lid,
 * bezel, chin, capture, camera. That order matters, because later layers hide the overlaps and the
 * outer half of strokes left by earlier ones. `drawContent` places the capture and returns its
 * rectangle, from which `render` works out the frame pieces lying over it and reports them through
 * `landing`.
 */
#include "Beautify/DeviceFrame.h"

#include "Beautify/Beautifier.h"
#include "Effects/ImageFx.h"
#include "Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <QColorSpace>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace DeviceFrame {

namespace {

// Proportions of one model, fractions of the lid width unless noted.
struct Shape {
    // A `chin` of 0 means there is no chin: `render` then paints no chin band and gives the bezel
    // tighter lower corners. `chinToScreen` is the dark strip between chin and screen, so the two
    // add up to the bottom bezel.
    double screenTopRadius, lidTopRadius, chin, chinToScreen, top /* 0: as the side */, side;
    // Set when `top` is 0. `render` then reuses the side bezel already measured in pixels, so the
    // top matches it exactly instead of differing by a rounding step.
    bool topIsSide;
    // `baseWidth` is above 1 because the base is wider than the lid, and it therefore sets the
    // width of the whole picture.
    double baseWidth, floorGap, scoopDepth /* of the base height */, baseHeight, lidBottomRadius;
};

// The bezel follows the notch first and the id second, while the base follows the family alone. A
// model without a notch can therefore share its base with a notched one.
Shape shapeOf(const MacBookModel &model)
{
    const bool large = model.id.startsWith(QLatin1String("pro16")) || model.id.startsWith(QLatin1String("air15"));
    const bool pro = model.family == MacBookModel::Family::pro;
    Shape s{};
    const auto bezel = [&s](double screenTop, double lidTop, double chin, double toScreen, double top, double side) {
        s.screenTopRadius = screenTop;
        s.lidTopRadius = lidTop;
        s.chin = chin;
        s.chinToScreen = toScreen;
        s.top = top;
        s.side = side;
        s.topIsSide = top == 0;
    };
    // The order of the tests decides: a model with a notch takes one of the first two rows
    // whatever its id says, and the last row catches whatever is left. The sixth number is the
    // side bezel, slightly smaller on large models because it is a fraction of a wider lid.
    if (model.notch && pro)
        bezel(0.0105, 0.028, 0.027, 0.0115, 0, large ? 0.0155 : 0.0176);
    else if (model.notch)
        bezel(0.0105, 0.032, 0.029, 0.0164, 0, large ? 0.0197 : 0.0224);
    else if (model.id.contains(QLatin1String("xdr")))
        bezel(0.0105, 0.03, 0, 0.02, 0, 0.015);
    else
        bezel(0.004, 0.03, 0.03, 0.034, 0.036, 0.028);
    if (pro) {
        s.baseWidth = large ? 1.19 : 1.215;
        s.floorGap = 0.0078;
        s.scoopDepth = 0.34;
        s.baseHeight = 0.0434;
        s.lidBottomRadius = 0.005;
    } else {
        s.baseWidth = large ? 1.171 : 1.196;
        s.floorGap = 0.005;
        s.scoopDepth = 0.42;
        s.baseHeight = 0.031;
        s.lidBottomRadius = 0.011;
    }
    return s;
}

// Blends in a straight line, alpha included: f = 0 gives `a`, f = 1 gives `b`, and 0.1 gives nine
// parts `a` to one part `b`. `f` is not clamped, so callers keep it within 0 to 1.
QColor mix(const QColor &a, const QColor &b, double f)
{
    const auto m = [f](float x, float y) { return float(x + (y - x) * f); };
    return QColor::fromRgbF(m(a.redF(), b.redF()), m(a.greenF(), b.greenF()), m(a.blueF(), b.blueF()),
                            m(a.alphaF(), b.alphaF()));
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

const QColor black = Qt::black;
const QColor white = Qt::white;

using Stops = std::initializer_list<std::pair<double, QColor>>;

// The points are in the painter's user space. With y pointing up, the vertical gradients in
// `render` run from `bottom()` to `top()`, which puts stop 0 at the upper edge as seen.
QLinearGradient linear(QPointF from, QPointF to, Stops stops)
{
    QLinearGradient g(from, to);
    for (const auto &[at, color] : stops)
        g.setColorAt(at, color);
    return g;
}

// A faint noise, the same on every run: a linear congruential generator over 128 × 128 pixels.
const QImage &grain()
{
    // Built on first use and then shared; initialising a local static is thread-safe, and later
    // callers just read the image.
    static const QImage image = [] {
        QImage noise(128, 128, QImage::Format_RGBA8888_Premultiplied);
        uint32_t state = 2654435769u;
        for (int y = 0; y < 128; ++y) {
            uchar *line = noise.scanLine(y);
            for (int x = 0; x < 128; ++x) {
                // The unsigned state wraps at 32 bits, which is the generator's modulus. The top
                // byte is used because the low bits of such a generator repeat after short
                // periods.
                state = state * 1664525u + 1013904223u;
                const int t = int(state >> 24);
                const int d = t < 128 ? 128 - t : t - 128;
                // The distance from the middle value 128 becomes an alpha of 0 to 9. For example t
                // = 200 gives d = 72 and alpha 5, and t = 40 gives d = 88 and alpha 6.
                const auto v = uchar(9 * d / 128);
                // Values above the middle lighten and those below darken. The pixels are
                // premultiplied, so white at alpha 5 is stored as 5, 5, 5, 5, and a level above
                // the alpha would be invalid.
                const uchar level = t >= 129 ? v : 0;
                uchar *p = line + 4 * x;
                p[0] = p[1] = p[2] = level;
                p[3] = v;
            }
        }
        noise.setColorSpace(QColorSpace::SRgb);
        return noise;
    }();
    return image;
}

void fillGrain(QPainter &p, const QRectF &rect)
{
    p.save();
    // The tile starts at a fixed origin and not at the rectangle's corner, so the grain in the
    // scoop lines up with the grain on the base around it.
    p.setBrushOrigin(0, 0);
    p.fillRect(rect, QBrush(grain()));
    p.restore();
}

void drawLens(QPainter &p, QPointF centre, double d)
{
    p.setPen(Qt::NoPen);
    const std::pair<double, QColor> rings[] = {{d, QColor::fromRgbF(0.07f, 0.08f, 0.10f)},
                                               {d / 2, QColor::fromRgbF(0.10f, 0.13f, 0.22f)},
                                               {0.18 * d, QColor::fromRgbF(0.25f, 0.33f, 0.50f)}};
    // Runs from the largest disc to the smallest, since each one covers the middle of the one
    // before. `drawEllipse` takes radii, hence the halving: d = 10 gives radii of 5, 2.5 and 0.9.
    // The pen and brush stay changed on the painter afterwards.
    for (const auto &[diameter, color] : rings) {
        p.setBrush(color);
        p.drawEllipse(centre, diameter / 2, diameter / 2);
    }
}

QPainterPath rectPath(const QRectF &r)
{
    QPainterPath path;
    path.addRect(r);
    return path;
}

} // namespace

// The path needs a current point, which serves as the first leg's far end. The path ends at the
// second tangent point, not at `next`, so the caller adds the following edge. The radius is not
// limited to the length of the legs; `roundedRect` does that for its own corners.
void arcToTangent(QPainterPath &path, QPointF corner, QPointF next, double radius)
{
    const QPointF from = path.currentPosition();
    const QPointF a = from - corner, b = next - corner;
    const double la = std::hypot(a.x(), a.y()), lb = std::hypot(b.x(), b.y());
    if (radius <= 0 || la == 0 || lb == 0) {
        path.lineTo(corner);
        return;
    }
    const QPointF u = a / la, v = b / lb;
    // Rounding can push the dot product of two unit vectors just past 1 or -1, where `acos` would
    // return NaN.
    const double cosTheta = std::clamp(u.x() * v.x() + u.y() * v.y(), -1.0, 1.0);
    const double theta = std::acos(cosTheta);
    if (theta < 1e-9 || std::abs(theta - M_PI) < 1e-9) { // no corner to round
        path.lineTo(corner);
        return;
    }
    // Distance from the corner to both tangent points. At a right angle tan(45°) is 1, so it
    // equals the radius, and the control points then lie about 0.552 of the radius further towards
    // the corner.
    const double d = radius / std::tan(theta / 2);
    const QPointF t1 = corner + u * d, t2 = corner + v * d;
    // One cubic for the arc of angle pi - theta between the two tangent points.
    const double k = 4.0 / 3 * std::tan((M_PI - theta) / 4) * radius;
    path.lineTo(t1);
    path.cubicTo(t1 - u * k, t2 - v * k, t2);
}

QPainterPath roundedRect(const QRectF &r, double top, double bottom)
{
    // Two radii on one side can then never overlap. The scoop relies on this limit: its rectangle
    // is twice `scoopDepth` high, so a radius of `scoopDepth` still just fits.
    const double limit = std::min(r.width(), r.height()) / 2;
    const auto clampRadius = [limit](double radius) {
        const double x = std::min(radius, limit);
        // Negative, NaN and infinite radii become 0, and `arcToTangent` then draws a square
        // corner. `render` can pass a small or negative radius, because it subtracts the bezel
        // inset from the lid's.
        return std::isfinite(x) && x > 0 ? x : 0.0;
    };
    const double rt = clampRadius(top), rb = clampRadius(bottom);
    const double x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom(); // y0 is the minimum y
    QPainterPath path;
    path.moveTo(x0 + rb, y0);
    path.lineTo(x1 - rb, y0);
    arcToTangent(path, QPointF(x1, y0), QPointF(x1, y0 + rb), rb);
    path.lineTo(x1, y1 - rt);
    arcToTangent(path, QPointF(x1, y1), QPointF(x1 - rt, y1), rt);
    path.lineTo(x0 + rt, y1);
    arcToTangent(path, QPointF(x0, y1), QPointF(x0, y1 - rt), rt);
    path.lineTo(x0, y0 + rb);
    arcToTangent(path, QPointF(x0, y0), QPointF(x0 + rb, y0), rb);
    path.closeSubpath();
    return path;
}

// Does not clip: the filled rectangle can overhang the screen, so callers set a clip first. The
// capture must have a size and the screen a height, since both are divided by. The returned
// rectangle is the capture's full extent, including whatever the clip cut away.
Content drawContent(QPainter &painter, const QImage &capture, const QRectF &screen)
{
    const double w = capture.width(), h = capture.height();
    const double screenShape = screen.width() / screen.height();
    // The difference is relative to the screen's shape. On a 1.6 screen a capture of 1.64 is off
    // by 0.025 and fills it, while 16:9 is off by 0.11 and gets the backdrop.
    const double mismatch = std::abs(w / std::max(h, 1.0) - screenShape) / screenShape;
    const double fill = std::max(screen.width() / w, screen.height() / h);
    QRectF filled(QPointF(), QSizeF(w * fill, h * fill));
    filled.moveCenter(screen.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (mismatch < 0.03) {
        Beautifier::drawUpright(painter, filled, capture);
        return {filled, false};
    }
    // A blurred fill of the capture itself behind it, made at a quarter of its size.
    const QImage quarter = capture.scaled(std::max(1, int(std::ceil(w * 0.25))), std::max(1, int(std::ceil(h * 0.25))),
                                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Blurring the quarter-size copy touches about a sixteenth of the pixels; drawing it into
    // `filled` afterwards scales it back up.
    const QImage blurred = ImageFx::gaussianBlur(quarter, 18);
    // A failed blur costs just the backdrop: the capture is still drawn, over whatever the caller
    // painted there before.
    if (!blurred.isNull()) {
        Beautifier::drawUpright(painter, filled, blurred);
        painter.fillRect(screen, QColor::fromRgbF(0, 0, 0, 0.28f));
    } else {
        qCWarning(lcOutput) << "no blurred fill for a capture of" << capture.size();
    }
    // The smaller scale keeps the whole capture visible. A 1000 × 1000 capture on a 1600 × 1000
    // screen gets 0.9 and becomes 900 × 900, with margins of 50 above and below and 350 at the
    // sides.
    const double fit = std::min(screen.width() / w, screen.height() / h) * 0.9;
    QRectF shown(QPointF(), QSizeF(w * fit, h * fit));
    shown.moveCenter(screen.center());
    // The shadow is given in device pixels, so its rectangle is mapped through the painter's
    // transform and its sizes are taken from the result. `mapRect` returns a proper rectangle
    // under the flip too.
    const QRectF device = painter.transform().mapRect(shown);
    Beautifier::drawShadow(painter, capture, device, 0, 0.05 * device.height(), QColor::fromRgbF(0, 0, 0, 0.4f),
                           0.015 * device.height());
    Beautifier::drawUpright(painter, shown, capture);
    return {shown, true};
}

QImage render(const QImage &capture, const MacBookModel &model, DeviceColor color, std::optional<double> maxOutputWidth,
              const std::function<void(const ShotPlacement &)> &landing)
{
    if (capture.isNull())
        return {};
    const Shape k = shapeOf(model);
    const DeviceColors::Finish finish = DeviceColors::finish(color);
    const double w = capture.width(), h = capture.height();

    // 1. Sizes, bottom-up.
    const double natural = std::max(w, h * model.aspect);
    // Solves the output width for the screen width, since the picture is `baseWidth` times the lid
    // and the lid is the screen plus two side bezels. With a side of 0.0176, a base of 1.215 and a
    // maximum of 2000, the screen gets 1588 and the picture comes out 2000 wide. The floor of 320
    // wins over a smaller maximum.
    const double upper =
        maxOutputWidth ? std::max(320.0, std::floor((1 - 2 * k.side) * *maxOutputWidth / k.baseWidth)) : 5200.0;
    // A small capture is enlarged to a 1600 wide screen where the upper bound allows it, and a
    // large one is held to that bound. Without a maximum, needs of 800, 3000 and 6000 give 1600,
    // 3000 and 5200.
    const double S = std::round(std::min(upper, std::max(natural, std::min(1600.0, upper))));
    const double L = std::round(S / (1 - 2 * k.side));
    // Taken from the two rounded widths and not from `k.side`, so bezel, screen and bezel add up
    // to the lid exactly.
    const double bx = (L - S) / 2;
    const double topBezel = k.topIsSide ? bx : k.top * L;
    const double screenH = std::round(S / model.aspect);
    const double chin = k.chin * L;
    const double bottomBezel = (k.chin + k.chinToScreen) * L;
    const double lidH = screenH + topBezel + bottomBezel;
    const double B = k.baseWidth * L, H = k.baseHeight * L;
    // Keeps the gap under the base visible at small sizes, where the fraction alone would fall
    // below two pixels.
    const double g = std::max(k.floorGap * L, 2.0);
    // Space below the base for the gap, the feet and the soft floor shadow. The base starts at
    // this height, so `outH` has to include it.
    const double m = 0.45 * H + g;
    const double outW = std::ceil(B), outH = std::ceil(H + lidH + m);
    // Written as a negated test so that a NaN size is refused as well as one too large.
    if (!(outW < 32768 && outH < 32768))
        return {};
    QImage out = Beautifier::context(int(outW), int(outH), capture.colorSpace());
    if (out.isNull()) {
        qCWarning(lcOutput) << "no bitmap for a device frame of" << outW << "x" << outH;
        return {};
    }
    // With y up, `top()` of these rectangles is the lower edge on the picture and `bottom()` the
    // upper one. This holds for each rectangle down to the end of the painting.
    const QRectF base(0, m, B, H);
    const QRectF lid((B - L) / 2, m + H, L, lidH);

    QPainter p(&out);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The move has to come before the flip: y = 0 then lands on the picture's bottom edge and y =
    // `outH` on its top edge.
    p.translate(0, outH); // y up from here on
    p.scale(1, -1);
    p.setPen(Qt::NoPen);

    // 2. Floor shadow: an ellipse under the base.
    {
        p.save();
        p.translate(outW / 2, m - 0.4 * g);
        // Stretches a unit circle into the ellipse, so the radial gradient is stretched with it
        // and fades out exactly at the rim. The ellipse ends at 0.3 m - 0.4 g, still inside the
        // picture.
        p.scale(B / 2, 0.7 * m);
        QRadialGradient shadow(QPointF(0, 0), 1);
        shadow.setColorAt(0, withAlpha(black, 0.14));
        shadow.setColorAt(1, withAlpha(black, 0));
        p.setBrush(shadow);
        p.drawEllipse(QPointF(0, 0), 1.0, 1.0);
        p.restore();
    }

    // 3. Feet.
    const QColor &face = finish.face, &shade = finish.shade;
    for (const double x : {0.066 * L, B - 0.066 * L - 0.074 * L}) {
        // One pixel higher than the gap, so the foot reaches under the base. The base is painted
        // later and covers the overlap, which leaves no seam between them.
        const QRectF foot(x, m - g, 0.074 * L, 1 + g);
        const double inset = 0.035 * foot.width(), r = 0.45 * g;
        QPainterPath outline;
        outline.moveTo(foot.left(), foot.bottom());
        outline.lineTo(foot.right(), foot.bottom());
        arcToTangent(outline, QPointF(foot.right() - inset, foot.top()), QPointF(foot.left(), foot.top()), r);
        arcToTangent(outline, QPointF(foot.left() + inset, foot.top()), QPointF(foot.left(), foot.bottom()), r);
        outline.closeSubpath();
        p.fillPath(outline, linear(QPointF(0, foot.bottom()), QPointF(0, foot.top()),
                                   {{0, mix(face, shade, 0.1)},
                                    {0.38, mix(face, shade, 0.2)},
                                    {0.44, mix(shade, black, 0.75)},
                                    {0.55, mix(shade, black, 0.5)},
                                    {1, mix(shade, black, 0.55)}}));
    }

    // 4. Base with its end shading, grain and thumb scoop.
    const QPainterPath baseOutline = roundedRect(base, 0.05 * H, 0.5 * H);
    const double scoopDepth = k.scoopDepth * H;
    // Twice as high as the visible scoop, with its upper half above the base. The clip to the base
    // cuts that half off and leaves a dip open at the top with two round lower corners.
    const QRectF scoop(base.center().x() - 0.105 * L, base.bottom() - scoopDepth, 0.21 * L, 2 * scoopDepth);
    const QPainterPath scoopOutline = roundedRect(scoop, 0, scoopDepth);
    {
        p.save();
        p.setClipPath(baseOutline, Qt::IntersectClip);
        p.fillRect(base, linear(QPointF(0, base.bottom()), QPointF(0, base.top()),
                                {{0, finish.edge},
                                 {0.035, face},
                                 {0.28, face},
                                 {0.46, mix(face, shade, 0.3)},
                                 {0.62, shade},
                                 {0.7, mix(shade, face, 0.08)},
                                 {0.82, mix(face, shade, 0.5)},
                                 {0.92, mix(face, shade, 0.12)},
                                 {0.96, face},
                                 {1, mix(face, shade, 0.75)}}));
        // Shared by both ends: the right-hand gradient runs from the right edge inwards, which
        // mirrors the same stops.
        const Stops ends = {{0, withAlpha(black, 0.3)},
                            {0.28, withAlpha(white, 0.5)},
                            {0.5, withAlpha(white, 0.14)},
                            {1, withAlpha(white, 0)}};
        const double reach = 0.9 * H;
        p.fillRect(QRectF(base.left(), base.top(), reach, H),
                   linear(QPointF(base.left(), 0), QPointF(base.left() + reach, 0), ends));
        p.fillRect(QRectF(base.right() - reach, base.top(), reach, H),
                   linear(QPointF(base.right(), 0), QPointF(base.right() - reach, 0), ends));
        fillGrain(p, base);

        // Narrows the clip already in force, so the scoop is painted where base and scoop overlap.
        // The `restore` below drops both clips together.
        p.setClipPath(scoopOutline, Qt::IntersectClip);
        p.fillRect(scoop, linear(QPointF(0, base.bottom()), QPointF(0, base.bottom() - scoopDepth),
                                 {{0, finish.scoop}, {0.55, finish.scoop}, {1, mix(finish.scoop, shade, 0.35)}}));
        const Stops sides = {{0, withAlpha(shade, 0.9)}, {1, withAlpha(shade, 0)}};
        const double spread = 1.4 * scoopDepth;
        p.fillRect(QRectF(scoop.left(), scoop.top(), spread, scoop.height()),
                   linear(QPointF(scoop.left(), 0), QPointF(scoop.left() + spread, 0), sides));
        p.fillRect(QRectF(scoop.right() - spread, scoop.top(), spread, scoop.height()),
                   linear(QPointF(scoop.right(), 0), QPointF(scoop.right() - spread, 0), sides));
        // The opaque scoop fill has hidden the base's grain here, so it is laid again.
        fillGrain(p, scoop);
        p.restore();

        p.save();
        // What this clip leaves of the stroke above the base is hidden once the lid is painted
        // over it.
        p.setClipPath(scoopOutline.united(rectPath(base)), Qt::IntersectClip);
        p.strokePath(scoopOutline, QPen(withAlpha(shade, 0.35), std::max(0.025 * H, 1.0)));
        p.restore();
    }

    // 5. Lid.
    const QPainterPath lidOutline = roundedRect(lid, k.lidTopRadius * L, k.lidBottomRadius * L);
    p.fillPath(lidOutline, finish.rim);
    const double e1 = std::max(0.0026 * L, 2.0), e2 = std::max(0.0022 * L, 1.5);
    p.save();
    p.setClipPath(lidOutline, Qt::IntersectClip);
    // A stroke is centred on its path and the clip removes the outer half, so about 0.35 of `e1`
    // remains visible inside the lid.
    p.strokePath(lidOutline, QPen(finish.edge, std::max(0.7 * e1, 1.0)));
    p.restore();

    // 6. Bezel: an outer band and the black inner bezel.
    const double rb = (k.chin > 0 ? 0.016 : 0.006) * L;
    // Inset by `e1` at the sides and the upper edge but flush with the lid's lower edge. Taking
    // the same inset off the radius keeps the two curves concentric.
    p.fillPath(roundedRect(QRectF(lid.left() + e1, lid.top(), L - 2 * e1, lidH - e1), k.lidTopRadius * L - e1, rb),
               QColor::fromRgbF(0.14f, 0.14f, 0.145f));
    const QColor inkBlack = QColor::fromRgbF(0.012f, 0.012f, 0.014f);
    const double e = e1 + e2;
    const QPainterPath inner =
        roundedRect(QRectF(lid.left() + e, lid.top(), L - 2 * e, lidH - e), k.lidTopRadius * L - e, rb);
    p.fillPath(inner, inkBlack);

    // 7. Chin.
    if (chin > 0) {
        const bool air = model.family == MacBookModel::Family::air;
        const double g1 = air ? 0.06 : 0.02, g2 = air ? 0.13 : 0.075;
        p.save();
        // The band is a plain rectangle as wide as the lid; clipping it to the inner bezel gives
        // it that outline's sides and rounded lower corners.
        p.setClipPath(inner, Qt::IntersectClip);
        const QRectF band(lid.left(), lid.top(), L, chin);
        p.fillRect(band, linear(QPointF(0, band.bottom()), QPointF(0, band.top()),
                                {{0, QColor::fromRgbF(g2, g2, std::min(1.0, 1.05 * g2))},
                                 {1, QColor::fromRgbF(g1, g1, std::min(1.0, 1.1 * g1))}}));
        p.restore();
    }

    // 8. Screen with the capture.
    const QRectF screen(lid.left() + bx, lid.top() + bottomBezel, S, screenH);
    const QPainterPath screenOutline = roundedRect(screen, k.screenTopRadius * L, 0.003 * L);
    p.save();
    p.setClipPath(screenOutline, Qt::IntersectClip);
    const Content content = drawContent(p, capture, screen);
    p.restore();
    // Read after the `restore`, when the transform is the plain flip. It turns the y-up geometry
    // into picture pixels for the covers and for `landing`.
    const QTransform toPixels = p.transform();

    // 9. The screen's rounded corners lie over the capture.
    QList<ShotCover> covers;
    // Keeps a piece just where it meets the capture. A capture fitted at 90 % normally stays clear
    // of the screen's corners, so those add no covers.
    const auto cover = [&](const QRectF &piece, const QPainterPath &shape) {
        const QRectF over = piece & content.rect;
        if (!over.isEmpty())
            covers.append({toPixels.mapRect(over), toPixels.map(shape), std::nullopt});
    };
    const double rT = k.screenTopRadius * L, rB = 0.003 * L;
    const QRectF corners[] = {
        QRectF(screen.left(), screen.bottom() - rT, rT, rT), QRectF(screen.right() - rT, screen.bottom() - rT, rT, rT),
        QRectF(screen.left(), screen.top(), rB, rB), QRectF(screen.right() - rB, screen.top(), rB, rB)};
    for (const QRectF &square : corners) {
        if (square.width() <= 0)
            continue;
        // Under the odd-even rule the part of the square inside the screen counts twice and drops
        // out, leaving the sliver outside the curve. The rest of the screen outline still counts
        // as filled, so the shape has meaning only within the cover's rectangle.
        QPainterPath shape = rectPath(square);
        shape.addPath(screenOutline);
        shape.setFillRule(Qt::OddEvenFill);
        cover(square, shape);
    }

    // 10. Camera, in the bezel or in the notch.
    if (!model.notch) {
        drawLens(p, QPointF(screen.center().x(), screen.bottom() + topBezel / 2), 0.16 * topBezel);
    } else {
        const double nw = model.notch->width() * S, nh = model.notch->height() * screenH;
        // Reaches one pixel above the screen's edge, so the notch merges with the bezel without a
        // line between them.
        const QRectF N(screen.center().x() - nw / 2, screen.bottom() - nh, nw, 1 + nh);
        const double r1 = 0.14 * nh, r2 = 0.3 * nh;
        QPainterPath notch;
        // Starts left of the notch on the upper edge, flares down into it with `r1`, rounds the
        // lower corners with `r2` and flares out again on the right. The cover is widened by `r1`
        // on both sides to take in the flares.
        notch.moveTo(N.left() - r1, N.bottom());
        arcToTangent(notch, QPointF(N.left(), N.bottom()), QPointF(N.left(), N.bottom() - r1), r1);
        arcToTangent(notch, QPointF(N.left(), N.top()), QPointF(N.center().x(), N.top()), r2);
        arcToTangent(notch, QPointF(N.right(), N.top()), QPointF(N.right(), N.bottom()), r2);
        arcToTangent(notch, QPointF(N.right(), N.bottom()), QPointF(N.right() + r1, N.bottom()), r1);
        notch.closeSubpath();
        cover(N.adjusted(-r1, 0, r1, 0), notch);
        p.fillPath(notch, inkBlack);
        drawLens(p, QPointF(screen.center().x(), screen.bottom() - 0.3 * nh), 0.2 * nh);
    }

    // 11. A faint light edge on the inner bezel.
    p.strokePath(inner, QPen(withAlpha(white, 0.07), std::max(e1 / 2, 1.0)));
    // Ends painting before the image is handed back.
    p.end();

    // Called just for a finished picture, never on the early returns. It gets the capture's full
    // rectangle and the part within the screen, both in picture pixels.
    if (landing)
        landing(ShotPlacement(toPixels.mapRect(content.rect), toPixels.mapRect(content.rect & screen), covers,
                              content.hasBackdrop));
    return out;
}

} // namespace DeviceFrame
