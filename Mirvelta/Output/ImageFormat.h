#pragma once

#include <optional>
#include <QImage>
#include <QList>
#include <QMetaEnum>
#include <QObject>
#include <QSize>
#include <QString>

namespace ImageFormats {
Q_NAMESPACE

// The file format of saved images; stored under "imageFormat" by its enumerator's name.
enum class Format { png, jpeg, webp };
Q_ENUM_NS(Format)

} // namespace ImageFormats

using ImageFormat = ImageFormats::Format;

namespace ImageFormats {
inline constexpr const char *defaultsKey = "imageFormat";

// WebP cannot hold an image wider or taller than this.
inline constexpr int webpLargestSide = 16383;

// In the order of the settings picker and of the Save As type list.
inline QList<ImageFormat> allCases() { return {ImageFormat::png, ImageFormat::jpeg, ImageFormat::webp}; }

inline QString rawValue(ImageFormat f)
{
    return QString::fromLatin1(QMetaEnum::fromType<ImageFormat>().valueToKey(int(f)));
}

// Exactly the enumerators' names, case-sensitive; no scoped or numeric forms.
inline std::optional<ImageFormat> fromRawValue(const QString &raw)
{
    const QMetaEnum names = QMetaEnum::fromType<ImageFormat>();
    for (int i = 0; i < names.keyCount(); ++i) {
        if (raw == QLatin1String(names.key(i)))
            return ImageFormat(names.value(i));
    }
    return std::nullopt;
}

// Shown as it is, never translated.
inline QString title(ImageFormat f)
{
    switch (f) {
    case ImageFormat::png: return QStringLiteral("PNG");
    case ImageFormat::jpeg: return QStringLiteral("JPG");
    case ImageFormat::webp: return QStringLiteral("WebP");
    }
    return {};
}

inline QString fileExtension(ImageFormat f)
{
    switch (f) {
    case ImageFormat::png: return QStringLiteral("png");
    case ImageFormat::jpeg: return QStringLiteral("jpg");
    case ImageFormat::webp: return QStringLiteral("webp");
    }
    return {};
}

inline QString mimeType(ImageFormat f)
{
    switch (f) {
    case ImageFormat::png: return QStringLiteral("image/png");
    case ImageFormat::jpeg: return QStringLiteral("image/jpeg");
    case ImageFormat::webp: return QStringLiteral("image/webp");
    }
    return {};
}

// Any letter case; "jpg" and "jpeg" both name JPEG; anything else (also "" and "tif") none.
inline std::optional<ImageFormat> fromFileExtension(const QString &extension)
{
    const QString e = extension.toLower();
    if (e == u"png")
        return ImageFormat::png;
    if (e == u"jpg" || e == u"jpeg")
        return ImageFormat::jpeg;
    if (e == u"webp")
        return ImageFormat::webp;
    return std::nullopt;
}

// Whether the format can hold an image of this many pixels.
inline bool fits(ImageFormat f, QSize pixels)
{
    if (f != ImageFormat::webp)
        return true;
    return pixels.width() <= webpLargestSide && pixels.height() <= webpLargestSide;
}
inline bool fits(ImageFormat f, const QImage &image) { return fits(f, image.size()); }

} // namespace ImageFormats
