/*
 * Draws the ruler, video lane, zoom lane and playhead, and turns mouse input into model calls. A
 * press is resolved by hitTest() and kept in m_drag; change() applies the press and each further
 * move, and end() finishes the gesture, where a press without travel becomes a click. The model
 * notifies modelChanged(), which may run inside one of those calls and drop the drag, so drag
 * state has to be checked again after calling the model. Hit testing and painting take their
 * positions from the same TimelineGeometry functions, so what is drawn is what can be grabbed.
 */
#include "RecordingEditor/RecordingTimeline.h"

#include "RecordingEditor/TimelineAccessibility.h"

#include "Common/ShotStyle.h"
#include "Common/Symbols.h"
#include "Localization/Localization.h"
#include "RecordingEditor/TimelineClock.h"
#include "RecordingEditor/TimelineColors.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <ranges>

namespace G = TimelineGeometry;

namespace {

// Takes the place of a segment id in the cursor map for the two trim handles, which belong to no
// segment.
constexpr int trimKey = -1;

// These three are in widget coordinates and include trackLeft. The paint functions and the handle
// tests count from the track's left edge instead.
QRectF rulerRect(double w) { return {G::trackLeft, 0, w, G::rulerHeight}; }
QRectF videoRect(double w) { return {G::trackLeft, G::videoTop, w, G::videoHeight}; }
QRectF zoomRect(double w) { return {G::trackLeft, G::zoomTop, w, G::zoomHeight}; }

QPainterPath rounded(const QRectF &r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A rounded rectangle's outline of `width` lying inside `r`.
void strokeInside(QPainter &p, const QRectF &r, double radius, double width, const QPen &pen)
{
    QPen inner = pen;
    inner.setWidthF(width);
    p.setPen(inner);
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path moves in by half the width. A 3 wide line on
    // radius 7 is drawn 1.5 further in with radius 5.5; the lower bound of 0 covers small radii.
    const double h = width / 2;
    p.drawRoundedRect(r.adjusted(h, h, -h, -h), std::max(radius - h, 0.0), std::max(radius - h, 0.0));
}

void capsule(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Half the shorter side makes the ends fully round: a 3 x 16 grip gets radius 1.5.
    const double radius = std::min(r.width(), r.height()) / 2;
    p.drawRoundedRect(r, radius, radius);
}

} // namespace

// Removed is tested first, so a removed segment says so whatever its active state. An active one
// shows its scale with one decimal, such as 2.0×.
QString RecordingTimeline::blockText(const TimelineModel &model, const ZoomSegment &s)
{
    if (model.isRemoved(s))
        return L("已删除");
    if (model.isActive(s))
        return QString::number(model.scale(s), 'f', 1) + QChar(0x00D7);
    return L("已关闭");
}

RecordingTimeline::RecordingTimeline(TimelineModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    // Without tracking, move events come only while a button is held, and neither the ghost nor
    // the handle cursors would follow the pointer.
    setMouseTracking(true);
    TimelineAccessibility::install();
    setAccessibleName(L("时间线"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_model.observe(this, [this] { modelChanged(); });
}

RecordingTimeline::~RecordingTimeline() = default;

double RecordingTimeline::trackWidth() const { return G::trackWidth(width()); }

QSize RecordingTimeline::sizeHint() const { return {640, int(G::height)}; }

// The extra 1 keeps the track from shrinking to no width at all.
QSize RecordingTimeline::minimumSizeHint() const { return {int(G::trackLeft) + 1, int(G::height)}; }

// Segments are looked up afresh by id because the model's list can change between two events of
// one drag. The result is a copy, empty when the id is gone.
std::optional<ZoomSegment> RecordingTimeline::shown(int id) const
{
    for (const ZoomSegment &s : m_model.segments())
        if (s.id == id)
            return s;
    return std::nullopt;
}

// Runs on every change the model reports, including those change() and end() cause themselves, so
// it may clear m_drag while they are still on the stack.
void RecordingTimeline::modelChanged()
{
    // A block or handle whose segment went away takes its drag and its cursor with it.
    if (m_drag
        && (m_drag->hit.target == Target::block || m_drag->hit.target == Target::edgeLeading
            || m_drag->hit.target == Target::edgeTrailing)) {
        const auto segment = shown(m_drag->hit.segment);
        const bool isBlock = m_drag->hit.target == Target::block;
        // A removed segment loses its edges, which ends an edge drag, but its block is still shown
        // and can be clicked, so a block drag ends only when the segment is gone altogether.
        const bool gone = !segment || (!isBlock && m_model.isRemoved(*segment));
        if (gone) {
            // The base is dropped only if it belongs to this segment. Clearing dragMoved along
            // with it keeps the next press from starting out as a move.
            if (m_state.dragBase && m_state.dragBase->id == m_drag->hit.segment) {
                m_state.dragBase.reset();
                if (isBlock)
                    m_state.dragMoved = false;
            }
            m_drag.reset();
        }
    }
    // erase() returns the next entry, so the iterator advances only when nothing was erased. The
    // trim handles always exist and keep their cursors.
    for (auto it = m_cursors.begin(); it != m_cursors.end();) {
        const auto segment = it->first.first == trimKey ? std::nullopt : shown(it->first.first);
        if (it->first.first != trimKey && (!segment || m_model.isRemoved(*segment)))
            it = m_cursors.erase(it);
        else
            ++it;
    }
    // Builds the event only while an accessibility client is active; the value it reports is the
    // playhead time.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, TimelineClock::clock(m_model.currentTime()));
        QAccessible::updateAccessibility(&event);
    }
    update();
}

// The order decides who wins where areas overlap: trim handles, then zoom edges and blocks, then
// the bare lanes and the ruler. Of two trim handles pushed together the trailing one is found.
RecordingTimeline::Hit RecordingTimeline::hitTest(QPointF p) const
{
    const double w = trackWidth();
    const double d = durationValue();
    const QPointF track = p - QPointF(G::trackLeft, 0);
    const auto video = G::videoLane(m_model.trimStart(), m_model.trimEnd(), d, w);
    const QPointF inVideo = track - QPointF(0, G::videoTop);
    if (G::trimHitArea(video.trailingHandle).contains(inVideo))
        return {Target::trimTrailing};
    if (G::trimHitArea(video.leadingHandle).contains(inVideo))
        return {Target::trimLeading};

    const QPointF inZoom = track - QPointF(0, G::zoomTop);
    const QList<ZoomSegment> segments = m_model.segments();
    // The block drawn last, on top, is found first.
    for (qsizetype i = segments.size() - 1; i >= 0; --i) {
        const ZoomSegment *it = &segments[i];
        const auto b = G::block(*it, d, w);
        // A removed block offers no edges but can still be hit as a block.
        if (!m_model.isRemoved(*it)) {
            if (b.trailingHandle().contains(inZoom))
                return {Target::edgeTrailing, it->id};
            if (b.leadingHandle().contains(inZoom))
                return {Target::edgeLeading, it->id};
        }
        // Edges are tested before the body of the same block, and a higher block is tested
        // completely before a lower one, so a covered edge cannot be grabbed through it.
        if (b.rect.contains(inZoom))
            return {Target::block, it->id};
    }
    // Tested with p and not with track, since these rectangles already include the left offset.
    if (zoomRect(w).contains(p))
        return {Target::lane};
    if (videoRect(w).contains(p))
        return {Target::video};
    if (rulerRect(w).contains(p))
        return {Target::ruler};
    return {};
}

void RecordingTimeline::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (m_drag) {
        // A release that never came (a grab taken away): that drag is over without its ending.
        m_state.trimBase.reset();
        m_state.dragBase.reset();
        m_state.dragMoved = false;
        m_state.laneScrubbing = false;
        m_drag.reset();
    }
    const Hit hit = hitTest(event->position());
    if (hit.target == Target::none) {
        // Ignoring the event passes a press on the labels or in a gap on to the parent widget.
        event->ignore();
        return;
    }
    // The press point stays fixed for the whole drag. Applying it at once, with no travel yet,
    // makes a press on the ruler seek, one on a block select it and one on a handle record its
    // base.
    m_drag = Drag{hit, event->position()};
    change(event->position());
}

void RecordingTimeline::mouseMoveEvent(QMouseEvent *event)
{
    setHover(event->position());
    // The button state is checked too, so a drag whose release was missed does not go on following
    // a pointer with no button down. During a real drag the cursors stay as they are, even when
    // the pointer leaves the handle.
    if (m_drag && (event->buttons() & Qt::LeftButton))
        change(event->position());
    else
        updateCursors(hitTest(event->position()));
}

void RecordingTimeline::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_drag)
        return;
    end(event->position());
    // The drag is over, so the cursor has to match what lies under the pointer now.
    updateCursors(hitTest(event->position()));
}

