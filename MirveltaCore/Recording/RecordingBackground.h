#pragma once

#include <functional>
#include <optional>
#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The backdrop of a recording: a colour preset, a backdrop picture, a picture file, or none (the
// recording fills a canvas of its own aspect). The look stores it as text ("color:<id>",
// "image:<id>", "wallpaper:<path>", "none").
class RecordingBackground {
public:
    enum Kind { color, image, wallpaper, none };

    RecordingBackground() = default;
    RecordingBackground(Kind kind, QString payload) : m_kind(kind), m_payload(std::move(payload))
    {
        if (m_kind == none)
            m_payload.clear();
    }
    // Never fails: anything malformed is `none`.
    static RecordingBackground fromStored(const QString &stored);

    Kind kind() const { return m_kind; }
    // The preset identifier, picture identifier or file path; empty for `none`.
    const QString &payload() const { return m_payload; }
    QString stored() const;
    bool isNone() const { return m_kind == none; }
    // Only a colour preset can be dark: sRGB brightness below 0.4. `presetColor` looks the preset up
    // (the backdrop catalogue's); a colour it cannot give counts as not dark.
    bool isDark(const std::function<std::optional<QColor>(const QString &)> &presetColor) const;
    static bool isDarkColor(const QColor &color);
    // Fills `rect`: a preset colour, a backdrop picture, a picture file aspect-filled (the first
    // drawn gradient when it cannot be read), or black for none.
    void draw(QPainter &painter, const QRectF &rect) const;

    bool operator==(const RecordingBackground &) const = default;

private:
    Kind m_kind = none;
    QString m_payload;
};

inline size_t qHash(const RecordingBackground &b, size_t seed = 0) noexcept
{
    return qHash(b.payload(), seed) ^ size_t(b.kind());
}
