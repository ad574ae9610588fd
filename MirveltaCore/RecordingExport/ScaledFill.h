#pragma once

#include <optional>
#include <QImage>
#include <QRect>
#include <QTransform>

// An opaque image enlarged into rectangles of a frame, sampled with the raster painter's own
// arithmetic for a smooth-scaled texture brush (8-bit weights, truncated, the texture tiled), so
// pixels filled here meet the ones the painter draws beside them without a seam. The painter spends
// most of a large frame's sharp draw fetching those pixels; this takes a fraction of the time.
class ScaledFill {
public:
    // Nothing unless `textureToDevice` enlarges (or keeps) the width by a pure scale the painter's
    // fixed-point path would take: then the painter must draw it.
    static std::optional<ScaledFill> of(const QTransform &textureToDevice);

    // `texture` is opaque (RGB32 or ARGB32 premultiplied); `area` lies inside `into` (ARGB32
    // premultiplied or RGB32), whose pixel (0, 0) is the device's. The painter steps along a row from
    // where its span starts, so its last bits depend on that: `spanStart` (at most area's left) is
    // where the painter's span would start.
    void fill(QImage &into, const QRect &area, const QImage &texture, int spanStart) const;

private:
    ScaledFill() = default;
    template <bool Wide> void fillWith(QImage &into, const QRect &r, const QImage &texture, int spanStart) const;
    // The device -> texture map the painter samples with.
    double m_m11 = 1, m_m22 = 1, m_dx = 0, m_dy = 0;
    int m_fdx = 0;
};
