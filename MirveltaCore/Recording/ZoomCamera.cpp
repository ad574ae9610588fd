/*
 * Computes a zoom camera in two stages. Construction turns each span into a path of aim points,
 * one fixed point or the result of followPath(), and builds a start-ordered index with running
 * ramp ends. state() then uses that index to find the spans active at a time and blends them: the
 * strongest zoom wins, while the centre is a weighted mean. The pointer data passes through
 * resampled(), a clamp and blurred() before followPath() sees it. state() changes nothing, so
 * times may be asked for in any order.
 */
#include "Recording/ZoomCamera.h"

#include "Recording/ZoomPlanner.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr QPointF centre(0.5, 0.5);

// Halves away from zero, within 0…limit; not-finite values give 0.
qsizetype sampleIndex(double seconds, qsizetype limit)
{
    // The checks come before the conversion because casting a not-finite or oversized double to an
    // integer is undefined.
    const double v = std::round(seconds * ZoomCamera::sampleRate);
    if (!std::isfinite(v) || v < 0)
        return 0;
    return v > double(limit) ? limit : qsizetype(v);
}

} // namespace

ZoomCamera::ZoomCamera(std::vector<Span> spans, const std::vector<QPointF> &track,
                       const std::vector<RecordedEvent> &clicks)
    : m_spans(std::move(spans))
{
    std::vector<RecordedEvent> sorted = clicks;
    // followPath() walks the clicks with an index that only moves forward, so they must be in time
    // order; the stable sort keeps simultaneous clicks in their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RecordedEvent &a, const RecordedEvent &b) { return a.time < b.time; });
    m_paths.reserve(m_spans.size());
    // A fixed focus becomes a path of one point, which state() uses for the span's whole duration.
    // Paths stay in the order of m_spans, not of m_byStart.
    for (const Span &s : m_spans)
        m_paths.push_back(s.focus ? std::vector<QPointF>{*s.focus} : followPath(track, sorted, s));

    m_byStart.resize(m_spans.size());
    for (size_t i = 0; i < m_byStart.size(); ++i)
        m_byStart[i] = i;
    std::stable_sort(m_byStart.begin(), m_byStart.end(),
                     [this](size_t a, size_t b) { return m_spans[a].start < m_spans[b].start; });
    // The running maximum lets state() stop early without missing a long span behind a short one.
    // With spans 0–10 and 2–3, both entries are 10 plus the ramp, so at time 8 the walk passes the
    // second span and still finds the first.
    double reach = -INFINITY;
    for (size_t i : m_byStart) {
        reach = std::max(reach, m_spans[i].end + ZoomPlanner::rampOut);
        m_reachUntil.push_back(reach);
    }
}

ZoomCamera ZoomCamera::forClip(std::vector<Span> spans, const std::vector<RecordedEvent> &cursor,
                               const std::vector<RecordedEvent> &clicks, double duration)
{
    return ZoomCamera(std::move(spans), smoothedTrack(cursor.empty() ? clicks : cursor, duration), clicks);
}

ZoomCamera::State ZoomCamera::state(double t) const
{
    // Spans that start their ramp before t, in start order; walk back while one can still reach t.
    const auto first = std::partition_point(m_byStart.begin(), m_byStart.end(),
                                            [&](size_t i) { return m_spans[i].start - ZoomPlanner::rampIn < t; });
    double strongest = 0;
    double totalWeight = 0;
    QPointF weighted;
    for (auto k = qsizetype(first - m_byStart.begin()) - 1; k >= 0 && m_reachUntil[size_t(k)] > t; --k) {
        const size_t i = m_byStart[size_t(k)];
        const Span &span = m_spans[i];
        const double w = weight(span, t);
        if (!(w > 0))
            continue;
        // Zoom is blended as a logarithm so that it changes by equal ratios: scale 4 at weight 0.5
        // gives exp(0.5 · ln 4) = 2. A scale below 1 counts as 1.
        strongest = std::max(strongest, w * std::log(std::max(span.scale, 1.0)));
        const std::vector<QPointF> &path = m_paths[i];
        QPointF focus = centre;
        if (path.size() == 1) {
            focus = path[0];
        } else if (path.size() > 1) {
            // Path points count from the span's start, so the zoom-in ramp holds the first point,
            // while the zoom-out ramp keeps moving along the path.
            const double u =
                (std::max(span.start, std::min(t, span.end + ZoomPlanner::rampOut)) - span.start) * sampleRate;
            const auto last = qsizetype(path.size()) - 1;
            // Past the last point both indexes are `last`, so the path's end is held.
            const qsizetype k0 = std::clamp<qsizetype>(qsizetype(u), 0, last);
            const qsizetype k1 = std::min(k0 + 1, last);
            const double f = std::clamp(u - double(k0), 0.0, 1.0);
            focus = path[size_t(k0)] + f * (path[size_t(k1)] - path[size_t(k0)]);
        }
        weighted += w * focus;
        totalWeight += w;
    }
    // Below about 1.0005× the identity is returned, centre included. The weight test also keeps
    // the division from a zero divisor.
    if (strongest > 0.0005 && totalWeight > 0)
        return State{std::exp(strongest), weighted / totalWeight};
    return State{};
}

