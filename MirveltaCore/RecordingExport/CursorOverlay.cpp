/*
 * Prepares a recorded pointer for replay on the canvas and paints it for a given time. `make`
 * gathers the path, the image chains, the sorted tracks, the fade starts and the click times; the
 * const methods only read them, so frames can be drawn in any order. `draw` first asks `opacity`
 * and `position` whether there is something to paint. It then calls `drawOnce`, directly for a
 * slow cursor or repeatedly into a layer for a fast one, and `drawScale` and `level` settle the
 * size and the image used.
 */
#include "RecordingExport/CursorOverlay.h"

#include "Effects/ImageFx.h"

#include <algorithm>
#include <cmath>
#include <QPainter>

double CursorOverlay::smoothstep(double x)
{
    // The clamp holds the curve flat at 0 and 1 outside the range, so callers can pass unbounded
    // ratios; 0.5 gives 0.5 and 0.25 gives about 0.156.
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

CursorOverlay::Levels CursorOverlay::buildLevels(const std::vector<CursorShape> &shapes)
{
    Levels levels;
    for (const CursorShape &shape : shapes) {
        std::vector<QImage> chain{shape.image.convertToFormat(QImage::Format_ARGB32_Premultiplied)};
        for (int k = 0; k < 5; ++k) {
            const QImage &last = chain.back();
            // The test is on the image about to be halved, so a 64-pixel square gives 64, 32, 16,
            // 8 and 4.
            if (last.width() < 8 || last.height() < 8)
                break;
            QImage half =
                last.scaled(last.width() / 2, last.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (half.isNull())
                break;
            chain.push_back(std::move(half));
        }
        levels.push_back(std::move(chain));
    }
    return levels;
}

std::optional<CursorOverlay> CursorOverlay::make(const RecordedClip &clip, const CursorLook &look,
                                                 const CanvasLayout &layout, const std::optional<CursorPath> &path,
                                                 std::shared_ptr<const Levels> levels)
{
    if (!look.shown || clip.pointer.shapes.empty() || !(clip.pixelSize.width() > 0))
        return std::nullopt;
    CursorOverlay o;
    std::optional<CursorPath> built;
    // The smoothing is part of the path, so one made with another setting is built anew.
    if (!path || path->smoothing() != look.smoothing)
        built = CursorPath::make(clip, look.smoothing);
    const std::optional<CursorPath> &chosen = built ? built : path;
    if (!chosen)
        return std::nullopt;
    o.m_path = chosen->points();
    // Only the number of shapes is compared, so levels passed in must come from this clip's
    // shapes.
    if (!levels || levels->size() != clip.pointer.shapes.size())
        levels = std::make_shared<const Levels>(buildLevels(clip.pointer.shapes));
    o.m_levels = std::move(levels);
    for (const CursorShape &s : clip.pointer.shapes)
        o.m_hotSpots.push_back(s.hotSpot);
    // The tracks are sorted in a copy, which leaves the clip as it was; the stable sort keeps the
    // recorded order of equal times.
    o.m_pointer = clip.pointer;
    auto byTime = [](const auto &a, const auto &b) { return a.time < b.time; };
    std::stable_sort(o.m_pointer.shape.begin(), o.m_pointer.shape.end(), byTime);
    std::stable_sort(o.m_pointer.hidden.begin(), o.m_pointer.hidden.end(), byTime);
    std::stable_sort(o.m_pointer.scale.begin(), o.m_pointer.scale.end(), byTime);
    const auto &hidden = o.m_pointer.hidden;
    // Each entry is the opacity at which that change begins its fade, so a change during a fade
    // continues without a jump. Hidden first, shown at 2.00 and hidden again at 2.04, the last
    // fade starts from 0.5.
    for (size_t k = 0; k < hidden.size(); ++k) {
        if (k == 0) {
            o.m_fadeStarts.push_back(hidden[0].value ? 0 : 1);
            continue;
        }
        const double from = o.m_fadeStarts[k - 1], target = hidden[k - 1].value ? 0 : 1;
        const double q = std::clamp((hidden[k].time - hidden[k - 1].time) / fadeTime, 0.0, 1.0);
        o.m_fadeStarts.push_back(from + (target - from) * smoothstep(q));
    }
    for (const RecordedEvent &c : clip.clicks)
        o.m_clicks.push_back(c.time);
    std::sort(o.m_clicks.begin(), o.m_clicks.end());
    // Recorded pixels to canvas units: a 1920-pixel recording in 960 units of content gives 0.5,
    // times the chosen size and divided by the shapes' oversampling.
    o.m_factor = look.size * (layout.content.width() / clip.pixelSize.width()) / CursorShape::oversample;
    o.m_content = layout.content;
    return o;
}

double CursorOverlay::opacity(double t) const
{
    const auto &hidden = m_pointer.hidden;
    if (hidden.empty())
        return 1;
    const qsizetype k = CursorTrack::lastAtOrBefore(hidden, t);
    // Before the first change its own value already applies, so the first change never fades.
    if (k < 0)
        return hidden.front().value ? 0 : 1;
    const double q = std::clamp((t - hidden[size_t(k)].time) / fadeTime, 0.0, 1.0);
    const double from = m_fadeStarts[size_t(k)];
    return from + ((hidden[size_t(k)].value ? 0 : 1) - from) * smoothstep(q);
}

std::optional<QPointF> CursorOverlay::position(double t) const
{
    if (m_path.empty())
        return std::nullopt;
    // Times before 0 hold the first sample, and times past the end hold the last one, since `i`
    // and `j` then meet there.
    const double x = std::max(0.0, t * CursorPath::sampleRate);
    const size_t last = m_path.size() - 1;
    const size_t i = std::min(last, size_t(x)), j = std::min(i + 1, last);
    const double f = std::min(x - double(i), 1.0);
    const QPointF p = m_path[i] + f * (m_path[j] - m_path[i]);
    // The small margin keeps a pointer that lies just over the edge from vanishing.
    if (p.x() < -0.002 || p.x() > 1.002 || p.y() < -0.002 || p.y() > 1.002)
        return std::nullopt;
    return QPointF(m_content.left() + p.x() * m_content.width(), m_content.top() + p.y() * m_content.height());
}

double CursorOverlay::pulse(double t) const
{
    double strongest = 0;
    // The binary search needs the click times sorted, as `make` leaves them.
    for (auto it = std::lower_bound(m_clicks.begin(), m_clicks.end(), t - 0.35);
         it != m_clicks.end() && *it <= t + 0.05; ++it) {
        const double c = *it;
        // The press builds up over 0.05 s and lets go over 0.3 s. For a click at 2.0, 1.975 gives
        // 0.5, 2.0 gives 1 and 2.15 gives 0.5 again. The strongest press counts, so quick clicks
        // do not add up.
        const double v = c > t ? smoothstep((t - c + 0.05) / 0.05) : 1 - smoothstep((t - c) / 0.3);
        strongest = std::max(strongest, v);
    }
    return pulseDepth * strongest;
}

double CursorOverlay::drawScale(double t) const
{
    return CursorTrack::valueAt(m_pointer.scale, t, 2.0) * m_factor * (1 - pulse(t));
}

int CursorOverlay::level(double o, double zoom, int levels)
{
    // Rounding down picks an image that still has enough pixels: at `o` = 0.2 and zoom 1, log2(5)
    // is 2.3, so level 2 is drawn at 0.8. The lower limit avoids a division by zero.
    const int l = int(std::floor(std::log2(std::max(1.0, 1 / std::max(0.0001, std::max(zoom, 1.0) * o)))));
    return std::clamp(l, 0, std::max(0, levels - 1));
}

bool CursorOverlay::drawOnce(QPainter &painter, double t, QPointF place, double zoom) const
{
    const double o = drawScale(t);
    if (o <= 0)
        return false;
    const int shape = std::clamp(CursorTrack::valueAt(m_pointer.shape, t, 0), 0, int(m_levels->size()) - 1);
    const std::vector<QImage> &chain = (*m_levels)[size_t(shape)];
    const int l = level(o, zoom, int(chain.size()));
    const double k = std::ldexp(1.0, l);
    const QPointF hot = m_hotSpots[size_t(shape)] / k;
    painter.save();
    // Applied from left to right: the hot spot moves to the origin, the image is scaled, with `k`
    // making up for the halvings, and it is then put in place and taken to output pixels.
    painter.setTransform(QTransform::fromTranslate(-hot.x(), -hot.y()) * QTransform::fromScale(o * k, o * k)
                         * QTransform::fromTranslate(place.x(), place.y()) * painter.transform());
    painter.drawImage(QPointF(0, 0), chain[size_t(l)]);
    painter.restore();
    return true;
}

void CursorOverlay::draw(QPainter &painter, double t, double exposure, double zoom) const
{
    const double alpha = opacity(t);
    if (alpha <= 0.001)
        return;
    const std::optional<QPointF> p = position(t);
    if (!p)
        return;
    // An end of the exposure that lies outside the recorded area falls back to the current place.
    const QPointF a = position(t - exposure).value_or(*p), b = position(t + exposure).value_or(*p);
    const double d = QLineF(a, b).length();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (alpha < 0.999)
        painter.setOpacity(painter.opacity() * alpha);
    if (!(d > blurStep && exposure > 0)) {
        drawOnce(painter, t, *p, zoom);
        painter.restore();
        return;
    }
    // The draws are averaged in a patch of output pixels around the path, then blurred along.
    const int n = std::clamp(int(std::ceil(d / blurStep)), 3, 32);
    const QTransform toOutput = painter.transform();
    const double reach = drawScale(t) * 1.2 * 512; // generous: a shape is at most 512 pixels
    // Clipping to the device keeps the buffers no larger than the output; without a device the
    // patch is empty and nothing is drawn.
    const QRect patch =
        toOutput.mapRect(QRectF(a, b).normalized().adjusted(-reach, -reach, reach, reach))
            .toAlignedRect()
            .intersected(painter.device() ? QRect(0, 0, painter.device()->width(), painter.device()->height())
                                          : QRect());
    if (patch.isEmpty()) {
        painter.restore();
        return;
    }
    std::vector<uint32_t> sum(size_t(patch.width()) * size_t(patch.height()) * 4, 0);
    QImage layer(patch.size(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < n; ++i) {
        const double ti = t - exposure + i * 2 * exposure / (n - 1);
        const std::optional<QPointF> at = position(ti);
        // A skipped draw still counts in `n`, so the smear grows fainter where the cursor leaves
        // the area.
        if (!at)
            continue;
        layer.fill(Qt::transparent);
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::SmoothPixmapTransform);
        lp.setTransform(toOutput * QTransform::fromTranslate(-patch.left(), -patch.top()));
        drawOnce(lp, ti, *at, zoom);
        lp.end();
        for (int y = 0; y < patch.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
            uint32_t *acc = &sum[size_t(y) * size_t(patch.width()) * 4];
            for (int x = 0; x < patch.width(); ++x, acc += 4) {
                // The pixels are premultiplied, so the channels can be summed as they are; 32
                // draws of 255 reach only 8160.
                acc[0] += qBlue(line[x]);
                acc[1] += qGreen(line[x]);
                acc[2] += qRed(line[x]);
                acc[3] += qAlpha(line[x]);
            }
        }
    }
    for (int y = 0; y < patch.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(layer.scanLine(y));
        const uint32_t *acc = &sum[size_t(y) * size_t(patch.width()) * 4];
        for (int x = 0; x < patch.width(); ++x, acc += 4)
            line[x] =
                qRgba(int((acc[2] + uint32_t(n) / 2) / uint32_t(n)), int((acc[1] + uint32_t(n) / 2) / uint32_t(n)),
                      int((acc[0] + uint32_t(n) / 2) / uint32_t(n)), int((acc[3] + uint32_t(n) / 2) / uint32_t(n)));
    }
    // Once `n` is capped at 32 the draws lie further apart: 60 units give steps of about 1.94, and
    // the blur closes the gaps. The radius is in canvas units, hence the factor `zoom`.
    const double step = d / (n - 1);
    if (step > blurStep)
        layer = ImageFx::gaussianBlur(layer, std::min(24.0, 0.4 * step) * zoom);
    // The patch is already in output pixels, so it is drawn untransformed; the opacity set above
    // still applies.
    painter.resetTransform();
    painter.drawImage(patch.topLeft(), layer);
    painter.restore();
}
