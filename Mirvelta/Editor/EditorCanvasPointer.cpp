// The canvas's mouse: marks by tool, and moving and resizing the selection frame.
#include "Editor/EditorCanvas.h"

#include "Annotation/AnnotationStyle.h"
#include "Annotation/MarkSpace.h"
#include "Editor/CanvasTextField.h"

#include <cmath>
#include <numbers>
#include <QApplication>
#include <QMouseEvent>
#include <QRegion>
#include <QStyleHints>

namespace {

// Turns the mouse into marks and into moves of the selection frame. A press first closes an open
// text field, then either grabs a frame zone when no tool is set or starts a mark in mark space.
// Moves rebuild the draft through shape() and setDraft(), and the release appends it to
// m_annotations if it is big enough. A frame drag works from the snapshot taken at the press and
// reports through onMoveSelection, whose host sets m_imageRect. The state of a gesture lives in
// members such as m_dragStart, m_pencilPoints and m_selectionDrag, so a press must set them before
// a move can use them.
double length(MarkPoint a, MarkPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The corners may come in either order, as a drag can go in any direction: (5, 2) and (1, 6) give
// origin (1, 2) and size 4 by 4.
MarkRect spanned(MarkPoint a, MarkPoint b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// The pointer leads into the mark itself, so it is valid only while that mark lives and is
// unchanged. Null means the mark has no rectangle, as for lines, arrows, pencil strokes, text and
// steps.
const MarkRect *shapeRect(const Annotation &mark)
{
    if (auto *r = mark.as<Annotation::Rectangle>())
        return &r->rect;
    if (auto *e = mark.as<Annotation::Ellipse>())
        return &e->rect;
    if (auto *m = mark.as<Annotation::Mosaic>())
        return &m->rect;
    if (auto *h = mark.as<Annotation::Highlight>())
        return &h->rect;
    return nullptr;
}

// Whether a finished draft is big enough to keep.
bool keeps(const Annotation &mark)
{
    // Both sides must reach 3, so a rectangle of 40 by 2 is dropped as a slip of the hand.
    if (const MarkRect *r = shapeRect(mark))
        return r->width >= 3 && r->height >= 3;
    if (auto *l = mark.as<Annotation::Line>())
        return length(l->start, l->end) >= 3;
    if (auto *a = mark.as<Annotation::Arrow>())
        return length(a->tail, a->tip) >= 3;
    // Pencil strokes end up here, so one with a single point is kept as well.
    return true;
}

} // namespace

// Clamping to the drawable part lets a drag run on outside the image while its mark stops at the
// edge. The inner std::max keeps the upper limit from falling below the lower one, for which
// std::clamp is undefined.
MarkPoint EditorCanvas::imagePoint(QPointF p) const
{
    const QRectF d = drawableRect();
    const QPointF clamped(std::clamp(p.x(), d.left(), std::max(d.left(), d.right())),
                          std::clamp(p.y(), d.top(), std::max(d.top(), d.bottom())));
    return MarkSpace(m_imageRect.height()).toMark(clamped - m_imageRect.topLeft());
}

std::optional<Annotation> EditorCanvas::shape(EditorTool tool, MarkPoint a, MarkPoint b, bool constrained) const
{
    const QColor color = paletteColor(m_colorIndex);
    switch (tool) {
    case EditorTool::rectangle:
    case EditorTool::ellipse: {
        if (constrained) {
            // The longer side wins and each axis keeps its direction: from (0, 0) to (30, -10), k
            // is 30 and b becomes (30, -30).
            const double k = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
            b = {a.x + (b.x - a.x >= 0 ? k : -k), a.y + (b.y - a.y >= 0 ? k : -k)};
        }
        const MarkRect r = spanned(a, b);
        if (tool == EditorTool::rectangle)
            return Annotation{Annotation::Rectangle{r}, color, m_size, RedactStyle::frosted};
        return Annotation{Annotation::Ellipse{r}, color, m_size, RedactStyle::frosted};
    }
    // A cover takes its own palette index and the chosen redact style, and it ignores
    // `constrained`. The other shapes use the mark colour and a fixed style.
    case EditorTool::mosaic:
        return Annotation{Annotation::Mosaic{spanned(a, b)}, paletteColor(m_coverColorIndex), m_size, m_redact};
    case EditorTool::highlight:
        return Annotation{Annotation::Highlight{spanned(a, b)}, color, m_size, RedactStyle::frosted};
    case EditorTool::line:
    case EditorTool::arrow: {
        if (constrained) {
            const double len = length(a, b);
            const double step = std::numbers::pi / 4;
            // The angle snaps to the nearest multiple of 45 degrees while the length stays. A drag
            // from (0, 0) to (10, 3) is at about 17 degrees, so it turns horizontal with a length
            // of about 10.4.
            const double angle = std::round(std::atan2(b.y - a.y, b.x - a.x) / step) * step;
            b = {a.x + len * std::cos(angle), a.y + len * std::sin(angle)};
        }
        if (tool == EditorTool::line)
            return Annotation{Annotation::Line{a, b}, color, m_size, RedactStyle::frosted};
        return Annotation{Annotation::Arrow{a, b}, color, m_size, RedactStyle::frosted};
    }
    // These tools do not build a mark from two points, so the caller gets none.
    case EditorTool::pencil:
    case EditorTool::text:
    case EditorTool::step: break;
    }
    return std::nullopt;
}

void EditorCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (onCancel)
            onCancel();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Qt reports no click count beyond a double click: count them here.
    const auto now = qint64(event->timestamp());
    const bool near = (event->position() - m_lastPressPos).manhattanLength() <= 4;
    // Each press is compared with the one just before it, not with the first of the series. The
    // start value of -1 makes the very first press count as 1.
    if (m_lastPressTime >= 0 && near
        && now - m_lastPressTime <= QGuiApplication::styleHints()->mouseDoubleClickInterval())
        ++m_clickCount;
    else
        m_clickCount = 1;
    m_lastPressTime = now;
    m_lastPressPos = event->position();
    press(event, m_clickCount);
}

// Qt delivers the second press of a double click as this event instead of a press, so without
// forwarding it the count would never see that press.
void EditorCanvas::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }

void EditorCanvas::press(QMouseEvent *event, int clickCount)
{
    const QPointF p = event->position();
    if (m_textField) {
        // With the step tool active, a press that closes a caption goes on to place the next step.
        // In the other cases the press is used up by closing the field, so it does not also start
        // a mark.
        if (m_stepLabelIndex && m_tool) {
            const bool placesNext = *m_tool == EditorTool::step;
            endTextEditing(true);
            if (!placesNext)
                return;
        } else {
            endTextEditing(true);
            return;
        }
    }
    // Only a first click grabs the frame. The second click of a pair passes by the zones and can
    // reach onPrimaryAction below.
    if (!m_tool && selectionIsInteractive() && clickCount == 1) {
        for (const auto &[zone, edges] : selectionZones()) {
            if (!zone.contains(p))
                continue;
            // Later moves are computed from these start values and not from the previous move, so
            // rounding and clamping do not add up during the drag.
            m_selectionDrag = SelectionDrag{p, drawableRect(), m_imageRect, m_annotations, edges};
            m_selectionMoved = false;
            m_selectionShift.reset();
            updateCursor(p);
            return;
        }
    }
    if (!drawableRect().contains(p))
        return;
    if (!m_tool) {
        if (clickCount == 2) {
            if (onPrimaryAction)
                onPrimaryAction();
        } else if (onEmptyPress) {
            onEmptyPress(event);
        }
        return;
    }
    if (m_image.isNull())
        return;
    const MarkPoint q = imagePoint(p);
    switch (*m_tool) {
    case EditorTool::pencil:
        // The stroke starts with one point and is shown at once, so a click without a move leaves
        // a mark too.
        m_pencilPoints = {q};
        setDraft(
            Annotation{Annotation::Pencil{m_pencilPoints}, paletteColor(m_colorIndex), m_size, RedactStyle::frosted});
        break;
    case EditorTool::step: {
        // The number is the count of steps already present plus one: with two steps among five
        // marks, the new one gets 3.
        const auto steps =
            std::count_if(m_annotations.begin(), m_annotations.end(), [](const Annotation &a) { return a.isStep(); });
        m_annotations.push_back(Annotation{Annotation::Step{int(steps) + 1, q, QString()}, paletteColor(m_colorIndex),
                                           m_size, RedactStyle::frosted});
        changed();
        beginStepLabel(int(m_annotations.size()) - 1);
        break;
    }
    case EditorTool::text: beginText(p); break;
    default:
        // Only the start is stored. The draft first appears with a move, so a plain click with a
        // shape tool adds nothing.
        m_dragStart = q;
        m_draft.reset();
        break;
    }
}