void RecordingTimeline::leaveEvent(QEvent *event)
{
    // A point outside the zoom lane clears the hover time, and the empty hit below takes the
    // resize cursor off every handle.
    setHover(QPointF(-1, -1));
    updateCursors({});
    QWidget::leaveEvent(event);
}

// Edits are worked out from the value at the start of the drag plus the whole distance from the
// press, not from step to step. Rounding does not add up, and if the model limits a value, the
// handle meets the pointer again when it comes back.
void RecordingTimeline::change(QPointF p)
{
    const double w = trackWidth();
    const double d = durationValue();
    const double dx = p.x() - m_drag->press.x();
    const double pointerTime = G::time(p.x() - G::trackLeft, d, w);
    switch (m_drag->hit.target) {
    case Target::ruler:
    case Target::video: m_model.seek(pointerTime, false); break;
    case Target::trimLeading:
    case Target::trimTrailing: {
        const bool leading = m_drag->hit.target == Target::trimLeading;
        // First call of this drag: remember the edge as it was and stop playback. Later calls keep
        // that base.
        if (!m_state.trimBase) {
            m_state.trimBase = leading ? m_model.trimStart() : m_model.trimEnd();
            m_model.pause();
        }
        // Pixels to seconds: on a 600 wide track of 30 seconds, 60 pixels are 3 seconds, so an
        // edge that began at 5 goes to 8.
        const double edge = m_state.trimBase.value_or(0) + dx / w * d;
        leading ? m_model.setTrimStart(edge) : m_model.setTrimEnd(edge);
        break;
    }
    case Target::block: {
        // The base is taken once, before selecting, because selecting may call modelChanged().
        // That can clear both m_drag and the base.
        if (!m_state.dragBase) {
            const auto segment = shown(m_drag->hit.segment);
            if (!segment)
                return;
            m_state.dragBase = *segment;
            m_state.dragMoved = false;
            m_model.setSelectedSegment(segment->id);
        }
        if (!m_drag)
            return; // selecting changed the model and took the block away
        const auto segment = shown(m_drag->hit.segment);
        // A removed block can be selected and clicked but not moved.
        if (!segment || m_model.isRemoved(*segment) || !m_state.dragBase)
            break;
        // Stays set once the limit is passed, so dragging back to the start is still a move and
        // not a click. Smaller jitter leaves the segment where it is.
        if (std::abs(dx) > G::clickTravel)
            m_state.dragMoved = true;
        if (m_state.dragMoved)
            m_model.move(*m_state.dragBase, G::movedStart(*m_state.dragBase, dx, m_model.currentTime(), d, w));
        break;
    }
    case Target::edgeLeading:
    case Target::edgeTrailing: {
        if (!m_state.dragBase) {
            const auto segment = shown(m_drag->hit.segment);
            if (!segment)
                return;
            m_state.dragBase = *segment;
            m_model.setSelectedSegment(segment->id);
        }
        // Selecting may have ended the drag through modelChanged(), so both are checked before
        // they are read.
        if (!m_drag || !m_state.dragBase)
            return;
        // A copy, because the model call may reach modelChanged(), which can reset
        // m_state.dragBase while the values are in use.
        const ZoomSegment base = *m_state.dragBase;
        if (m_drag->hit.target == Target::edgeLeading)
            m_model.setStart(G::movedEdge(base.start, dx, m_model.currentTime(), d, w), base);
        else
            m_model.setEnd(G::movedEdge(base.end, dx, m_model.currentTime(), d, w), base);
        break;
    }
    case Target::lane:
        // A press on the empty lane does nothing yet, as it may turn out to be a click that adds a
        // zoom. Once past the limit it scrubs until the release, even close to the press point.
        if (m_state.laneScrubbing || std::abs(dx) > G::clickTravel) {
            m_state.laneScrubbing = true;
            m_model.seek(pointerTime, false);
        }
        break;
    case Target::none: break;
    }
    update();
}

