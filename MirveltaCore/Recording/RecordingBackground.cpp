#include "Recording/RecordingBackground.h"

RecordingBackground RecordingBackground::fromStored(const QString &stored)
{
    const qsizetype colon = stored.indexOf(u':');
    if (colon <= 0 || colon == stored.size() - 1)
        return {};
    const QString prefix = stored.left(colon);
    const QString value = stored.mid(colon + 1);
    if (prefix == u"color")
        return {color, value};
    if (prefix == u"image")
        return {image, value};
    if (prefix == u"wallpaper")
        return {wallpaper, value};
    return {};
}

QString RecordingBackground::stored() const
{
    switch (m_kind) {
    case color: return QStringLiteral("color:") + m_payload;
    case image: return QStringLiteral("image:") + m_payload;
    case wallpaper: return QStringLiteral("wallpaper:") + m_payload;
    case none: return QStringLiteral("none");
    }
    return QStringLiteral("none");
}

bool RecordingBackground::isDark(const std::function<std::optional<QColor>(const QString &)> &presetColor) const
{
    if (m_kind != color)
        return false;
    const std::optional<QColor> c = presetColor(m_payload);
    return c && isDarkColor(*c);
}

bool RecordingBackground::isDarkColor(const QColor &color)
{
    if (!color.isValid())
        return false;
    // QColor keeps 16 bits a channel: half a step of slack so that 0.4 itself stays light.
    return color.toRgb().valueF() < 0.4 - 0.5 / 65535;
}
