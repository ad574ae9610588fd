/*
 * Paints marks over a base image, either into a new bitmap through render() or straight into a
 * caller's painter through draw(), which render() also uses. draw() walks the same list of marks
 * several times: covers first, then one shared dimming layer, then strokes, text and steps, so a
 * mark's type outranks its place in the list. Geometry stays in y-up mark space until MarkSpace
 * converts it just before painting. Text is measured first, then positioned line by line, and step
 * captions use the same two stages. A stop request is checked between marks, and render() then
 * discards the partial picture.
 */
#include "Annotation/AnnotationRenderer.h"

#include "Annotation/AnnotationStyle.h"
#include "Annotation/CoverCache.h"
#include "Annotation/CoverRenderer.h"
#include "Annotation/DraftFrost.h"
#include "Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace AnnotationRenderer {

namespace {

// Text is laid out for a device of 72 dots per inch, where a point of the font is one unit of the
// drawing; the painter's transform then scales it like every other length.
const QPaintDevice *typesetting()
{
    // One image per thread, built on first use, so threads that render at the same time don't
    // share a paint device. 2835 dots per metre is 72 dots per inch: 72 / 0.0254 is about 2834.6.
    thread_local const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

// Where a laid-out line is drawn from to put its baseline's left end at `baseline` (Qt space).
QPointF layoutPosition(const TextLines::Line &line, QPointF baseline)
{
    // A layout is drawn from its top-left corner, so the layout's own ascent is taken off the
    // baseline: baseline 100 and ascent 15 give 85. The ascent stored in the Line may have been
    // raised to the font's and would shift the text.
    return {baseline.x(), baseline.y() - line.layout->lineAt(0).ascent()};
}

void drawLine(QPainter &painter, const TextLines::Line &line, QPointF baseline)
{
    line.layout->draw(&painter, layoutPosition(line, baseline));
}

void drawRectangle(QPainter &painter, const MarkSpace &space, const MarkRect &rect, double width, const QColor &color)
{
    // The pen is centred on the edge, so half the width falls outside the rectangle. The miter
    // join keeps the corners sharp.
    QPen pen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(space.toQt(rect));
}

void drawArrow(QPainter &painter, const MarkSpace &space, const Annotation::Arrow &arrow, double w, const QColor &color)
{
    const MarkPoint t = arrow.tail;
    const MarkPoint p = arrow.tip;
    const double length = std::hypot(p.x - t.x, p.y - t.y);
    // Arrows of half a point or less are skipped, which also keeps the divisions by length below
    // away from zero. Written as a negation so that a NaN length is rejected too.
    if (!(length > 0.5))
        return;
    // The head grows with the stroke but is at least 12 long and never longer than the arrow.
    // Stroke 4 gives 16.8, stroke 2 gives 12 instead of 8.4, and an arrow 8 long is all head.
    const double head = std::min(std::max(4.2 * w, 12.0), length);
    const double half = 0.42 * head;
    const double ux = (p.x - t.x) / length;
    const double uy = (p.y - t.y) / length;
    const MarkPoint base{p.x - ux * head, p.y - uy * head};
    // The shaft runs 0.3 of the head's length past the triangle's base, so the two overlap without
    // a gap, yet it stops well short of the tip to keep the point sharp.
    const MarkPoint shaftEnd{p.x - ux * 0.7 * head, p.y - uy * 0.7 * head};

    painter.setPen(QPen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(space.toQt(t), space.toQt(shaftEnd));

    QPainterPath triangle;
    triangle.setFillRule(Qt::WindingFill);
    triangle.moveTo(space.toQt(p));
    // (-uy, ux) is the arrow's direction turned by 90 degrees; adding and subtracting it gives the
    // two rear corners, each `half` away from the axis.
    triangle.lineTo(space.toQt(MarkPoint{base.x - uy * half, base.y + ux * half}));
    triangle.lineTo(space.toQt(MarkPoint{base.x + uy * half, base.y - ux * half}));
    triangle.closeSubpath();
    painter.fillPath(triangle, color);
}

void drawPencil(QPainter &painter, const MarkSpace &space, const std::vector<MarkPoint> &points, double w,
                const QColor &color)
{
    if (points.empty())
        return;
    // Also true for a single point, so the path below has at least two differing points.
    const bool dot = std::all_of(points.begin(), points.end(), [&](const MarkPoint &p) { return p == points.front(); });
    if (dot) {
        // A stroke that never moves shows as its round cap: a dot as wide as the line.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(space.toQt(points.front()), w / 2, w / 2);
        return;
    }
    QPainterPath path(space.toQt(points.front()));
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(space.toQt(points[i]));
    painter.setPen(QPen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

// Lines from `top` (mark space) downwards, each starting at `x`.
void drawLines(QPainter &painter, const MarkSpace &space, const TextLines &text, double x, double top)
{
    // The start is converted to Qt space before the lines are stacked, because linePositions moves
    // down by increasing y.
    const std::vector<QPointF> positions = linePositions(text, space.toQt(MarkPoint{x, top}));
    for (size_t i = 0; i < text.lines.size(); ++i)
        text.lines[i].layout->draw(&painter, positions[i]);
}

void drawText(QPainter &painter, const MarkSpace &space, const Annotation::Text &text, const Annotation &mark)
{
    const TextLines lines = measureTextLines(text.string, AnnotationStyle::font(mark.size));
    painter.setPen(mark.color);
    drawLines(painter, space, lines, text.topLeft.x, text.topLeft.y);
}

// Draws the caption tag, then the circle, then the number. A tag that was clamped into the bounds
// can overlap the circle, and this order keeps the circle and its number on top.
void drawStep(QPainter &painter, const MarkSpace &space, const Annotation::Step &step, const Annotation &mark,
              const MarkRect &bounds)
{
    const double d = AnnotationStyle::stepDiameter(mark.size);
    const double r = d / 2;
    const QColor ink = AnnotationStyle::contrastingText(mark.color);
    const MarkPoint c = step.center;

    if (!step.label.isEmpty()) {
        const TextLines caption = measureTextLines(step.label, AnnotationStyle::stepLabelFont(d));
        // The tag is placed from the measured caption size, so measuring has to come first.
        const StepTag tag = stepTag(c, d, caption.size, bounds);
        painter.save();
        QPainterPath shape;
        shape.addRoundedRect(space.toQt(tag.rect), tag.corner, tag.corner);
        painter.fillPath(shape, mark.color);
        painter.setPen(ink);
        drawLines(painter, space, caption, tag.textTopLeft.x, tag.textTopLeft.y);
        painter.restore();
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(mark.color);
    painter.drawEllipse(space.toQt(MarkRect{c.x - r, c.y - r, d, d}));

    const TextLines number =
        measureTextLines(QString::number(step.number), AnnotationStyle::stepNumberFont(d, step.number));
    if (number.lines.empty())
        return;
    const TextLines::Line &line = number.lines.front();
    painter.setPen(ink);
    // Centres the number on the circle: half its width to the left, and a baseline below the
    // centre by half the difference of ascent and descent. With ascent 14 and descent 4 the
    // baseline is 5 below, so the text reaches 9 above and 9 below the centre.
    drawLine(painter, line, space.toQt(MarkPoint{c.x - line.width / 2, c.y - (line.ascent - line.descent) / 2}));
}

// Draws one stroke, text or step mark; covers and highlights have their own steps.
void drawMark(QPainter &painter, const MarkSpace &space, const Annotation &mark, const MarkRect &bounds)
{
    const double w = AnnotationStyle::stroke(mark.size);
    // Each kind sets its own pen and brush; the save and restore keep them from leaking into the
    // next mark.
    painter.save();
    // Mosaic and Highlight match no branch and draw nothing, so draw() can pass every mark here
    // without filtering.
    std::visit(
        [&](const auto &k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Annotation::Rectangle>) {
                drawRectangle(painter, space, k.rect, w, mark.color);
            } else if constexpr (std::is_same_v<K, Annotation::Ellipse>) {
                painter.setPen(QPen(mark.color, w));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(space.toQt(k.rect));
            } else if constexpr (std::is_same_v<K, Annotation::Line>) {
                painter.setPen(QPen(mark.color, w, Qt::SolidLine, Qt::RoundCap));
                painter.drawLine(space.toQt(k.start), space.toQt(k.end));
            } else if constexpr (std::is_same_v<K, Annotation::Arrow>) {
                drawArrow(painter, space, k, w, mark.color);
            } else if constexpr (std::is_same_v<K, Annotation::Pencil>) {
                drawPencil(painter, space, k.points, w, mark.color);
            } else if constexpr (std::is_same_v<K, Annotation::Text>) {
                drawText(painter, space, k, mark);
            } else if constexpr (std::is_same_v<K, Annotation::Step>) {
                drawStep(painter, space, k, mark, bounds);
            }
        },
        mark.kind);
    painter.restore();
}

// One dimming layer for every highlight, so overlapping holes merge. With the base drawn, the layer
// is masked by the base's own alpha.
void drawHighlights(QPainter &painter, const QImage &base, QSizeF size, const std::vector<const Annotation *> &marks,
                    bool drawsBase)
{
    const MarkSpace space(size);
    QPainterPath holes;
    bool any = false;
    for (const Annotation *mark : marks) {
        if (const auto *h = mark->as<Annotation::Highlight>()) {
            QPainterPath hole;
            hole.addRect(space.toQt(h->rect));
            // Uniting the holes before they are cut out keeps overlapping areas clear, and dimming
            // once for all of them keeps the shade at one strength however many highlights there
            // are.
            holes = holes.united(hole);
            any = true;
        }
    }
    // Without this exit, an image with no highlights would be dimmed all over.
    if (!any)
        return;
    QPainterPath dim;
    dim.addRect(QRectF(QPointF(0, 0), size));
    dim = dim.subtracted(holes);
    const QColor shade = QColor::fromRgbF(0, 0, 0, 0.5f);

    // Filling directly is enough when there is no alpha to respect: the base isn't drawn, is
    // opaque or is null.
    if (!drawsBase || !base.hasAlphaChannel() || base.isNull()) {
        painter.fillPath(dim, shade);
        return;
    }
    // The layer has the base's pixel size rather than the drawing's size in points, so its mask
    // lines up with the base pixel by pixel.
    QImage layer(base.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) {
        qCWarning(lcOutput) << "no memory for the highlight layer; dimming without the base's outline";
        painter.fillPath(dim, shade);
        return;
    }
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(base.width() / size.width(), base.height() / size.height());
    p.fillPath(dim, shade);
    // The dimming was filled in points, while the base is laid over the layer in pixels, so the
    // scale must be dropped in between.
    p.resetTransform();
    // DestinationIn multiplies what is already in the layer by the alpha of what is drawn. The
    // shade of 0.5 stays 0.5 over opaque pixels, becomes 0.25 where the base is half transparent
    // and vanishes where it is empty.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, base);
    // Painting on the layer has to end before the layer is used as a source.
    p.end();
    painter.drawImage(QRectF(QPointF(0, 0), size), layer);
}

// Whether the painter maps the base pixel for pixel, so it is drawn without interpolation.
bool mapsPixelForPixel(const QPainter &painter, const QImage &base, QSizeF size)
{
    // Compares the painter's scale with the base's pixels per point: a base 2000 wide shown 1000
    // wide needs a scale within 0.01 of 2. Mirrored axes pass because of the absolute values;
    // rotation and shear fail on m12 and m21. The lower limit of 1 keeps an empty size from
    // dividing by zero.
    const QTransform t = painter.combinedTransform();
    return std::abs(std::abs(t.m11()) - base.width() / std::max(size.width(), 1.0)) < 0.01
           && std::abs(std::abs(t.m22()) - base.height() / std::max(size.height(), 1.0)) < 0.01
           && std::abs(t.m12()) < 0.001 && std::abs(t.m21()) < 0.001;
}

// The base over (0, 0, size). Where it lands pixel for pixel on whole device pixels it is copied
// there untransformed, which is Qt's fastest way; otherwise it is scaled.
void drawBase(QPainter &painter, const QImage &base, QSizeF size)
{
    const QTransform t = painter.combinedTransform();
    const QPointF origin = t.map(QPointF(0, 0));
    // Transform types up to TxScale are identity, translation and scaling. The sign checks exclude
    // mirroring, which mapsPixelForPixel accepts but an untransformed copy would lose.
    const bool upright = t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0;
    // At a fractional origin, such as 10.5, rounding would shift the base against the marks, so
    // that case goes to the scaled path.
    const bool whole =
        std::abs(origin.x() - std::round(origin.x())) < 0.01 && std::abs(origin.y() - std::round(origin.y())) < 0.01;
    if (upright && whole && mapsPixelForPixel(painter, base, size)) {
        painter.save();
        // The origin is already in device pixels, so the transform must not be applied again. The
        // clip set earlier keeps its place on the device, and restore() brings the transform back
        // for the marks.
        painter.resetTransform();
        painter.drawImage(QPoint(int(std::round(origin.x())), int(std::round(origin.y()))), base);
        painter.restore();
        return;
    }
    painter.drawImage(QRectF(QPointF(0, 0), size), base);
}

} // namespace

QImage render(const QImage &base, QSizeF size, std::span<const Annotation> annotations, bool caches,
              const std::stop_token &stop)
{
    if (annotations.empty())
        return base;
    // Guards the divisions by `size` below; the negated comparisons also turn away NaN.
    if (!(size.width() > 0) || !(size.height() > 0))
        return {};
    QImage output = outputContext(base.width(), base.height(), base.colorSpace());
    if (output.isNull()) {
        qCWarning(lcOutput) << "no bitmap for marks on an image of" << base.size();
        return {};
    }
    QPainter painter(&output);
    // Maps points to pixels: a base 2000 pixels wide at a size of 1000 points gives a scale of 2.
    painter.scale(base.width() / size.width(), base.height() / size.height());
    // draw()'s `live` means working without the cover cache, hence the negation of `caches`. The
    // base is drawn as well, since the output starts out transparent.
    draw(painter, base, size, annotations, nullptr, !caches, true, stop);
    painter.end();
    // A request that arrives after the last mark also yields a null image, so a null result
    // doesn't prove that the drawing was cut short.
    if (stop.stop_requested())
        return {};
    return output;
}

void draw(QPainter &painter, const QImage &base, QSizeF size, std::span<const Annotation> annotations,
          const Annotation *draft, bool live, bool drawsBase, const std::stop_token &stop)
{
    // Pointers avoid copying the marks; they are used only within this call, while the span and
    // the draft stay alive.
    std::vector<const Annotation *> marks;
    marks.reserve(annotations.size() + 1);
    for (const Annotation &mark : annotations)
        marks.push_back(&mark);
    // The draft goes last, at index annotations.size(), which the cover pass relies on to tell it
    // from finished marks.
    if (draft)
        marks.push_back(draft);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Intersecting keeps a clip the caller has set, and stops marks from painting beyond the
    // image.
    painter.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    // Smoothing is turned off when pixels map one to one, where interpolation would only cost time
    // or soften the image.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !mapsPixelForPixel(painter, base, size));
    if (drawsBase)
        drawBase(painter, base, size);

    // A stopped drawing is left unfinished: whoever asked no longer wants it.
    for (size_t i = 0; i < marks.size() && !stop.stop_requested(); ++i) {
        if (marks[i]->as<Annotation::Mosaic>()) {
            // The first field is true for marks from the list and false for the draft.
            const CoverRenderer::Pass pass{i < annotations.size(), live, drawsBase, stop};
            CoverRenderer::drawCover(painter, base, size, *marks[i], pass);
        }
    }
    // Runs after all the covers, so they are dimmed like the base, and before the other marks,
    // which keep their full colour.
    if (!stop.stop_requested())
        drawHighlights(painter, base, size, marks, drawsBase);

    const MarkSpace space(size);
    const MarkRect bounds{0, 0, size.width(), size.height()};
    for (size_t i = 0; i < marks.size() && !stop.stop_requested(); ++i)
        drawMark(painter, space, *marks[i], bounds);
    painter.restore();
}

TextLines measureTextLines(const QString &text, const QFont &font)
{
    QString normalized = text;
    // The pair must be replaced before the lone carriage return; otherwise "a\r\nb" would become
    // three lines instead of two.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QFontMetricsF metrics(font, typesetting());

    TextLines result;
    double height = 0;
    double width = 0;
    // split keeps empty pieces, so blank lines survive and an empty text still yields one line.
    for (const QString &piece : normalized.split(QLatin1Char('\n'))) {
        TextLines::Line line;
        line.layout = std::make_shared<QTextLayout>(piece, font, typesetting());
        line.layout->beginLayout();
        // A single line per piece, with no width set: long text isn't wrapped, and only line
        // breaks in the text start a new line.
        const QTextLine textLine = line.layout->createLine();
        line.layout->endLayout();
        if (!piece.isEmpty() && textLine.isValid()) {
            line.width = textLine.naturalTextWidth();
            // The larger of the two wins, so a line grows when substituted glyphs are taller than
            // the font, and doesn't shrink below the font's own height when they are shorter.
            line.ascent = std::max(textLine.ascent(), metrics.ascent());
            line.descent = std::max(textLine.descent(), metrics.descent());
            line.leading = std::max(textLine.leading(), metrics.leading());
        } else {
            // An empty line has no width but takes the height of the font, which keeps the gap
            // between paragraphs.
            line.ascent = metrics.ascent();
            line.descent = metrics.descent();
            line.leading = std::max(textLine.isValid() ? textLine.leading() : 0.0, metrics.leading());
        }
        width = std::max(width, line.width);
        height += line.ascent + line.descent + line.leading;
        result.lines.push_back(std::move(line));
    }
    result.size = QSizeF(width, std::max(height, metrics.ascent() + metrics.descent()));
    return result;
}

std::vector<QPointF> linePositions(const TextLines &text, QPointF topLeft)
{
    std::vector<QPointF> positions;
    positions.reserve(text.lines.size());
    double top = topLeft.y();
    for (const TextLines::Line &line : text.lines) {
        // The baseline uses the stored ascent, the same value that went into the measured height,
        // so the lines fill exactly the measured block. layoutPosition then turns it into the
        // layout's own corner.
        positions.push_back(layoutPosition(line, QPointF(topLeft.x(), top + line.ascent)));
        top += line.ascent + line.descent + line.leading;
    }
    return positions;
}

StepTag stepTag(MarkPoint center, double diameter, QSizeF captionSize, const MarkRect &bounds, double maxWidth)
{
    const double d = diameter;
    // For diameter 27 and a caption of 50.2 by 17, the width is 51 + 17.28 = 68.28 and the height
    // is the larger of 22.14 and 17 + 5.4, so 22.4. The corner radius is then 11.07.
    const double width = std::min(std::ceil(captionSize.width()) + 0.64 * d, maxWidth);
    const double height = std::max(0.82 * d, std::ceil(captionSize.height()) + 0.2 * d);
    const MarkPoint origin = stepLabelOrigin(center, d, {width, height}, bounds).origin;
    StepTag tag;
    tag.rect = MarkRect{origin.x, origin.y, width, height};
    // Limiting the radius to half of each side keeps the corners from overlapping on a narrow tag;
    // the outer max keeps it from going negative.
    tag.corner = std::max(std::min({0.41 * d, width / 2, height / 2}), 0.0);
    // The left inset is half of the 0.64 diameter added to the width. As y points up, the text's
    // top is the tag's middle plus half the caption's height.
    tag.textTopLeft = {origin.x + 0.32 * d, origin.y + height / 2 + captionSize.height() / 2};
    return tag;
}

StepLabelPlacement stepLabelOrigin(MarkPoint center, double diameter, QSizeF tagSize, const MarkRect &bounds)
{
    const double gap = 0.16 * diameter;
    const double r = diameter / 2;
    const double tw = tagSize.width();
    const double th = tagSize.height();
    const double right = center.x + r + gap;
    const double left = center.x - r - gap - tw;

    StepLabelPlacement placement;
    double x;
    // With diameter 20, a centre at x 100 and a tag 40 wide, the right side starts at 113.2 and
    // ends at 153.2. Bounds ending at 150 allow 148, so the tag goes left, to 46.8.
    if (right + tw <= bounds.maxX() - 2) {
        x = right;
    } else if (left >= bounds.minX() + 2) {
        x = left;
        placement.flippedLeft = true;
    } else {
        // Neither side fits, so the one with more room is taken; a tie goes right.
        placement.flippedLeft = center.x - bounds.minX() > bounds.maxX() - center.x;
        x = placement.flippedLeft ? left : right;
    }
    double y = center.y - th / 2;
    // The inner max covers a tag wider than the bounds: it is then aligned with the left edge and
    // runs over on the right. The next line does the same vertically, aligning with the bottom
    // edge.
    x = std::max(bounds.minX(), std::min(x, std::max(bounds.minX(), bounds.maxX() - tw)));
    y = std::max(bounds.minY(), std::min(y, std::max(bounds.minY(), bounds.maxY() - th)));
    placement.origin = {x, y};
    return placement;
}

QColorSpace preferredOutputColorSpace(const QColorSpace &matching)
{
    return matching.isValid() ? matching : QColorSpace(QColorSpace::SRgb);
}

QImage outputContext(int width, int height, const QColorSpace &matching)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // A new QImage holds uninitialised memory, so it must be cleared before anything is composited
    // onto it.
    image.fill(Qt::transparent);
    image.setColorSpace(preferredOutputColorSpace(matching));
    return image;
}

void clearCache(const QImage &base)
{
    // Both stores can hold results made from this base, so they are cleared together.
    CoverCache::shared().clear(base);
    DraftFrost::shared().clear(base);
}

void clearCache()
{
    CoverCache::shared().clearAll();
    DraftFrost::shared().clear();
}

} // namespace AnnotationRenderer