void RecordingTimeline::end(QPointF p)
{
    const Drag drag = *m_drag;
    // The drag is cleared before the model is called, so a change notification from the calls
    // below finds no drag in progress.
    m_drag.reset();
    switch (drag.hit.target) {
    case Target::trimLeading:
    case Target::trimTrailing: m_state.trimBase.reset(); break;
    case Target::block: {
        // Read before the state is reset, as it still has to tell a click from a move.
        const bool moved = m_state.dragMoved;
        m_state.dragBase.reset();
        m_state.dragMoved = false;
        // A click on a block takes the playhead to the segment's start. The segment is looked up
        // again because it may be gone by now.
        if (!moved)
            if (const auto segment = shown(drag.hit.segment))
                m_model.seek(segment->start, false);
        break;
    }
    case Target::edgeLeading:
    case Target::edgeTrailing: m_state.dragBase.reset(); break;
    case Target::lane: {
        const bool scrubbed = m_state.laneScrubbing;
        m_state.laneScrubbing = false;
        // A click on the empty lane adds a zoom at the release point. The model may return
        // nothing, and the playhead then stays put.
        if (!scrubbed)
            if (const auto added = m_model.addZoom(G::time(p.x() - G::trackLeft, durationValue(), trackWidth())))
                m_model.seek(added->start, false);
        break;
    }
    default: break;
    }
    update();
}

