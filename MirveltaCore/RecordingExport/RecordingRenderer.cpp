#include "RecordingExport/RecordingRenderer.h"

#include "Effects/ImageFx.h"
#include "RecordingExport/FramePool.h"
#include "RecordingExport/MotionSmear.h"
#include "RecordingExport/RenderBands.h"
#include "RecordingExport/ScaledFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <QPainter>
#include <QRegion>

RecordingRenderer::RecordingRenderer(std::shared_ptr<const RecordingScene> scene, ZoomCamera camera,
                                     std::shared_ptr<const CursorOverlay> cursor, double timeOffset)
    : m_scene(std::move(scene)), m_camera(std::move(camera)), m_cursor(std::move(cursor)), m_timeOffset(timeOffset)
{}

QTransform RecordingRenderer::cameraTransform(double clipTime) const
{
    const ZoomCamera::State state = m_camera.state(clipTime);
    const double s = state.scale;
    if (!(s > 1.0005))
        return {};
    const QRectF content = m_scene->layout.content;
    const QSizeF canvas = m_scene->layout.canvas;
    const QPointF p(content.left() + state.focus.x() * content.width(),
                    content.top() + state.focus.y() * content.height());
    auto offset = [s](double focus, double side) {
        const double o = std::min(focus - side / (2 * s), side - side / s);
        return o >= 0 ? o : 0.0;
    };
    return QTransform::fromTranslate(-offset(p.x(), canvas.width()), -offset(p.y(), canvas.height()))
           * QTransform::fromScale(s, s);
}

std::optional<RecordingRenderer::Exposure> RecordingRenderer::exposure(double movieTime) const
{
    const double t = movieTime + m_timeOffset;
    const QTransform inverse = cameraTransform(t).inverted();
    const QTransform a = inverse * cameraTransform(t - exposureHalf);
    const QTransform b = inverse * cameraTransform(t + exposureHalf);
    const QRectF canvas(QPointF(0, 0), m_scene->layout.canvas);
    const QPointF corners[] = {canvas.topLeft(), canvas.topRight(), canvas.bottomLeft(), canvas.bottomRight()};
    double travel = 0;
    for (const QPointF &k : corners)
        travel = std::max(travel, QLineF(a.map(k), b.map(k)).length());
    if (travel <= 1.5)
        return std::nullopt;
    double overflow = 0;
    for (const QTransform &m : {a.inverted(), b.inverted()})
        for (const QPointF &k : corners) {
            const QPointF p = m.map(k);
            overflow = std::max({overflow, canvas.left() - p.x(), p.x() - canvas.right(), canvas.top() - p.y(),
                                 p.y() - canvas.bottom()});
        }
    return Exposure{a.inverted(), b.inverted(), travel, std::min(marginLimit, int(std::ceil(overflow + 2)))};
}

QSize RecordingRenderer::workingSize(QSize source, double movieTime) const
{
    const double s = cameraTransform(movieTime + m_timeOffset).m11();
    const QSizeF wanted = m_scene->layout.content.size() * s;
    // Only a real shrink needs the proper filter; anything else is placed by the affine path, so
    // the source keeps its own size and the conversion its shape while the camera moves.
    if (source.width() > 0 && !(wanted.width() / source.width() < 0.9))
        return source;
    return {std::clamp(int(std::ceil(wanted.width())), 1, std::max(1, source.width())),
            std::clamp(int(std::ceil(wanted.height())), 1, std::max(1, source.height()))};
}

namespace {

// Pixels of `image` outside `inner` repeat the nearest pixel inside it.
void extendEdges(QImage &image, QRect inner)
{
    inner = inner.intersected(image.rect());
    if (inner.isEmpty() || inner == image.rect())
        return;
    const int w = image.width();
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(line, line + inner.left(), line[inner.left()]);
        std::fill(line + inner.right() + 1, line + w, line[inner.right()]);
    }
    const qsizetype bytes = qsizetype(w) * 4;
    for (int y = 0; y < inner.top(); ++y)
        std::memcpy(image.scanLine(y), image.constScanLine(inner.top()), size_t(bytes));
    for (int y = inner.bottom() + 1; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), image.constScanLine(inner.bottom()), size_t(bytes));
}

} // namespace

