// The canvas's state, drawing, selection zones and undo.
#include "Editor/EditorCanvas.h"

#include "Annotation/AnnotationRenderer.h"
#include "Annotation/AnnotationStyle.h"
#include "Common/ShotStyle.h"
#include "Editor/CanvasTextField.h"
#include "Localization/Localization.h"
#include "Selection/SelectionDrawing.h"
#include "Selection/SelectionViews.h"

#include <algorithm>
#include <QPainter>
#include <QPaintEvent>

namespace {

// Brings an index outside the palette to its nearest end, so -1 gives 0. The palette must hold at
// least one colour, or the clamp's bounds would be reversed.
int paletteIndex(int index) { return std::clamp(index, 0, int(AnnotationStyle::colors().size()) - 1); }

} // namespace

EditorCanvas::EditorCanvas(QRectF imageRect, QWidget *parent)
    : QWidget(parent)
    , m_imageRect(imageRect)
    , m_redact(RedactStyle::lastUsed())
    , m_coverColorIndex(int(AnnotationStyle::defaultCoverColor))
{
    setAccessibleName(L("截图编辑区域"));
    // Moves arrive without a pressed button, which the hover cursor depends on.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The canvas itself takes no composed text; CanvasTextField turns the input method on for
    // itself.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

EditorCanvas::~EditorCanvas() = default;

QRectF EditorCanvas::drawableRect() const { return m_imageRect.intersected(QRectF(rect())); }

void EditorCanvas::setImageRect(const QRectF &r)
{
    const QRectF bounds(rect());
    // Taken before m_imageRect changes: the repaint has to cover the old place as well as the new,
    // or marks and outline would stay behind where the picture was. The margin takes in what is
    // drawn just outside the picture.
    const QRectF before = m_imageRect.intersected(bounds).adjusted(-markMargin, -markMargin, markMargin, markMargin);
    m_imageRect = r;
    const QRectF after = drawableRect().adjusted(-markMargin, -markMargin, markMargin, markMargin);
    const QRectF dirty = before.united(after);
    if (dirty.isEmpty())
        update();
    else
        update(dirty.toAlignedRect());
}

void EditorCanvas::setImage(const QImage &image)
{
    // The cache key tells whether the pixels are the same data. Setting the same image again keeps
    // the renderer's cache; another image clears what was cached for the old one while it is still
    // held here.
    if (!m_image.isNull() && m_image.cacheKey() != image.cacheKey())
        AnnotationRenderer::clearCache(m_image);
    m_image = image;
    redrawMarkArea();
}

void EditorCanvas::setAnnotations(std::vector<Annotation> marks)
{
    m_annotations = std::move(marks);
    changed();
}

void EditorCanvas::load(const std::vector<Annotation> &marks)
{
    // Appends to the marks already there, where setAnnotations() replaces them.
    m_annotations.insert(m_annotations.end(), marks.begin(), marks.end());
    changed();
}

// Changes to the list of marks end here, so that the repaint and the onChange notice stay
// together. Code that edits m_annotations directly has to call it afterwards.
void EditorCanvas::changed()
{
    redrawMarkArea();
    if (onChange)
        onChange();
}

void EditorCanvas::redrawMarkArea()
{
    const QRectF area = drawableRect().adjusted(-markMargin, -markMargin, markMargin, markMargin);
    if (area.isEmpty())
        update();
    else
        update(area.toAlignedRect());
}

void EditorCanvas::setBackdrop(const QImage &image)
{
    m_backdrop = image;
    if (m_backdropView)
        m_backdropView->setImage(image);
    redrawMarkArea();
}

void EditorCanvas::setBackdropView(BackdropView *view) { m_backdropView = view; }

void EditorCanvas::setTool(std::optional<EditorTool> tool)
{
    m_tool = tool;
    // A half-drawn mark belongs to the tool that began it, so it is dropped, even when the same
    // tool is set again.
    m_draft.reset();
    m_dragStart.reset();
    m_pencilPoints.clear();
    redrawMarkArea();
    // The pointer may be resting on the canvas, and no move event would come to change its shape.
    updateCursor(mapFromGlobal(QCursor::pos()));
}

void EditorCanvas::setCoverColorIndex(int index) { m_coverColorIndex = paletteIndex(index); }

QColor EditorCanvas::paletteColor(int index) const { return AnnotationStyle::colors()[size_t(paletteIndex(index))]; }

void EditorCanvas::setShowsSelection(bool on)
{
    m_showsSelection = on;
    update();
}

void EditorCanvas::setShowsBase(bool on)
{
    m_showsBase = on;
    update();
}

void EditorCanvas::setOutlined(bool on)
{
    m_outlined = on;
    update();
}

bool EditorCanvas::selectionIsInteractive() const
{
    // The selection can be moved or resized only with no tool chosen, both images present and a
    // handler to receive the move. Handles and zone cursors both depend on this test.
    return !m_tool && !m_image.isNull() && !m_backdrop.isNull() && bool(onMoveSelection);
}

void EditorCanvas::paintEvent(QPaintEvent *)
{
    // What lies under the canvas (the frozen screen) is already in the backing store: the canvas
    // only draws over it.
    QPainter p(this);
    const QRectF drawable = drawableRect();
    if (m_showsSelection)
        SelectionDrawing::cutout(p, drawable, QRectF(rect()));
    if (!m_image.isNull()) {
        p.save();
        // Puts the origin at the picture's corner, so the renderer draws the picture and its marks
        // relative to it.
        p.translate(m_imageRect.topLeft());
        AnnotationRenderer::draw(p, m_image, m_imageRect.size(), m_annotations, m_draft ? &*m_draft : nullptr,
                                 m_selectionDrag.has_value(), m_showsBase);
        p.restore();
    }
    if (m_showsSelection) {
        SelectionDrawing::outline(p, drawable);
    } else if (m_outlined && !drawable.isEmpty()) {
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset centres the one-pixel pen on pixel centres: a rectangle from 0 to
        // 100 is stroked at 0.5 and 99.5, inside its own edge.
        p.drawRect(drawable.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // A selection under 16 in either direction shows no handles, though selectionZones() still
    // gives it edges to grab.
    if (selectionIsInteractive() && drawable.width() >= 16 && drawable.height() >= 16)
        ResizeEdges::drawHandles(p, drawable.adjusted(0.5, 0.5, -0.5, -0.5), ShotStyle::mint());
}

// Splits the selection and a band of 6 around it into a three by three grid: corners resize two
// edges, sides one, and the middle, with no edges, moves it. For a selection at (50, 40) sized 200
// x 100 the columns break at 44, 56, 244 and 256.
std::vector<std::pair<QRectF, ResizeEdges>> EditorCanvas::selectionZones() const
{
    const QRectF r = drawableRect();
    if (r.isEmpty())
        return {};
    // The inner band shrinks with a small selection: at a width of 12 it is 3 on each side, which
    // leaves 6 in the middle for moving.
    const double mx = std::min(0.25 * r.width(), 6.0), my = std::min(0.25 * r.height(), 6.0);
    const double xs[] = {r.left() - 6, r.left() + mx, r.right() - mx, r.right() + 6};
    // Bottom row first, as a person sees the frame.
    const double ys[] = {r.bottom() + 6, r.bottom() - my, r.top() + my, r.top() - 6};
    const int rowEdges[] = {ResizeEdges::bottom, 0, ResizeEdges::top};
    const int columnEdges[] = {ResizeEdges::left, 0, ResizeEdges::right};
    const QRectF bounds(rect());
    std::vector<std::pair<QRectF, ResizeEdges>> zones;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // ys runs from the bottom up, so the row's top is ys[row + 1] and its bottom ys[row].
            const QRectF cell =
                QRectF(QPointF(xs[column], ys[row + 1]), QPointF(xs[column + 1], ys[row])).intersected(bounds);
            if (!cell.isEmpty())
                zones.emplace_back(cell, ResizeEdges(rowEdges[row] | columnEdges[column]));
        }
    }
    return zones;
}

void EditorCanvas::updateCursor(QPointF p)
{
    // During a drag the shape follows the edges being dragged, not the zone under the pointer,
    // which may run ahead of the frame.
    if (m_selectionDrag && selectionIsInteractive()) {
        setCursor(m_selectionDrag->edges.isEmpty() ? Qt::ClosedHandCursor : m_selectionDrag->edges.cursor());
        return;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (!m_tool) {
        if (selectionIsInteractive()) {
            for (const auto &[zone, edges] : selectionZones()) {
                // Neighbouring zones share a border and contains() counts it in both, so the first
                // match decides, with the bottom row before the others.
                if (zone.contains(p)) {
                    shape = edges.cursor();
                    break;
                }
            }
        }
    } else if (!m_image.isNull() && drawableRect().contains(p)) {
        shape = *m_tool == EditorTool::text ? Qt::IBeamCursor : Qt::CrossCursor;
    }
    setCursor(shape);
}

// Takes back one thing per call: an open text field comes first, then the last mark. It does
// nothing during a drag, whose unfinished state may still refer to the marks.
void EditorCanvas::undo()
{
    if (isDragging())
        return;
    if (m_textField) {
        // With something typed, the step ends the editing and goes no further; the list of marks
        // is not shortened here.
        if (!m_textField->toPlainText().isEmpty()) {
            endTextEditing(false);
            return;
        }
        // Copied before the editing ends, so the step is still known whatever that call resets.
        const std::optional<int> step = m_stepLabelIndex;
        endTextEditing(false);
        // An empty caption field takes its step mark with it. The index is checked against the
        // list as it stands after endTextEditing().
        if (step && *step >= 0 && size_t(*step) < m_annotations.size()) {
            m_annotations.erase(m_annotations.begin() + *step);
            changed();
        }
        return;
    }
    if (m_annotations.empty())
        return;
    m_annotations.pop_back();
    changed();
}

// An open text field counts even with no marks, since undo() closes it first.
bool EditorCanvas::canUndo() const { return !m_annotations.empty() || m_textField; }

// Covers the three kinds of drag: one with a start point, a pencil stroke and a move or resize of
// the selection.
bool EditorCanvas::isDragging() const { return m_dragStart || !m_pencilPoints.empty() || m_selectionDrag; }

// Also true when no field is open, so it does not tell whether text is being edited.
bool EditorCanvas::editingTextIsEmpty() const { return !m_textField || m_textField->toPlainText().isEmpty(); }