void RecordingTimeline::setHover(QPointF p)
{
    const double w = trackWidth();
    std::optional<double> time;
    if (zoomRect(w).contains(p))
        time = G::time(p.x() - G::trackLeft, durationValue(), w);
    // Covers moves outside the lane, where the time stays empty, and vertical moves inside it, so
    // neither causes a repaint.
    if (time == m_state.hover.time)
        return;
    // Only the ghost follows the hover: redraw where it was and where it goes.
    const QRectF before = ghostArea();
    m_state.hover.time = time;
    // The margin of 2 takes in antialiased edges. When the ghost appears or vanishes, one of the
    // two areas is empty and adds nothing to the union.
    update(before.united(ghostArea()).toAlignedRect().adjusted(-2, -2, 2, 2));
}

// The place of the ghost in widget coordinates, whether or not visibleGhost() would show it. That
// is enough for a repaint area, which may be too large but not too small.
QRectF RecordingTimeline::ghostArea() const
{
    if (!m_state.hover.time)
        return {};
    const double hold = m_model.look().zoom.holdSeconds;
    return G::ghost(*m_state.hover.time, ZoomPlanner::rampIn + hold, durationValue(), trackWidth())
        .rect.translated(G::trackLeft, G::zoomTop);
}

// Cursors are keyed by segment id and side, 0 for leading and 1 for trailing, and made the first
// time a handle is hovered.
void RecordingTimeline::updateCursors(const Hit &hit)
{
    std::optional<HandleKey> over;
    switch (hit.target) {
    case Target::trimLeading: over = HandleKey{trimKey, 0}; break;
    case Target::trimTrailing: over = HandleKey{trimKey, 1}; break;
    case Target::edgeLeading: over = HandleKey{hit.segment, 0}; break;
    case Target::edgeTrailing: over = HandleKey{hit.segment, 1}; break;
    default: break;
    }
    if (over && !m_cursors.count(*over))
        m_cursors.emplace(*over, std::make_unique<ResizeCursor>());
    // Every cursor is told, not just the one under the pointer, so that the handle just left gives
    // up its shape.
    for (auto &[key, cursor] : m_cursors)
        cursor->hover(over && key == *over);
}

