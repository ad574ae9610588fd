#pragma once

#include <QString>
#include <optional>

// The file format of saved images; stored by raw value under "imageFormat".
enum class ImageFormat { png, jpeg, webp };

namespace ImageFormats {
inline constexpr const char *defaultsKey = "imageFormat";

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
    if (raw == u"png")
        return ImageFormat::png;
    if (raw == u"jpeg")
        return ImageFormat::jpeg;
    if (raw == u"webp")
        return ImageFormat::webp;
    return std::nullopt;
}
} // namespace ImageFormats
