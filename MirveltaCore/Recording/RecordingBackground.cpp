/*
 * Reads and writes a background as "kind:payload" text, tells whether it is dark, and paints it
 * into a rectangle. The kind decides how the payload is used: a preset colour, an image to look
 * up, or a wallpaper to decode.
 */
#include "Recording/RecordingBackground.h"

#include "Beautify/BackgroundColor.h"
#include "Beautify/BackgroundImage.h"

#include <algorithm>
#include <QPainter>

RecordingBackground RecordingBackground::fromStored(const QString &stored)
{
    const qsizetype colon = stored.indexOf(u':');
    // Text with no colon, or with nothing before or after it, gives the default background; "none"
    // takes this path.
    if (colon <= 0 || colon == stored.size() - 1)
        return {};
    const QString prefix = stored.left(colon);
    // Split at the first colon only, so the payload may hold more: "image:a:b" gives "a:b".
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
    // Asked only for the colour kind; a preset without a colour counts as not dark.
    const std::optional<QColor> c = presetColor(m_payload);
    return c && isDarkColor(*c);
}

// The HSV value is the largest of red, green and blue, so pure blue has value 1 and is not dark.
bool RecordingBackground::isDarkColor(const QColor &color)
{
    if (!color.isValid())
        return false;
    // QColor keeps 16 bits a channel: half a step of slack so that 0.4 itself stays light.
    return color.toRgb().valueF() < 0.4 - 0.5 / 65535;
}

void RecordingBackground::draw(QPainter &painter, const QRectF &rect) const
{
    switch (m_kind) {
    case color: painter.fillRect(rect, BackgroundColor::preset(m_payload).color); return;
    case image: BackgroundImage::find(m_payload).draw(painter, rect); return;
    case wallpaper: {
        const QImage picture = BackgroundImage::decode(m_payload, rect.size());
        // Must come before the scaling below, which divides by the picture's width and height.
        if (picture.isNull()) {
            BackgroundImage::gradients().first().draw(painter, rect);
            return;
        }
        // The larger factor fills the rectangle and the clip cuts off the rest. A 1000 × 1000
        // picture in 1600 × 900 is drawn at 1600 × 1600, losing 350 at the top and bottom.
        const double k = std::max(rect.width() / picture.width(), rect.height() / picture.height());
        const QSizeF size(picture.width() * k, picture.height() * k);
        // Paired with restore() so that the clip and the render hint do not stay on the caller's
        // painter.
        painter.save();
        painter.setClipRect(rect);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size), picture);
        painter.restore();
        return;
    }
    case none: painter.fillRect(rect, Qt::black); return;
    }
}