QString RecordingTimeline::toolTipAt(QPointF p) const
{
    const Hit hit = hitTest(p);
    switch (hit.target) {
    case Target::trimLeading: return L("拖动修剪视频开头");
    case Target::trimTrailing: return L("拖动修剪视频结尾");
    case Target::edgeLeading: return L("拖动调整放大开始的时间");
    case Target::edgeTrailing: return L("拖动调整开始缩回的时间");
    case Target::block: {
        const auto s = shown(hit.segment);
        if (!s)
            return {};
        return s->isManual() ? L("手动添加的缩放：拖动移动，拖动两端调整时长")
                             : L("点击产生的缩放：拖动移动，拖动两端调整时长");
    }
    default: return {};
    }
}

bool RecordingTimeline::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // Hit testing runs afresh for each request, so the text fits whatever is under the
        // pointer. An empty text also hides a tip still open from another spot.
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

// Labels are painted in widget coordinates. After that x = 0 is the start of the track, and each
// lane gets its own top as y = 0; save and restore keep one lane's shift and clip from the next.
// The playhead comes last so that it crosses everything.
void RecordingTimeline::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = trackWidth();
    paintLabels(p);
    p.translate(G::trackLeft, 0);
    paintRuler(p, w);
    p.save();
    p.translate(0, G::videoTop);
    paintVideoLane(p, w);
    p.restore();
    p.save();
    p.translate(0, G::zoomTop);
    paintZoomLane(p, w);
    p.restore();
    paintPlayhead(p, w);
}