double ZoomCamera::weight(const Span &span, double t)
{
    const double rampStart = span.start - ZoomPlanner::rampIn;
    const double rampEnd = span.end + ZoomPlanner::rampOut;
    // Both outer edges are excluded, which matches the strict comparisons in state()'s search.
    if (t <= rampStart || t >= rampEnd)
        return 0;
    if (t < span.start)
        return ease((t - rampStart) / ZoomPlanner::rampIn);
    if (t <= span.end)
        return 1;
    return 1 - ease((t - span.end) / ZoomPlanner::rampOut);
}

double ZoomCamera::ease(double x)
{
    const double k = rampStiffness;
    x = std::clamp(x, 0.0, 1.0);
    // The step response of a critically damped spring, divided by its value at 1 so that the ramp
    // ends at exactly 1. It is front-loaded: with a stiffness of 7.5, ease(0.5) is about 0.89.
    return (1 - std::exp(-k * x) * (1 + k * x)) / (1 - std::exp(-k) * (1 + k));
}

std::vector<QPointF> ZoomCamera::blurred(const std::vector<QPointF> &points, double sigma)
{
    const auto c = qsizetype(points.size());
    if (c < 3 || !(sigma > 0))
        return points;
    // The kernel is cut at three sigmas, rounded down: the pointer track's sigma of 7.2 samples
    // gives a radius of 21 and 43 weights.
    const auto r = qsizetype(3 * sigma);
    std::vector<double> weights(size_t(2 * r + 1));
    double total = 0;
    for (qsizetype d = -r; d <= r; ++d) {
        weights[size_t(d + r)] = std::exp(-double(d * d) / (2 * sigma * sigma));
        total += weights[size_t(d + r)];
    }
    std::vector<QPointF> out(points.size());
    for (qsizetype j = 0; j < c; ++j) {
        double x = 0, y = 0;
        for (qsizetype d = -r; d <= r; ++d) {
            const QPointF &p = points[size_t(std::clamp<qsizetype>(j + d, 0, c - 1))];
            x += weights[size_t(d + r)] * p.x();
            y += weights[size_t(d + r)] * p.y();
        }
        // Dividing by the sum of the cut-off kernel keeps a constant list unchanged.
        out[size_t(j)] = QPointF(x / total, y / total);
    }
    return out;
}

std::vector<QPointF> ZoomCamera::resampled(const std::vector<RecordedEvent> &samples, double duration, int rate)
{
    std::vector<QPointF> out;
    if (samples.empty() || !(duration > 0) || !std::isfinite(duration))
        return out;
    // Rounding up makes the last point reach the duration: 1.01 s at 60 per second gives n = 61,
    // so 62 points, the last at about 1.017 s.
    const auto n = size_t(std::ceil(duration * rate));
    out.reserve(n + 1);
    const size_t m = samples.size();
    size_t j = 0;
    for (size_t i = 0; i <= n; ++i) {
        const double t = double(i) / rate;
        // `samples` must be in time order, as `j` never goes back. Of samples with equal times the
        // last one wins.
        while (j + 1 < m && t >= samples[j + 1].time)
            ++j;
        const RecordedEvent &a = samples[j];
        if (j + 1 < m && t > a.time) {
            const RecordedEvent &b = samples[j + 1];
            const double u = (t - a.time) / std::max(b.time - a.time, 0.0001);
            out.emplace_back(a.x + u * (b.x - a.x), a.y + u * (b.y - a.y));
        } else {
            // Before the first sample and after the last one, that sample's position is held.
            out.emplace_back(a.x, a.y);
        }
    }
    return out;
}