QRectF EditorCanvas::areaOf(const Annotation &mark) const
{
    const MarkSpace space(m_imageRect.height());
    QRectF area;
    // Highlights are left out here on purpose and fall through to the last branch, which also
    // serves marks without a shape of their own here, such as text and steps.
    if (const MarkRect *r = shapeRect(mark); r && !mark.as<Annotation::Highlight>()) {
        area = space.toQt(*r);
    } else if (auto *l = mark.as<Annotation::Line>()) {
        area = QRectF(space.toQt(l->start), space.toQt(l->end)).normalized();
    } else if (auto *a = mark.as<Annotation::Arrow>()) {
        area = QRectF(space.toQt(a->tail), space.toQt(a->tip)).normalized();
    } else if (auto *p = mark.as<Annotation::Pencil>(); p && !p->points.empty()) {
        area = QRectF(space.toQt(p->points.front()), QSizeF(0, 0));
        for (const MarkPoint &point : p->points)
            area = area.united(QRectF(space.toQt(point), QSizeF(0, 0)));
    } else {
        // A highlight dims the whole image around its hole.
        return drawableRect();
    }
    const double margin = markMargin + 2 * AnnotationStyle::stroke(mark.size);
    // MarkSpace gives coordinates relative to the image, so the image's corner is added to get
    // canvas coordinates.
    return area.translated(m_imageRect.topLeft()).adjusted(-margin, -margin, margin, margin);
}

void EditorCanvas::setDraft(std::optional<Annotation> draft)
{
    // Only what the mark in progress covered and covers now is drawn again.
    QRectF dirty;
    // The old draft's area must be taken before m_draft is replaced, or its pixels would stay on
    // screen.
    if (m_draft)
        dirty = areaOf(*m_draft);
    if (draft)
        dirty = dirty.united(areaOf(*draft));
    dirty = dirty.intersected(QRectF(rect()));
    // A frosted or solid cover shows the same pixels wherever its old and new extents overlap
    // (a pixelated one does not: its blocks follow its edges): only the band between them changes.
    QRectF steady;
    const auto uniform = [](const Annotation &m) {
        return m.as<Annotation::Mosaic>() && m.redact != RedactStyle::pixelate;
    };
    if (m_draft && draft && uniform(*m_draft) && uniform(*draft) && m_draft->redact == draft->redact
        && m_draft->size == draft->size && m_draft->color == draft->color) {
        // This takes off the margin that areaOf() added, plus 2 more so the edges are drawn again.
        // For covers spanning 0 to 100 and then 0 to 120, the steady part is 2 to 98.
        const double inset = markMargin + 2 * AnnotationStyle::stroke(draft->size) + 2;
        steady = areaOf(*m_draft).intersected(areaOf(*draft)).adjusted(inset, inset, -inset, -inset);
    }
    m_draft = std::move(draft);
    if (dirty.isEmpty())
        return;
    if (steady.isValid() && !steady.isEmpty())
        update(QRegion(dirty.toAlignedRect()).subtracted(QRegion(steady.toRect())));
    else
        update(dirty.toAlignedRect());
}

void EditorCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // A frame drag comes before the button test and the tool, so it follows the mouse until a
    // release or finishSelectionDragIfNeeded() ends it.
    if (m_selectionDrag) {
        dragSelection(event);
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        updateCursor(event->position());
        return;
    }
    if (!m_tool || m_image.isNull() || m_textField)
        return;
    const MarkPoint q = imagePoint(event->position());
    if (*m_tool == EditorTool::pencil && !m_pencilPoints.empty()) {
        // Points closer than 0.75 to the last one are skipped, which keeps the list short, as the
        // whole list is copied into a new draft for each added point.
        if (length(m_pencilPoints.back(), q) < 0.75)
            return;
        m_pencilPoints.push_back(q);
        setDraft(
            Annotation{Annotation::Pencil{m_pencilPoints}, paletteColor(m_colorIndex), m_size, RedactStyle::frosted});
        return;
    }
    if (m_dragStart)
        setDraft(shape(*m_tool, *m_dragStart, q, event->modifiers() & Qt::ShiftModifier));
}

