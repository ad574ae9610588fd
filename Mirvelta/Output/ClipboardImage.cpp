/*
 * Offers one capture as PNG and TIFF, announcing both from the start; the PNG is handed out as
 * held, and the TIFF is encoded from it when first requested.
 */
#include "Output/ClipboardImage.h"

#include "Geometry/CaptureTarget.h"
#include "Logging/Logging.h"
#include "Output/ImageOutput.h"

#include <utility>

namespace {
const QString png = QStringLiteral("image/png");
const QString tiff = QStringLiteral("image/tiff");
} // namespace

// The parameter `png` hides the constant of that name here.
ClipboardImage::ClipboardImage(QByteArray png, double scale) : m_png(std::move(png)), m_scale(scale) {}

QStringList ClipboardImage::formats() const { return {png, tiff}; }

bool ClipboardImage::hasFormat(const QString &mimeType) const { return mimeType == png || mimeType == tiff; }

QVariant ClipboardImage::retrieveData(const QString &mimeType, QMetaType type) const
{
    Q_UNUSED(type)
    if (mimeType == png)
        return m_png;
    if (mimeType != tiff)
        return {};
    // Empty means not made yet. A failed attempt leaves it empty, so the next request tries again.
    if (m_tiff.isEmpty()) {
        const QImage image = QImage::fromData(m_png, "PNG");
        if (image.isNull()) {
            qCWarning(lcOutput) << "the clipboard's PNG cannot be read back for a TIFF";
            return {};
        }
        try {
            m_tiff = ImageOutput::encode(image, m_scale, ImageOutput::ContentType::tiff);
        } catch (const CaptureFailure &failure) {
            qCWarning(lcOutput) << "cannot make the clipboard's TIFF:" << failure.what();
            return {};
        }
    }
    return m_tiff;
}