std::vector<QPointF> ZoomCamera::smoothedTrack(const std::vector<RecordedEvent> &samples, double duration)
{
    std::vector<QPointF> track = resampled(samples, duration, sampleRate);
    // Clamped before the blur, so a pointer far outside the area cannot drag its neighbours'
    // average along.
    for (QPointF &p : track)
        p = QPointF(std::clamp(p.x(), 0.0, 1.0), std::clamp(p.y(), 0.0, 1.0));
    return blurred(track, 0.12 * sampleRate);
}

std::vector<QPointF> ZoomCamera::followPath(const std::vector<QPointF> &track,
                                            const std::vector<RecordedEvent> &sortedClicks, const Span &span)
{
    if (track.empty())
        return {centre};
    const auto last = qsizetype(track.size()) - 1;
    const qsizetype i0 = sampleIndex(span.start, last);
    // At least `i0`, so even a span beyond the track yields one point and `aim[0]` exists.
    const qsizetype i1 = std::max(sampleIndex(span.end, last), i0);

    // Distances shrink with the zoom, as they are fractions of the visible part. At scale 2 the
    // snap is 0.05, the margin 0.15 and the centre stays within 0.25–0.75; at scale 1 it can only
    // be 0.5.
    const double z = std::max(span.scale, 1.0);
    const double snap = 0.1 / z;
    const double margin = 0.3 / z;
    const double half = 0.5 / z;
    const auto inView = [half](double a) { return std::max(std::min(a, 1 - half), half); };
    // Moves the aim just enough to bring the pointer back to the margin: at scale 2, aim 0.5 and
    // pointer 0.7 give 0.55.
    const auto follow = [margin](double a, double p) {
        if (p - a > margin)
            a = p - margin;
        if (a - p > margin)
            a = p + margin;
        return a;
    };

    std::vector<RecordedEvent> clicks;
    for (const RecordedEvent &c : sortedClicks) {
        if (c.time >= span.start - 0.5 / sampleRate && c.time <= span.end && c.x >= 0 && c.x <= 1 && c.y >= 0
            && c.y <= 1)
            clicks.push_back(c);
    }

    std::vector<QPointF> raw;
    raw.reserve(size_t(i1 - i0 + 1));
    QPointF a = track[size_t(i0)];
    size_t nextClick = 0;
    for (qsizetype i = i0; i <= i1; ++i) {
        // Half a sample ahead, so a click takes effect at the sample nearest to it; the filter
        // above allows the same half sample before the start.
        const double now = double(i) / sampleRate + 0.5 / sampleRate;
        for (; nextClick < clicks.size() && clicks[nextClick].time <= now; ++nextClick) {
            const RecordedEvent &c = clicks[nextClick];
            // Clicks come before the follow step. One close to the aim leaves it alone, so
            // repeated clicks in one place do not jolt the camera.
            if (std::abs(c.x - a.x()) > snap || std::abs(c.y - a.y()) > snap)
                a = QPointF(c.x, c.y);
        }
        const QPointF p = track[size_t(i)];
        a = QPointF(inView(follow(a.x(), p.x())), inView(follow(a.y(), p.y())));
        raw.push_back(a);
    }

    const std::vector<QPointF> aim = blurred(raw, aimSigma * sampleRate);
    const auto n = qsizetype(aim.size());
    // 0.08 s rounds to 5 samples. Aiming that far ahead makes up for part of the spring's lag.
    const auto lead = qsizetype(std::lround(followLead * sampleRate));
    const auto tail = qsizetype(std::lround(ZoomPlanner::rampOut * sampleRate));
    const double dt = 1.0 / sampleRate;
    const double omega = followStiffness;
    // Decay over one step for the closed-form spring solution, which stays stable at any
    // stiffness, unlike adding up small forces.
    const double e = std::exp(-omega * dt);
    std::vector<QPointF> path;
    path.reserve(size_t(n + tail));
    QPointF x = aim[0];
    QPointF v;
    // The extra `tail` points cover the zoom-out ramp; there the target stays at the last aim and
    // the spring settles.
    for (qsizetype j = 0; j < n + tail; ++j) {
        path.push_back(x);
        const QPointF g = aim[size_t(std::min(j + lead, n - 1))];
        // Taken from the old position and velocity, and used by both updates, so it must be
        // computed before either changes.
        const QPointF f = omega * (x - g) + v;
        x = (x - g + f * dt) * e + g;
        v = (v - f * omega * dt) * e;
    }
    return path;
}
