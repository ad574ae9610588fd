/*
 * Dresses a capture in up to two stages, each working on the picture the one before it left: first
 * a frame, imported or else drawn, then a larger canvas with backdrop, shadow and the picture on
 * top. A placement travels beside the picture, and both are replaced together only when a stage
 * yields an image, so the reported position belongs to the returned picture.
 */
#include "Beautify/Beautifier.h"

#include "Annotation/AnnotationRenderer.h"
#include "Beautify/BackgroundColor.h"
#include "Beautify/BackgroundImage.h"
#include "Beautify/DeviceFrame.h"
#include "Beautify/FrameImage.h"
#include "Effects/ImageFx.h"
#include "Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <QColorSpace>
#include <QPainter>
#include <QPainterPath>

namespace Beautifier {

QImage context(int width, int height, const QColorSpace &matching)
{
    return AnnotationRenderer::outputContext(width, height, matching);
}

void drawUpright(QPainter &painter, const QRectF &rect, const QImage &image)
{
    if (painter.transform().m22() >= 0) {
        painter.drawImage(rect, image);
        return;
    }
    painter.save();
    // Mirrors y about the middle of the rectangle, so it lands on itself: with top 10 and bottom
    // 30, y = 10 goes to 30 and 30 to 10. That cancels the flip already in the transform.
    painter.translate(0, rect.top() + rect.bottom());
    painter.scale(1, -1);
    painter.drawImage(rect, image);
    painter.restore();
}

void drawShadow(QPainter &painter, const QImage &source, const QRectF &deviceRect, double radius, double blur,
                const QColor &color, double drop)
{
    if (deviceRect.isEmpty())
        return;
    // A wide blur has no fine detail: make it at a size where its sigma is about 4 pixels.
    const double reduce = std::max(1.0, ImageFx::shadowSigma(blur) / 4);
    // Rounding up with a floor of 1 keeps a thin shape from losing a side. At a sigma of 20,
    // reduce is 5 and a 1000 pixel width is blurred at 200.
    const QSize small(std::max(1, int(std::ceil(deviceRect.width() / reduce))),
                      std::max(1, int(std::ceil(deviceRect.height() / reduce))));
    // The true ratios after rounding, which can differ between the axes: 1001 pixels reduced by 4
    // become 251, so kx is about 3.99. Using them makes the enlarged shadow fit the rectangle.
    const double kx = deviceRect.width() / small.width(), ky = deviceRect.height() / small.height();
    QImage shape(small, QImage::Format_ARGB32_Premultiplied);
    if (shape.isNull())
        return;
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF all(QPointF(0, 0), QSizeF(small));
        QPainterPath clip;
        clip.addRoundedRect(all, radius / kx, radius / ky);
        // An opaque picture casts the shadow of its outline; only a transparent one needs its pixels.
        if (source.hasAlphaChannel()) {
            p.setClipPath(clip);
            p.drawImage(all, source);
        } else {
            p.fillPath(clip, Qt::black);
        }
    }
    const ImageFx::Shadow s = ImageFx::dropShadow(shape, blur / std::max(kx, ky), color);
    if (s.image.isNull())
        return;
    painter.save();
    // deviceRect is already in device pixels, so the caller's transform must not apply to it;
    // restore brings that back.
    painter.resetTransform();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(deviceRect.left() - s.margin * kx, deviceRect.top() - s.margin * ky + drop,
                             s.image.width() * kx, s.image.height() * ky),
                      s.image);
    painter.restore();
}