void EditorCanvas::dragSelection(QMouseEvent *event)
{
    const SelectionDrag &d = *m_selectionDrag;
    // Alt during a resize drops the ratio itself, not just for this move: it stays free until
    // setRatio() is called again. Moving the frame with Alt leaves it alone.
    if (!d.edges.isEmpty() && (event->modifiers() & Qt::AltModifier))
        m_ratio.reset();
    if (m_backdrop.isNull())
        return;
    const QRectF bounds(rect());
    const QRectF r0 = d.rect;
    const QPointF delta = event->position() - d.mouse;
    // This is the number of backdrop pixels per canvas unit. With 3000 pixels over 1500 units s is
    // 2, and grid() turns 10.3 into 10.5, so edges fall on whole pixels.
    const double s = double(m_backdrop.width()) / std::max(bounds.width(), 1.0);
    const auto grid = [s](double v) { return std::round(v * s) / s; };
    QRectF n;
    if (d.edges.isEmpty()) {
        // The size stays fixed while the position is held inside the canvas. The lower bound is
        // applied last, so a frame larger than the canvas sits at its left and top.
        const double x = std::max(bounds.left(), std::min(r0.left() + delta.x(), bounds.right() - r0.width()));
        const double y = std::max(bounds.top(), std::min(r0.top() + delta.y(), bounds.bottom() - r0.height()));
        n = QRectF(grid(x), grid(y), r0.width(), r0.height());
    } else if (!m_ratio) {
        // The smallest side is 8 backdrop pixels or 4 canvas units, whichever is larger. At s = 1
        // that is 8, so the left edge of a frame from 100 to 200 stops at 192.
        const double m = std::max(8 / s, 4.0);
        double l = r0.left(), t = r0.top(), rt = r0.right(), b = r0.bottom();
        if (d.edges.contains(ResizeEdges::left))
            l = grid(std::max(bounds.left(), std::min(r0.left() + delta.x(), r0.right() - m)));
        if (d.edges.contains(ResizeEdges::right))
            rt = grid(std::min(std::max(r0.right() + delta.x(), l + m), bounds.right()));
        if (d.edges.contains(ResizeEdges::top))
            t = grid(std::max(bounds.top(), std::min(r0.top() + delta.y(), r0.bottom() - m)));
        if (d.edges.contains(ResizeEdges::bottom))
            b = grid(std::min(std::max(r0.bottom() + delta.y(), t + m), bounds.bottom()));
        n = QRectF(QPointF(l, t), QPointF(rt, b));
    } else {
        // With a ratio the fitting is done in whole backdrop pixels and divided back by s
        // afterwards.
        const QRectF pixels(QPointF(std::round(r0.left() * s), std::round(r0.top() * s)),
                            QPointF(std::round(r0.right() * s), std::round(r0.bottom() * s)));
        int h = 0, v = 0;
        // The target is the grabbed edge's old place plus the mouse's travel, not the mouse
        // itself, so the edge does not jump when it was grabbed slightly off. An axis without a
        // grabbed edge starts from the centre.
        double hx = r0.center().x(), hy = r0.center().y();
        if (d.edges.contains(ResizeEdges::left))
            h = -1, hx = r0.left();
        else if (d.edges.contains(ResizeEdges::right))
            h = 1, hx = r0.right();
        if (d.edges.contains(ResizeEdges::top))
            v = -1, hy = r0.top();
        else if (d.edges.contains(ResizeEdges::bottom))
            v = 1, hy = r0.bottom();
        const QRectF within(0, 0, std::round(bounds.width() * s), std::round(bounds.height() * s));
        // The last argument is the free resize's minimum in pixels: m times s equals the larger of
        // 8 and 4 * s.
        const QRectF fitted = AspectFit::resize(pixels, h, v, QPointF((hx + delta.x()) * s, (hy + delta.y()) * s),
                                                *m_ratio, within, std::max(4 * s, 8.0));
        n = QRectF(fitted.x() / s, fitted.y() / s, fitted.width() / s, fitted.height() / s);
    }
    if (n == m_imageRect)
        return;
    // The marks keep their place on the screen while the frame moves over them.
    const QPointF shift(d.imageRect.left() - n.left(), n.bottom() - d.imageRect.bottom());
    if (!m_selectionShift || *m_selectionShift != shift) {
        m_selectionShift = shift;
        std::vector<Annotation> moved;
        moved.reserve(d.annotations.size());
        // The shift is the total since the press, so it is applied to the snapshot. Applied to the
        // current marks it would add up with each move.
        for (const Annotation &a : d.annotations)
            moved.push_back(a.translated(shift.x(), shift.y()));
        setAnnotations(std::move(moved));
    }
    m_selectionMoved = true;
    if (onMoveSelection)
        onMoveSelection(n, false);
}

void EditorCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_selectionDrag) {
        m_selectionDrag.reset();
        m_selectionShift.reset();
        // The drag state is cleared before the callback, so the host no longer finds a drag in
        // progress when it gets the final rectangle.
        const bool moved = m_selectionMoved;
        m_selectionMoved = false;
        if (moved && onMoveSelection)
            onMoveSelection(m_imageRect, true);
        updateCursor(event->position());
        // The covers were drawn live during the drag; now they may come from the cache again.
        redrawMarkArea();
        return;
    }
    if (m_draft) {
        // The copy is needed because setDraft() empties m_draft, which also repaints the place
        // where the draft was.
        const Annotation draft = *m_draft;
        setDraft(std::nullopt);
        if (keeps(draft)) {
            m_annotations.push_back(draft);
            changed();
        }
    }
    m_dragStart.reset();
    m_pencilPoints.clear();
}

// Clearing m_selectionDrag here means a mouse-up that still arrives later does not report the
// frame a second time.
void EditorCanvas::finishSelectionDragIfNeeded()
{
    if (!m_selectionDrag)
        return;
    const bool moved = m_selectionMoved;
    m_selectionDrag.reset();
    m_selectionMoved = false;
    m_selectionShift.reset();
    if (moved && onMoveSelection)
        onMoveSelection(m_imageRect, true);
}
