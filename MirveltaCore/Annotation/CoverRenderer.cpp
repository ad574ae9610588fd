/*
 * Paints one cover mark over the drawing, choosing between a plain fill, coarse blocks and a blur.
 * The mark's rectangle is turned into whole base pixels, a small cover image is made from them or
 * fetched from the cache, and that image is stretched over the matching area in points. When a
 * blur cannot be made the cover falls back to blocks, and when those fail to plain black, so a
 * failure does not leave the content showing. A requested stop is the exception: a blur in the
 * making is then abandoned without painting.
 */
#include "Annotation/CoverRenderer.h"

#include "Annotation/AnnotationStyle.h"
#include "Annotation/CoverCache.h"
#include "Annotation/CoverGeometry.h"
#include "Annotation/DraftFrost.h"
#include "Effects/ImageFx.h"
#include "Logging/Logging.h"

#include <algorithm>
#include <QPainter>

namespace CoverRenderer {

namespace {

// A cover painted with the base drawn replaces the pixels under it, alpha included.
void useCopyMode(QPainter &painter, bool drawsBase)
{
    if (drawsBase)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
}

void fillBlack(QPainter &painter, const QRectF &destination, bool drawsBase)
{
    painter.save();
    useCopyMode(painter, drawsBase);
    painter.fillRect(destination, Qt::black);
    painter.restore();
}

// One pixel per block, or nothing when no image can be made.
QImage pixelated(const QImage &base, const QRect &pixels, const QRectF &destination, double block)
{
    return ImageFx::pixelate(ImageFx::view(base, pixels), CoverGeometry::mosaicBlocks(destination, block));
}

void paintBlocks(QPainter &painter, const QImage &blocks, const QRectF &destination, bool drawsBase)
{
    painter.save();
    useCopyMode(painter, drawsBase);
    // Smoothing would blend neighbouring blocks while enlarging them; without it each keeps a hard
    // edge and one colour.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(destination, blocks);
    painter.restore();
}

// Crops with a margin, shrinks, blurs, then cuts the cover's own area out. The margin lets colours
// from around the cover flow into its edges.
QImage frosted(const QImage &base, const CoverGeometry::FrostPlan &plan, const std::stop_token &stop)
{
    const QImage padded = ImageFx::view(base, plan.padded);
    if (padded.isNull())
        return {};
    const QImage reduced =
        plan.reduction < 1 ? padded.scaled(plan.reducedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : padded;
    const QImage blurred = ImageFx::gaussianBlur(reduced, plan.blurSigma, stop);
    // copy() gives the cover pixels of its own, so a cached cover does not keep the larger padded
    // blur in memory.
    return blurred.isNull() ? QImage() : blurred.copy(plan.output);
}

// An empty `source` means the whole of `cover`; a draft passes the part of the shared field that
// lies under the mark.
void paintFrost(QPainter &painter, const QImage &cover, const QRectF &destination, bool drawsBase,
                const QRectF &source = {})
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    useCopyMode(painter, drawsBase);
    // The blur has to be down before the mode changes, because the veil is blended with it. On an
    // opaque pixel a channel of 100 becomes 100 * 0.86 + 255 * 0.14, about 122; SourceAtop leaves
    // the alpha underneath as it was.
    painter.drawImage(destination, cover, source.isNull() ? QRectF(cover.rect()) : source);
    // A light veil over the blur.
    painter.setCompositionMode(drawsBase ? QPainter::CompositionMode_SourceAtop : QPainter::CompositionMode_SourceOver);
    painter.fillRect(destination, QColor::fromRgbF(1, 1, 1, 0.14f));
    painter.restore();
}

} // namespace

void drawCover(QPainter &painter, const QImage &base, QSizeF size, const Annotation &mark, const Pass &pass)
{
    const auto *mosaic = mark.as<Annotation::Mosaic>();
    if (!mosaic)
        return;
    const QRectF rect = MarkSpace(size).toQt(mosaic->rect);

    // A solid cover reads no base pixels, so it is filled over the exact rectangle, without
    // rounding to pixels or a cache lookup.
    if (mark.redact == RedactStyle::solid) {
        painter.save();
        useCopyMode(painter, pass.drawsBase);
        painter.fillRect(rect, mark.color);
        painter.restore();
        return;
    }

    const std::optional<QRect> pixels = CoverGeometry::pixelRect(rect, size, base.size());
    if (!pixels)
        return;
    // Painting covers the whole pixels that were read, which can reach slightly past the mark's
    // rectangle, so pixels cut by its edge are hidden too.
    const QRectF destination = CoverGeometry::destination(*pixels, size, base.size());
    // Covers of a mark still being drawn would soon fill the bounded cache and push out those of
    // settled marks.
    const bool cacheable = !pass.live && pass.committed;
    CoverCache &cache = CoverCache::shared();

    if (mark.redact == RedactStyle::pixelate) {
        const double block = AnnotationStyle::mosaicBlock(mark.size);
        const CoverKey key{CoverKey::Kind::mosaic, *pixels, block};
        std::optional<QImage> blocks = cacheable ? cache.image(key, base) : std::nullopt;
        if (!blocks) {
            blocks = pixelated(base, *pixels, destination, block);
            if (blocks->isNull())
                return fillBlack(painter, destination, pass.drawsBase);
            if (cacheable)
                cache.store(*blocks, key, base);
        }
        return paintBlocks(painter, *blocks, destination, pass.drawsBase);
    }

    const double radius = AnnotationStyle::frostRadius(mark.size);
    const double pixelsPerPoint = base.width() / size.width();
    const CoverGeometry::FrostPlan plan =
        CoverGeometry::frostPlan(*pixels, base.size(), radius, pixelsPerPoint, pass.committed);
    if (!pass.committed && plan.reduction < 1) {
        // The field is the whole base shrunk by d, so the mark's pixels are found by scaling their
        // rectangle: x = 200 lies at 40 when d is 0.2. Without a field the cover is blurred on its
        // own below.
        const double d = plan.reduction;
        const QImage field = DraftFrost::shared().field(base, d, plan.blurSigma);
        if (!field.isNull())
            return paintFrost(painter, field, destination, pass.drawsBase,
                              QRectF(pixels->x() * d, pixels->y() * d, pixels->width() * d, pixels->height() * d));
    }
    const CoverKey key{CoverKey::Kind::frost, *pixels, radius};
    std::optional<QImage> cover = cacheable ? cache.image(key, base) : std::nullopt;
    if (!cover) {
        cover = frosted(base, plan, pass.stop);
        // This test comes before the null test and the store, so an interrupted blur is neither
        // replaced by blocks nor cached.
        if (pass.stop.stop_requested())
            return;
        if (cover->isNull()) {
            qCWarning(lcOutput) << "frosted cover of" << *pixels << "could not be made; pixelated instead";
            // Blocks are at least 10 points wide here, however small the blur radius. They are not
            // cached, so the next redraw tries the blur again.
            const QImage blocks = pixelated(base, *pixels, destination, std::max(radius, 10.0));
            if (blocks.isNull())
                return fillBlack(painter, destination, pass.drawsBase);
            return paintBlocks(painter, blocks, destination, pass.drawsBase);
        }
        if (cacheable)
            cache.store(*cover, key, base);
    }
    paintFrost(painter, *cover, destination, pass.drawsBase);
}

} // namespace CoverRenderer
