#pragma once

#include <optional>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// The file format of saved images; stored by raw value under "imageFormat".
enum class ImageFormat { png, jpeg, webp };

namespace ImageFormats {
inline constexpr const char *defaultsKey = "imageFormat";

// WebP cannot hold an image wider or taller than this.
inline constexpr int webpLargestSide = 16383;

// In the order of the settings picker and of the Save As type list.
inline QList<ImageFormat> allCases() { return {ImageFormat::png, ImageFormat::jpeg, ImageFormat::webp}; }

inline QString rawValue(ImageFormat f)
{
    switch (f) {
    case ImageFormat::png: return QStringLiteral("png");
    case ImageFormat::jpeg: return QStringLiteral("jpeg");
    case ImageFormat::webp: return QStringLiteral("webp");
    }
    return {};
}

// Exactly the three raw values, case-sensitive.
inline std::optional<ImageFormat> fromRawValue(const QString &raw)
{
    for (ImageFormat f : allCases()) {
        if (rawValue(f) == raw)
            return f;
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
