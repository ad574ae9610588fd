/*
 * Groups clicks into zoom intervals, applies the user's edits to them and turns the result into
 * camera spans. What `segments` returns goes into `arranged` together with the manual zooms, and
 * `active` then filters the arranged list. The functions share no state; the segment ids tie them
 * together, as both the edits and the removed set are keyed by them. `active` neither sorts nor
 * resolves overlaps, so it relies on getting an arranged list.
 */
#include "Recording/ZoomPlanner.h"

#include <algorithm>

namespace {

// How far past a segment's end a click may come and still extend it, besides the ramp-in lead.
constexpr double gapAllowance = 0.35;

// The limits are inclusive, and a NaN time or coordinate fails its comparison, so such a click is
// left out too.
bool inside(const RecordedEvent &c, double duration)
{
    return c.time >= 0 && c.time <= duration && c.x >= 0 && c.x <= 1 && c.y >= 0 && c.y <= 1;
}

} // namespace

namespace ZoomPlanner {

QList<ZoomSegment> segments(const std::vector<RecordedEvent> &clicks, double hold, double duration,
                            const QSet<int> &removedClicks)
{
    QList<ZoomSegment> out;
    // Written as a negation so that a NaN duration also gives an empty list.
    if (!(duration > 0))
        return out;
    for (int i = 0; i < int(clicks.size()); ++i) {
        const RecordedEvent &c = clicks[size_t(i)];
        if (!inside(c, duration))
            continue;
        const double t = c.time;
        const double h = std::min(t + hold, duration);
        if (!out.isEmpty()) {
            ZoomSegment &last = out.last();
            // A click whose removal differs from that of the group's first click gets its own
            // segment, so hiding one does not hide the other.
            const bool removalAgrees =
                removedClicks.isEmpty() || removedClicks.contains(last.id) == removedClicks.contains(i);
            // With a hold of 2, a click at 1 gives 1–3; one at 4 still extends it, to 6, because
            // 3.35 >= 3.3.
            if (removalAgrees && last.end + gapAllowance >= t - rampIn) {
                last.end = std::min(std::max(last.end, h), duration);
                last.clicks += 1;
                last.clickIndexes.append(i);
                continue;
            }
        }
        // A click near the clip's end starts earlier to make room for the minimum length: at 9.9
        // of 10 the segment is 9.7–10.
        const double start = std::min(std::max(duration - minimumLength, 0.0), t);
        const double end = std::min(std::max(h, start + minimumLength), duration);
        out.append(ZoomSegment{i, start, end, 1, {i}});
    }
    return out;
}

QList<ZoomSegment> arranged(const QList<ZoomSegment> &clicks, const QList<ZoomSegment> &manual, const Edits &edits,
                            std::optional<double> duration, const QSet<int> &removedIDs)
{
    const bool bounded = duration && *duration > 0;
    const double bound = bounded ? *duration : 0;
    QList<ZoomSegment> all = clicks + manual;
    for (ZoomSegment &s : all) {
        const ZoomEdit edit = edits.value(s.id);
        const double start = edit.start.value_or(s.start);
        const double end = edit.end.value_or(s.end);
        if (!bounded) {
            s.start = std::max(start, 0.0);
            s.end = std::max(end, s.start + minimumLength);
        } else {
            // In a clip shorter than the minimum length, `m` shrinks to the clip, which keeps the
            // upper limit of the clamp from going below 0.
            const double m = std::min(minimumLength, bound);
            s.start = std::clamp(start, 0.0, bound - m);
            s.end = std::max(s.start + m, std::min(end, bound));
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const ZoomSegment &a, const ZoomSegment &b) {
        return a.start < b.start || (a.start == b.start && a.id < b.id);
    });

    // These point into `all`, which must not grow or be reordered from here on.
    std::vector<ZoomSegment *> kept;
    for (ZoomSegment &s : all) {
        if (!edits.value(s.id).removed && !removedIDs.contains(s.id))
            kept.push_back(&s);
    }
    ZoomSegment *previous = nullptr;
    for (ZoomSegment *c : kept) {
        if (previous && previous->end > c->start) {
            // The earlier segment gives way first: 1–5 before 3–6 becomes 1–3. If that would leave
            // it too short, the later one moves: 1–5 before 1.1–2.1 gives 1–1.3 and 1.3–2.3.
            previous->end = std::max(previous->start + minimumLength, c->start);
            if (previous->end > c->start) {
                const double length = c->end - c->start;
                c->start = previous->end;
                c->end = previous->end + std::max(length, minimumLength);
            }
        }
        previous = c;
    }
    // Moving segments later can push them past the clip's end, so a pass from the back fits each
    // one in front of its successor.
    if (bounded) {
        double limit = bound;
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
            ZoomSegment &s = **it;
            if (s.end > limit) {
                const double m = std::min(limit, minimumLength);
                if (limit >= s.start + m) {
                    s.end = limit;
                } else {
                    s.end = std::max(limit, 0.0);
                    s.start = std::max(s.end - m, 0.0);
                }
            }
            limit = s.start;
        }
    }
    return all;
}

std::vector<ZoomCamera::Span> active(const QList<ZoomSegment> &arranged, const Edits &edits,
                                     const ZoomSettings &settings, const QSet<int> &removedIDs)
{
    std::vector<ZoomCamera::Span> spans;
    for (const ZoomSegment &s : arranged) {
        const ZoomEdit edit = edits.value(s.id);
        if (edit.removed || removedIDs.contains(s.id) || (!s.isManual() && !settings.enabled))
            continue;
        spans.push_back(ZoomCamera::Span{s.start, s.end, edit.scale.value_or(settings.scale), edit.focus});
    }
    return spans;
}

} // namespace ZoomPlanner

double ZoomSegment::shownStart() const { return start - ZoomPlanner::rampIn; }
double ZoomSegment::shownEnd() const { return end + ZoomPlanner::rampOut; }
