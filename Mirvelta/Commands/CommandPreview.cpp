// Reduced images for command replies: small enough for an agent to look at.
#include "Commands/CommandDispatch.h"

#include "Geometry/CaptureTarget.h"
#include "Output/ImageOutput.h"

#include <algorithm>
#include <cmath>
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace {

constexpr int jpegQuality = 85;

// Scales `source` to exactly the given size. The canvas has to be filled first, because a new
// QImage holds uninitialised memory and transparent parts of the source would let it show through.
QImage draw(const QImage &source, int width, int height, bool opaque)
{
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        throw CaptureFailure(CaptureFailure::encodingFailed);
    canvas.fill(opaque ? Qt::white : Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width, height), source);
    return canvas;
}

} // namespace

std::pair<QByteArray, QString> CommandDispatch::preview(const QImage &image, int64_t longSide)
{
    // A side of zero or less counts as 1, so the factor stays positive.
    const double wanted = double(std::max<int64_t>(longSide, 1));
    const double factor = wanted / std::max(image.width(), image.height());
    // Never enlarges: 4000×3000 with a long side of 1000 gives 0.25 and 1000×750, while a smaller
    // image keeps its size.
    const double scale = std::min(factor, 1.0);
    // A very thin image could round to zero, such as 5000×10 at 0.02, so each side keeps at least
    // one pixel.
    const int width = std::max(1, int(std::lround(image.width() * scale)));
    const int height = std::max(1, int(std::lround(image.height() * scale)));

    // An image that already fits is encoded directly, without a redraw.
    const QByteArray png = ImageOutput::encode(factor < 1 ? draw(image, width, height, false) : image, 1);
    if (png.size() <= previewPNGLimit)
        return {png, QStringLiteral("image/png")};

    // Redrawn even at the same size, so transparent parts turn white.
    const QImage opaque = draw(image, width, height, true);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(opaque))
        throw CaptureFailure(CaptureFailure::encodingFailed);
    return {jpeg, QStringLiteral("image/jpeg")};
}
