/*
 * Builds the fixed layers in paint order: the background over the whole canvas, then its blur,
 * then the content's shadow with a near-black plate under the video. Blurring comes before the
 * shadow, so the shadow keeps its own softness. The finished canvas becomes RGB32 only after a
 * scan finds no translucent pixel.
 */
#include "RecordingExport/RecordingScene.h"

#include "Beautify/BackgroundColor.h"
#include "Beautify/Beautifier.h"
#include "Effects/ImageFx.h"
#include "Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <QPainter>

RecordingScene::Key RecordingScene::Key::make(const CanvasLayout &layout, const RecordingLook &look)
{
    // A look setting that make() starts to use must be added here as well, or a holder comparing
    // keys keeps a stale scene.
    return {layout, look.background, look.cornerRadius, look.shadow, look.blur};
}

namespace {

// The backdrop blurred at a reduced size, so the sigma worked with stays near 12 pixels; never
// reduced by more than 5×.
void blurBackdrop(QImage &canvas, double blur)
{
    const double sigma = std::min(canvas.width(), canvas.height()) * blur * 0.04;
    // On a 1920 × 1080 canvas at blur 1, sigma is 43.2 and f about 0.28, so a 533 × 300 copy is
    // blurred with sigma 12. Above sigma 60 the floor of 0.2 holds and the working sigma grows
    // past 12.
    const double f = std::max(sigma >= 1 ? std::min(12 / sigma, 1.0) : 1.0, 0.2);
    QImage work = f < 1 ? canvas.scaled(std::max(1, int(std::round(canvas.width() * f))),
                                        std::max(1, int(std::round(canvas.height() * f))), Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation)
                        : canvas;
    const QImage blurred = ImageFx::gaussianBlur(work, sigma * f);
    if (blurred.isNull()) {
        qCWarning(lcRecording) << "backdrop blur failed; the backdrop stays sharp";
        return;
    }
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(canvas.rect()), blurred);
}

} // namespace

RecordingScene RecordingScene::make(const CanvasLayout &layout, const RecordingLook &look)
{
    RecordingScene scene{layout, {}, {}};
    const RecordingBackground choice = look.backgroundChoice();
    if (choice.isNone())
        return scene;

    const QRectF content = layout.content;
    const double r = std::min(content.width(), content.height()) * look.cornerRadius;
    scene.contentShape.addRoundedRect(content, r, r);
    scene.cornerRadius = r;

    const int w = int(layout.canvas.width()), h = int(layout.canvas.height());
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    // The outline is already set here, so a failed allocation still leaves a scene with rounded
    // content but no backdrop.
    if (canvas.isNull()) {
        qCWarning(lcRecording) << "no memory for a backdrop of" << w << "x" << h;
        return scene;
    }
    // A new QImage holds uninitialised pixels, and whatever the background leaves uncovered must
    // come out black.
    canvas.fill(Qt::black);
    {
        // The braces end this painter before blurBackdrop opens its own: an image takes one
        // painter at a time.
        QPainter p(&canvas);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        choice.draw(p, QRectF(canvas.rect()));
    }
    if (choice.kind() != RecordingBackground::color && look.blur > 0.001)
        blurBackdrop(canvas, look.blur);
    if (look.shadow) {
        const double b = std::min(w, h) * 0.035;
        const bool dark = choice.isDark([](const QString &id) { return BackgroundColor::preset(id).color; });
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        QImage opaque(1, 1, QImage::Format_RGB32);
        opaque.fill(Qt::black);
        Beautifier::drawShadow(p, opaque, content, r, b, QColor(0, 0, 0, int(std::round((dark ? 0.6 : 0.32) * 255))),
                               0.35 * b);
        p.fillPath(scene.contentShape, QColor::fromRgbF(0.1f, 0.1f, 0.1f));
    }
    // Known to be opaque, the backdrop is copied rather than blended into every frame.
    const bool opaque = [&] {
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
            if (!std::all_of(line, line + w, [](QRgb px) { return qAlpha(px) == 255; }))
                return false;
        }
        return true;
    }();
    // Only the format tag changes, not the pixels: at alpha 255, premultiplied and plain colours
    // are equal.
    if (opaque)
        canvas.reinterpretAsFormat(QImage::Format_RGB32);
    scene.backdrop = std::move(canvas);
    return scene;
}