namespace {

// The backdrop step: padding, backdrop, shadow and rounded corners. Null when no canvas can be made.
QImage onBackdrop(const BeautifyStyle &style, const QImage &image, double scale, std::optional<double> maxOutputWidth,
                  bool isLong, ShotPlacement &placement)
{
    const double W0 = image.width(), H0 = image.height();
    double W = W0, H = H0, s = scale;
    const double reference = isLong ? W : std::max(W, H);
    // At least 48 points, else a share of the reference side. With a share of 0.11 at scale 2, a
    // long 1000 by 8000 capture gets 110 pixels, where its longer side would give 880.
    double pad = std::round(std::max(48 * s, reference * style.paddingFraction()));
    // Shrinks picture, padding and scale by one factor. 2000 by 1000 with padding 220 is 2440
    // wide; a limit of 1100 gives a factor of about 0.451, so padding 99 and a picture of 902 by
    // 451, again 1100 in all. The lower bounds win over a very small limit.
    if (maxOutputWidth && W + 2 * pad > *maxOutputWidth) {
        const double f = std::max(*maxOutputWidth / (W + 2 * pad), 0.05);
        pad = std::max(std::round(pad * f), 8.0);
        W = std::max(std::round(W * f), 1.0);
        H = std::max(std::round(H * f), 1.0);
        s = std::max(s * f, 0.5);
    }
    const double canvasW = W + 2 * pad, canvasH = H + 2 * pad;
    if (!(canvasW < 65536 && canvasH < 65536))
        return {};
    QImage canvas = context(int(canvasW), int(canvasH), image.colorSpace());
    if (canvas.isNull())
        return {};
    QPainter p(&canvas);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF all(0, 0, canvasW, canvasH);
    bool dark = false;
    if (style.backgroundKind == BackgroundKind::image) {
        BackgroundImage::find(style.imageID).draw(p, all);
    } else {
        const QColor color = BackgroundColor::preset(style.colorID).color;
        p.fillRect(all, color);
        // Judged by the brightest channel: grey 90 of 255 is 0.35 and gets the stronger shadow, as
        // a faint black one would hardly show there.
        dark = color.toRgb().valueF() < 0.4;
    }
    const double r = style.frameOn ? 0 : std::min(12 * s, 0.06 * std::min(W, H));
    const QColor shadow = QColor::fromRgbF(0, 0, 0, dark ? 0.55f : 0.22f);
    const QRectF shot(pad, pad, W, H);
    // Must come before the clip below, which would cut away the shadow outside the picture.
    drawShadow(p, image, shot, r, 0.45 * pad, shadow, 0.12 * pad);
    if (r > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(shot, r, r);
        p.setClipPath(rounded);
    }
    p.drawImage(shot, image);
    p.end();
    placement = placement.placed(QSizeF(W0, H0), shot);
    placement.margin = pad;
    if (r > 0)
        placement.cornerRadius = r;
    return canvas;
}

} // namespace

QImage apply(const BeautifyStyle &style, const QImage &image, double scale, const MacBookModel &model,
             std::optional<double> maxOutputWidth, bool isLong,
             const std::function<void(const ShotPlacement &)> &landing)
{
    QImage current = image;
    ShotPlacement placement = ShotPlacement::whole(QSizeF(image.size()));
    if (!image.isNull() && style.frameOn) {
        ShotPlacement framedPlacement = placement;
        // Writes to a copy, so a failed render leaves the real placement alone; should an imported
        // frame report and then fail, the drawn device's report replaces it.
        const auto land = [&framedPlacement](const ShotPlacement &landed) { framedPlacement = landed; };
        QImage framed;
        // An imported frame that is gone or unusable leaves the drawn device in its place.
        if (style.frameImageID) {
            if (const auto imported = FrameImage::find(*style.frameImageID))
                framed = imported->render(current, maxOutputWidth, land);
            if (framed.isNull())
                qCWarning(lcOutput) << "the imported frame" << *style.frameImageID
                                    << "is not usable; drawing the device";
        }
        if (framed.isNull())
            framed = DeviceFrame::render(current, model, style.deviceColor, maxOutputWidth, land);
        if (!framed.isNull()) {
            current = framed;
            placement = framedPlacement;
        } else {
            qCWarning(lcOutput) << "the device frame could not be drawn around a capture of" << image.size();
        }
    }
    if (!image.isNull() && style.backgroundOn) {
        ShotPlacement dressed = placement;
        const QImage canvas = onBackdrop(style, current, scale, maxOutputWidth, isLong, dressed);
        if (!canvas.isNull()) {
            current = canvas;
            placement = dressed;
        } else {
            qCWarning(lcOutput) << "no backdrop canvas for a picture of" << current.size();
        }
    }
    // Runs even when the image is null or no stage was drawn; the placement is then the whole
    // capture.
    if (landing)
        landing(placement);
    return current;
}

} // namespace Beautifier
