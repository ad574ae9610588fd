#pragma once

#include "Recording/CanvasLayout.h"
#include "Recording/CursorLook.h"
#include "Recording/CursorPath.h"
#include "Recording/RecordedClip.h"

#include <memory>
#include <optional>
#include <QImage>
#include <QTransform>
#include <vector>

// The recorded cursor in the styled frames: its shape at each time, at the size it had on screen
// mapped like the recording, faded while typing hid it, shrunk briefly on each press, and smeared
// along its path when it moves fast. Built once per clip, look and layout; then only read.
class CursorOverlay {
public:
    static constexpr double fadeTime = 0.08;
    static constexpr double pulseDepth = 0.18;
    static constexpr double blurStep = 1.5;

    // Per shape, the image halved up to 5 times (while both sides stay at least 8 pixels).
    using Levels = std::vector<std::vector<QImage>>;
    static Levels buildLevels(const std::vector<CursorShape> &shapes);

    // Nothing when the look hides the cursor, no shape or no pointer sample was recorded, or the
    // recorded width is not positive. `path` and `levels` are reused when they still fit.
    static std::optional<CursorOverlay> make(const RecordedClip &clip, const CursorLook &look,
                                             const CanvasLayout &layout, const std::optional<CursorPath> &path = {},
                                             std::shared_ptr<const Levels> levels = {});

    static double smoothstep(double x);

    // 0…1; nothing is drawn at 0.001 or less.
    double opacity(double t) const;
    // The pointer on the canvas; nothing outside the recorded area.
    std::optional<QPointF> position(double t) const;
    // 0…0.18: how much a press around `t` shrinks the cursor.
    double pulse(double t) const;
    // Canvas units per shape pixel at `t` (the pulse included).
    double drawScale(double t) const;
    // The mip level for a cursor drawn at `o` canvas units per pixel under a zoom of `zoom`.
    static int level(double o, double zoom, int levels);

    // Draws the cursor for `t` with `painter`'s transform taking canvas to output pixels; `zoom` is
    // that transform's scale. Moving more than 1.5 units during ±`exposure`, 3 to 32 draws along
    // the way are averaged and blurred.
    void draw(QPainter &painter, double t, double exposure, double zoom) const;

private:
    bool drawOnce(QPainter &painter, double t, QPointF place, double zoom) const;

    std::vector<QPointF> m_path;
    std::shared_ptr<const Levels> m_levels;
    std::vector<QPointF> m_hotSpots;
    CursorRecording m_pointer;
    std::vector<double> m_fadeStarts;
    std::vector<double> m_clicks;
    double m_factor = 0;
    QRectF m_content;
};