void RecordingTimeline::paintLabels(QPainter &p) const
{
    struct Row {
        double top, height;
        const char *symbol;
        QString caption;
        QColor color;
    };
    const Row rows[] = {{G::videoTop, G::videoHeight, "film", L("视频"), TimelineColors::video()},
                        {G::zoomTop, G::zoomHeight, "zoom-in", L("缩放"), TimelineColors::zoom()}};
    const QFont captionFont = ShotStyle::font(9.5, QFont::DemiBold);
    const QFontMetricsF fm(captionFont);
    for (const Row &row : rows) {
        const QRectF r(0, row.top, G::labelWidth, row.height);
        QColor tint = row.color;
        tint.setAlphaF(0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(r, G::laneRadius, G::laneRadius);
        const double symbol = 12;
        // Symbol, a gap of 2 and the caption are centred as one group: with a text height of 12
        // the total is 26, so the symbol starts 13 above the middle.
        const double total = symbol + 2 + fm.height();
        const double top = r.center().y() - total / 2;
        p.drawImage(QRectF(r.center().x() - symbol / 2, top, symbol, symbol),
                    Symbols::image(QString::fromLatin1(row.symbol), int(symbol), row.color, devicePixelRatioF()));
        p.setFont(captionFont);
        p.setPen(row.color);
        p.drawText(QRectF(r.left(), top + symbol + 2, r.width(), fm.height()), Qt::AlignCenter, row.caption);
    }
}

void RecordingTimeline::paintRuler(QPainter &p, double w) const
{
    const double d = durationValue();
    const double h = G::rulerHeight;
    p.setPen(Qt::NoPen);
    p.setBrush(TimelineColors::secondary(this, 0.7));
    const auto ticks = G::majorTicks(d, w);
    // The half pixel to the left centres the 1 wide tick on its time. Major ticks are 6 high and
    // half ticks 3, both standing on the ruler's lower edge.
    for (const auto &t : ticks)
        p.drawRect(QRectF(t.x - 0.5, h - 6, 1, 6));
    p.setBrush(TimelineColors::secondary(this, 0.4));
    for (double x2 : G::halfTicks(d, w))
        p.drawRect(QRectF(x2 - 0.5, h - 3, 1, 3));
    const QFont font = ShotStyle::font(9.5, QFont::Medium, true);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(TimelineColors::secondary(this));
    // Ticks are all drawn, but only those the geometry marks as labelled get a time.
    for (const auto &t : ticks)
        if (t.labelled)
            p.drawText(QRectF(t.x + 3, h / 2 - 2 - fm.height() / 2, 60, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       TimelineClock::clock(t.time));
}

void RecordingTimeline::paintVideoLane(QPainter &p, double w) const
{
    const double d = durationValue();
    const auto v = G::videoLane(m_model.trimStart(), m_model.trimEnd(), d, w);
    const QRectF lane(0, 0, w, G::videoHeight);
    p.save();
    p.setClipPath(rounded(lane, G::laneRadius));
    const QColor video = TimelineColors::video();
    const QList<QImage> strip = m_model.filmstrip();
    if (strip.isEmpty()) {
        p.fillRect(lane, QColor::fromRgbF(video.redF(), video.greenF(), video.blueF(), 0.25f));
    } else {
        // The pictures share the whole track evenly, whatever the trim; the trimmed parts are
        // darkened afterwards.
        const double cell = w / double(strip.size());
        for (int i = 0; i < strip.size(); ++i) {
            const QRectF target(i * cell, 0, cell, G::videoHeight);
            const QImage &img = strip[i];
            if (img.isNull())
                continue;
            // Fill the cell, keeping the picture's ratio, and crop what spills over.
            const double s = std::max(target.width() / img.width(), target.height() / img.height());
            // The part of the picture to show, in its own pixels. A 160 x 90 picture in a 40 x 40
            // cell has a scale of 0.444, so a 90 x 90 piece is taken, starting 35 from the left.
            const QSizeF size(target.width() / s, target.height() / s);
            const QRectF source(QPointF((img.width() - size.width()) / 2, (img.height() - size.height()) / 2), size);
            p.drawImage(target, img, source);
        }
    }
    p.fillRect(lane, QColor::fromRgbF(video.redF(), video.greenF(), video.blueF(), 0.16f));
    const QColor shade = QColor::fromRgbF(0, 0, 0, 0.55f);
    // The lower bounds of 0 keep the shades from getting a negative width when a trim edge lies
    // outside the track.
    p.fillRect(QRectF(0, 0, std::max(v.sx, 0.0), G::videoHeight), shade);
    p.fillRect(QRectF(v.ex, 0, std::max(w - v.ex, 0.0), G::videoHeight), shade);
    strokeInside(p, v.border, G::laneRadius, 3, QPen(video));

    if (v.showsBadge) {
        const QFont font = ShotStyle::font(10.5, QFont::DemiBold, true);
        const QString text = L("视频  ") + TimelineClock::clock(m_model.trimmedDuration());
        const QFontMetricsF fm(font);
        const QRectF badge(v.sx + 18, 6, fm.horizontalAdvance(text) + 14, fm.height() + 4);
        capsule(p, badge, video);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, text);
    }

    for (bool leading : {true, false}) {
        const QRectF r = leading ? v.leadingHandle : v.trailingHandle;
        // Outer corners round, inner corners square.
        QPainterPath shape = rounded(r, G::laneRadius);
        // A plain rectangle over the inner half squares off the two corners that face the kept
        // part.
        const QRectF inner = leading ? QRectF(r.center().x(), r.top(), r.width() / 2, r.height())
                                     : QRectF(r.left(), r.top(), r.width() / 2, r.height());
        shape.addRect(inner);
        // With the default odd-even rule the overlap of the two shapes would be a hole.
        // simplified() then merges them into one outline without inner edges.
        shape.setFillRule(Qt::WindingFill);
        p.setPen(Qt::NoPen);
        p.setBrush(video);
        p.drawPath(shape.simplified());
        capsule(p, QRectF(r.center().x() - 1.5, r.center().y() - 8, 3, 16), QColor::fromRgbF(1, 1, 1, 0.95f));
    }
    p.restore();
}

void RecordingTimeline::paintZoomLane(QPainter &p, double w) const
{
    const double d = durationValue();
    const QRectF lane(0, 0, w, G::zoomHeight);
    const QColor zoom = TimelineColors::zoom();
    auto withAlpha = [](QColor c, double a) {
        c.setAlphaF(float(a));
        return c;
    };
    p.save();
    p.setClipPath(rounded(lane, G::laneRadius));
    p.fillRect(lane, withAlpha(zoom, 0.08));
    const double sx = G::x(m_model.trimStart(), d, w);
    const double ex = G::x(m_model.trimEnd(), d, w);
    p.fillRect(QRectF(0, 0, std::max(sx, 0.0), G::zoomHeight), TimelineColors::primary(this, 0.06));
    p.fillRect(QRectF(ex, 0, std::max(w - ex, 0.0), G::zoomHeight), TimelineColors::primary(this, 0.06));

    paintGhost(p);

    const QList<ZoomSegment> segments = m_model.segments();
    // Ramps get a pass of their own before the blocks, so the ramp of one segment cannot cover the
    // block of its neighbour.
    for (const ZoomSegment &s : segments) {
        const bool active = m_model.isActive(s);
        const QColor c = active ? zoom : TimelineColors::gray();
        const double strength = active ? 0.55 : 0.25;
        // The fade in runs from x0 to x1 and the fade out from x2 to x3; the block itself is
        // painted later by paintBlock().
        const double x0 = G::x(s.shownStart(), d, w), x1 = G::x(s.start, d, w);
        const double x2 = G::x(s.end, d, w), x3 = G::x(s.shownEnd(), d, w);
        QLinearGradient in(x0, 0, x1, 0);
        in.setColorAt(0, withAlpha(c, 0));
        in.setColorAt(1, withAlpha(c, strength));
        p.fillRect(QRectF(x0, 9, std::max(x1 - x0, 0.0), 18), in);
        QLinearGradient out(x2, 0, x3, 0);
        out.setColorAt(0, withAlpha(c, strength));
        out.setColorAt(1, withAlpha(c, 0));
        p.fillRect(QRectF(x2, 9, std::max(x3 - x2, 0.0), 18), out);
    }
    for (const ZoomSegment &s : segments)
        paintBlock(p, s, w);

    p.setPen(Qt::NoPen);
    p.setBrush(TimelineColors::primary(this, 0.45));
    // Marks the recorded clicks, also those without a zoom. Clicks with a position outside 0 to 1
    // are left out; both limits still count as inside.
    for (const RecordedEvent &click : m_model.clip().clicks)
        if (click.x >= 0 && click.x <= 1 && click.y >= 0 && click.y <= 1)
            p.drawEllipse(QRectF(G::x(click.time, d, w) - 2, 29, 4, 4));
    p.restore();
    // Drawn after restore(), so the lane's clip path does not cut into the outline.
    strokeInside(p, lane, G::laneRadius, 1, QPen(withAlpha(zoom, 0.22)));
}

void RecordingTimeline::paintBlock(QPainter &p, const ZoomSegment &s, double w) const
{
    const auto b = G::block(s, durationValue(), w);
    const bool active = m_model.isActive(s);
    const bool removed = m_model.isRemoved(s);
    const bool selected = m_model.selectedSegment() == s.id;
    QColor c = active ? TimelineColors::zoom() : TimelineColors::gray();
    QColor body = c;
    // Selection changes the fill of active blocks only, 1.0 against 0.85. An inactive block stays
    // at 0.3 and shows its selection by the stronger outline and grips.
    body.setAlphaF(active ? (selected ? 1.0f : 0.85f) : 0.3f);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(b.rect, 7, 7);
    if (selected)
        strokeInside(p, b.rect, 7, 2, QPen(TimelineColors::primary(this, 0.85)));
    else
        strokeInside(p, b.rect, 7, 1, QPen(c));

    if (b.showsLabel) {
        const QFont font = ShotStyle::font(11, QFont::DemiBold, true);
        const QFontMetricsF fm(font);
        const QString text = blockText(m_model, s);
        const double symbol = s.isManual() ? 9 : 0;
        const double gap = s.isManual() ? 3 : 0;
        // Only manual segments have the symbol, so its 9 and the gap of 3 are 0 for others. With a
        // text 24 wide the group is 36 and starts 18 left of the middle.
        const double total = symbol + gap + fm.horizontalAdvance(text);
        const double left = b.rect.center().x() - total / 2;
        const QColor ink = active ? QColor(Qt::white) : TimelineColors::secondary(this);
        auto draw = [&](QPointF offset, QColor color) {
            if (symbol > 0)
                p.drawImage(QRectF(QPointF(left, b.rect.center().y() - symbol / 2) + offset, QSizeF(symbol, symbol)),
                            Symbols::image(QStringLiteral("pointer"), int(symbol), color, devicePixelRatioF()));
            p.setFont(font);
            p.setPen(color);
            p.drawText(
                QRectF(left + symbol + gap, b.rect.top(), total - symbol - gap + 1, b.rect.height()).translated(offset),
                Qt::AlignLeft | Qt::AlignVCenter, text);
        };
        // White text on the coloured block gets a faint dark copy half a unit lower, which has to
        // be drawn first to lie underneath.
        if (active)
            draw(QPointF(0, 0.5), QColor::fromRgbF(0, 0, 0, 0.25f));
        draw(QPointF(), ink);
    }
    // No grips on a removed block, in line with hitTest(), which offers no edges there.
    if (!removed) {
        const QColor grip = QColor::fromRgbF(1, 1, 1, selected ? 0.95f : 0.6f);
        for (const QRectF &h : {b.leadingHandle(), b.trailingHandle()})
            capsule(p, QRectF(h.center().x() - 1.5, h.center().y() - 7, 3, 14), grip);
    }
}

std::optional<TimelineGeometry::Ghost> RecordingTimeline::visibleGhost() const
{
    // The ghost stands for what a click would add, so it is hidden while a segment is dragged or
    // the lane is scrubbed.
    if (!m_state.hover.time || m_state.dragBase || m_state.laneScrubbing)
        return std::nullopt;
    const double t = *m_state.hover.time;
    // Removed segments are left out and do not keep the ghost from showing over them.
    QList<ZoomSegment> visible;
    for (const ZoomSegment &s : m_model.segments())
        if (!m_model.isRemoved(s))
            visible.append(s);
    if (G::ghostBlocked(t, visible))
        return std::nullopt;
    return G::ghost(t, ZoomPlanner::rampIn + m_model.look().zoom.holdSeconds, durationValue(), trackWidth());
}

void RecordingTimeline::paintGhost(QPainter &p) const
{
    const auto ghost = visibleGhost();
    if (!ghost)
        return;
    // The rectangle is in lane coordinates, as paintZoomLane() calls this with its shift and clip
    // in place and before the blocks, which therefore lie on top.
    const auto &g = *ghost;
    QColor zoom = TimelineColors::zoom();
    QColor fill = zoom;
    fill.setAlphaF(0.1f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(g.rect, 7, 7);
    QColor line = zoom;
    line.setAlphaF(0.8f);
    QPen dashed(line, 1.5);
    // Multiplied by the 1.5 wide pen this gives dashes of 4 and gaps of 3.
    dashed.setDashPattern({4 / 1.5, 3 / 1.5}); // in pen widths
    strokeInside(p, g.rect, 7, 1.5, dashed);

    const QFont font = ShotStyle::font(11, QFont::DemiBold);
    const QFontMetricsF fm(font);
    const double symbol = 11;
    const double left = g.rect.left() + 7;
    p.drawImage(QRectF(left, g.rect.center().y() - symbol / 2, symbol, symbol),
                Symbols::image(QStringLiteral("plus"), int(symbol), zoom, devicePixelRatioF()));
    // The plus sign is always drawn; the caption appears only if the geometry allows it and gets
    // the width left over after the sign.
    if (g.showsCaption) {
        p.setFont(font);
        p.setPen(zoom);
        p.drawText(QRectF(left + symbol + 3, g.rect.top(), g.rect.right() - left - symbol - 3, g.rect.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, L("添加缩放"));
    }
}

void RecordingTimeline::paintPlayhead(QPainter &p, double w) const
{
    // Uses the same time-to-x conversion as the lanes, and being painted outside their clips, the
    // 2 wide line and its head run from the top of the ruler over both lanes.
    const double cx = G::x(m_model.currentTime(), durationValue(), w);
    p.setPen(Qt::NoPen);
    p.setBrush(TimelineColors::primary(this));
    p.drawRect(QRectF(cx - 1, 0, 2, G::height));
    p.drawRoundedRect(QRectF(cx - G::playheadWidth / 2, 0, G::playheadWidth, 13), 3, 3);
}
