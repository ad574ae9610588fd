/*
 * Puts a clip's pointer samples on an even time grid, blurs them in proportion to the smoothing,
 * then mixes the raw track back in around each button press. make() does all of this once and
 * stores the result, so point() only has to interpolate. The mix uses one weight per sample, from
 * 0 for raw to 1 for smoothed.
 */
#include "Recording/CursorPath.h"

#include "Recording/ZoomCamera.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double sigmaPerSmoothing = 0.11; // seconds at full smoothing
constexpr double holdMargin = 0.06; // raw from this long before a press to after its release
constexpr double easeBack = 0.15; // then back to the smoothed track over this long

double smoothstep(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// [press, its release]: the first release at or after the press, searched on from the previous
// press's, so one release can close several presses; none closes it at the press itself.
std::vector<std::pair<double, double>> holds(const RecordedClip &clip)
{
    std::vector<double> presses;
    for (const RecordedEvent &c : clip.clicks)
        presses.push_back(c.time);
    std::sort(presses.begin(), presses.end());
    std::vector<double> releases = clip.pointer.releases;
    std::sort(releases.begin(), releases.end());
    std::vector<std::pair<double, double>> out;
    size_t r = 0;
    for (double a : presses) {
        // r only moves forward, which works because presses and releases are both sorted.
        while (r < releases.size() && releases[r] < a)
            ++r;
        const double b = r < releases.size() ? releases[r] : a;
        out.emplace_back(a, std::max(a, b));
    }
    return out;
}

} // namespace

std::optional<CursorPath> CursorPath::make(const RecordedClip &clip, double smoothing)
{
    // Written as a negation so that a NaN duration is refused too.
    if (clip.cursor.empty() || !(clip.duration > 0))
        return std::nullopt;
    CursorPath path;
    path.m_smoothing = smoothing;
    std::vector<QPointF> raw = ZoomCamera::resampled(clip.cursor, clip.duration, sampleRate);
    const double sigma = sigmaPerSmoothing * smoothing;
    // Zero, negative or NaN smoothing keeps the raw track. A smoothing of 0.5 gives a sigma of
    // 0.055 s, which is 13.2 samples at 240 Hz.
    if (!(sigma > 0)) {
        path.m_points = std::move(raw);
        return path;
    }
    std::vector<QPointF> smooth = ZoomCamera::blurred(raw, sigma * sampleRate);
    const auto n = qsizetype(raw.size()) - 1;
    const std::vector<std::pair<double, double>> intervals = holds(clip);
    if (!intervals.empty()) {
        std::vector<double> weight(raw.size(), 1.0);
        for (const auto &[a, b] : intervals) {
            const double from = a - holdMargin;
            const double to = b + holdMargin;
            // A press at 0.1 s would start at index -27 and is cut to 0. A press far past the end
            // leaves first above last, so the loop does nothing.
            const auto first = std::max<qsizetype>(0, qsizetype(std::floor((from - easeBack) * sampleRate)));
            const auto last = std::min<qsizetype>(n, qsizetype(std::ceil((to + easeBack) * sampleRate)));
            for (qsizetype i = first; i <= last; ++i) {
                const double t = double(i) / sampleRate;
                const double d = std::max({from - t, t - to, 0.0}) / easeBack;
                // Taking the minimum lets overlapping holds combine in whatever order they come:
                // the rawest weight wins. At 0.075 s past `to`, d is 0.5 and so is the weight.
                weight[size_t(i)] = std::min(weight[size_t(i)], smoothstep(d));
            }
        }
        for (size_t i = 0; i < raw.size(); ++i) {
            if (weight[i] < 1)
                smooth[i] = raw[i] + weight[i] * (smooth[i] - raw[i]);
        }
    }
    path.m_points = std::move(smooth);
    return path;
}

QPointF CursorPath::point(double t) const
{
    if (m_points.empty())
        return {};
    const double x = std::max(0.0, t * sampleRate);
    const auto lastIndex = m_points.size() - 1;
    // Compared as doubles before the cast, because converting a double too large for size_t is
    // undefined.
    const size_t i = x >= double(lastIndex) ? lastIndex : size_t(x);
    const size_t j = std::min(i + 1, lastIndex);
    const double f = std::min(x - double(i), 1.0);
    return m_points[i] + f * (m_points[j] - m_points[i]);
}