QImage RecordingRenderer::renderSharp(const QImage &source, double movieTime, const QRect &area) const
{
    const QTransform camera = cameraTransform(movieTime + m_timeOffset);
    QImage out = FramePool::image(area.size());
    if (out.isNull())
        return {};
    const RecordingScene &scene = *m_scene;
    const bool hasVideo = !source.isNull() && source.width() > 0 && source.height() > 0;
    const QRectF destination = camera.mapRect(scene.layout.content);

    // Shrinking by more than 10% needs a proper filter; bilinear sampling would alias text.
    QImage video = source;
    if (hasVideo && destination.width() / source.width() < 0.9)
        video = source.scaled(std::max(1, int(std::ceil(destination.width()))),
                              std::max(1, int(std::ceil(destination.height()))), Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    if (hasVideo && video.format() != QImage::Format_ARGB32_Premultiplied && video.format() != QImage::Format_RGB32)
        video = video.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    const QTransform world = camera * QTransform::fromTranslate(-area.left(), -area.top());
    // Within a pixel of the content's size the video goes in unscaled, which keeps the fast path.
    const QRectF content = scene.layout.content;
    double kx = hasVideo ? content.width() / video.width() : 1, ky = hasVideo ? content.height() / video.height() : 1;
    if (std::abs(content.width() - video.width()) < 1 && std::abs(content.height() - video.height()) < 1)
        kx = ky = 1;
    const QTransform placeVideo =
        QTransform::fromScale(kx, ky) * QTransform::fromTranslate(content.left(), content.top());

    // Inside the rounded content an opaque video covers every pixel whole: the backdrop is drawn
    // only around that, in whole pixels a pixel clear of where the outline's antialiasing may reach.
    QRegion hidden;
    if (scene.hasBackdrop() && hasVideo && !video.hasAlphaChannel()) {
        const double r = scene.cornerRadius;
        for (const QRectF &part : {content.adjusted(r, 0, -r, 0), content.adjusted(0, r, 0, -r)}) {
            const QRectF d = world.mapRect(part);
            const QRect whole(QPoint(int(std::ceil(d.left())) + 1, int(std::ceil(d.top())) + 1),
                              QPoint(int(std::floor(d.right())) - 2, int(std::floor(d.bottom())) - 2));
            if (whole.isValid())
                hidden += whole;
        }
    }

    // An opaque backdrop covers the whole canvas (the video, where it leaves it out), and the edges
    // are extended over everything beyond: no black shows.
    const bool backdropCovers = scene.hasBackdrop() && !scene.backdrop.hasAlphaChannel();
    // Where the video covers whole pixels and is enlarged, they are sampled here rather than by the
    // painter, with its arithmetic: the painter's fetch was most of a large frame's sharp draw.
    const int spanStart = int(std::ceil(world.mapRect(content).left() - 1e-9));
    RenderBands::run(area.height(), [&](int y0, int y1) {
        QImage band(out.scanLine(y0), out.width(), y1 - y0, out.bytesPerLine(), out.format());
        const QTransform bandWorld = world * QTransform::fromTranslate(0, -y0);
        const std::optional<ScaledFill> fill = hidden.isEmpty() ? std::nullopt : ScaledFill::of(placeVideo * bandWorld);
        const QRegion bandHidden = hidden.translated(0, -y0) & band.rect();
        QPainter p(&band);
        if (!backdropCovers)
            p.fillRect(band.rect(), Qt::black);
        if (!hidden.isEmpty())
            p.setClipRegion(QRegion(band.rect()) - bandHidden);
        p.setTransform(bandWorld);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (scene.hasBackdrop())
            p.drawImage(QPointF(0, 0), scene.backdrop);
        if (!fill)
            p.setClipping(false);
        if (!hasVideo)
            return;
        if (scene.hasBackdrop()) {
            p.setRenderHint(QPainter::Antialiasing);
            QBrush brush(video);
            brush.setTransform(placeVideo);
            // A path builds its drawing form on first use, unguarded: bands (and frames drawn side by
            // side) each fill a path of their own, never the scene's shared one.
            QPainterPath shape;
            shape.addPath(scene.contentShape);
            p.fillPath(shape, brush);
            p.end();
            if (fill)
                for (const QRect &r : bandHidden)
                    fill->fill(band, r, video, spanStart);
        } else {
            p.setTransform(placeVideo * world * QTransform::fromTranslate(0, -y0));
            p.drawImage(QPointF(0, 0), video);
        }
    });
    // One painter for the whole cursor, so its blur has no seams at the bands.
    if (hasVideo && m_cursor) {
        QPainter p(&out);
        p.setTransform(world);
        m_cursor->draw(p, movieTime + m_timeOffset, exposureHalf, camera.m11());
    }
    // Beyond the canvas (or, without a backdrop, beyond the video) the edge pixels go on.
    const QRectF covered = camera.mapRect(scene.hasBackdrop() ? QRectF(QPointF(0, 0), scene.layout.canvas) : content)
                               .translated(-area.topLeft());
    extendEdges(
        out, QRect(QPoint(int(std::ceil(covered.left() - 1e-6)), int(std::ceil(covered.top() - 1e-6))),
                   QPoint(int(std::floor(covered.right() + 1e-6)) - 1, int(std::floor(covered.bottom() + 1e-6)) - 1)));
    return out;
}

std::optional<MotionSmear::Input> RecordingRenderer::smearInput(const QImage &source, double movieTime) const
{
    const std::optional<Exposure> e = exposure(movieTime);
    if (!e)
        return std::nullopt;
    const QRect canvas(QPoint(0, 0), canvasSize());
    MotionSmear::Input in;
    in.margin = e->margin;
    in.sharp = renderSharp(source, movieTime, canvas.adjusted(-e->margin, -e->margin, e->margin, e->margin));
    const double k = e->travel / 95;
    if (k > 1.5)
        in.soft = ImageFx::gaussianBlur(in.sharp, std::min(24.0, 0.4 * k));
    in.open = e->open;
    in.close = e->close;
    in.coarseFrom = coarseTravel;
    return in;
}

QImage RecordingRenderer::renderFrame(const QImage &source, double movieTime) const
{
    const QRect canvas(QPoint(0, 0), canvasSize());
    const std::optional<MotionSmear::Input> in = smearInput(source, movieTime);
    if (!in)
        return renderSharp(source, movieTime, canvas);
    QImage smeared = MotionSmear::apply(*in, canvas.size());
    return smeared.isNull() ? in->sharp.copy(canvas.translated(in->margin, in->margin)) : smeared;
}
