/*
 * Turns the mouse and key events of one overlay widget into a drag rectangle and draws it over a
 * stack of child views. A press goes to the overlay's mouseDown, which sets dragFrom and dragTo;
 * moves then update dragTo here, and the release goes to mouseUp, which reads the result and
 * clears the drag. The setters store state and refresh the views that depend on it. activeArea
 * derives from that state what is cut out of the mask, both for choosing the area to repaint and
 * for painting it. Coordinates are local to the widget.
 */
#include "Selection/SelectionSurface.h"

#include "Geometry/RatioFitting.h"
#include "Glass/GlassLabel.h"
#include "Localization/Localization.h"
#include "Selection/SelectionDrawing.h"
#include "Selection/SelectionHint.h"
#include "Selection/SelectionLog.h"
#include "Selection/SelectionOverlay.h"
#include "Selection/SelectionRatioBar.h"
#include "Selection/SelectionViews.h"

#include <cmath>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

SelectionSurface::SelectionSurface(const QSize &size, CaptureAction action, double safeTopInset, double safeBottomInset,
                                   QWidget *parent)
    : QWidget(parent)
    , m_action(action)
    , m_safeTopInset(std::max(0.0, safeTopInset))
    , m_safeBottomInset(std::max(0.0, safeBottomInset))
    , m_backdrop(new BackdropView(this))
    , m_mask(new DrawingView(this))
    , m_crosshair(new CrosshairView(this))
    , m_hint(new GlassLabel(this))
    , m_loupe(new LoupeView(this))
{
    resize(size);
    setAccessibleName(action.records() ? L("录屏选择区域") : L("截图选择区域"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    m_backdrop->setGeometry(rect());
    m_mask->setGeometry(rect());
    // The callbacks below hold this QPointer instead of a bare pointer; it turns null when the
    // surface is destroyed, and a late call then does nothing.
    QPointer<SelectionSurface> self(this);
    m_mask->drawing = [self](QPainter &p, const QRect &dirty) {
        if (self)
            self->drawMask(p, dirty);
    };
    m_mask->update();
    m_crosshair->setGeometry(rect());
    m_hint->hide();
    if (action.choosesRatio()) {
        m_optionsBar = new SelectionRatioBar(action, this);
        m_optionsBar->onChange = [self] {
            if (self && self->onOptionsChange)
                self->onOptionsChange();
        };
        m_optionsBar->raise();
        reloadOptions();
    }
}

SelectionSurface::~SelectionSurface() = default;

// Device pixels per point. The native window may not exist yet, and then 2 is assumed.
double SelectionSurface::backingScale() const
{
    const QWindow *handle = window()->windowHandle();
    return handle ? std::max(1.0, handle->devicePixelRatio()) : 2.0;
}

void SelectionSurface::resizeEvent(QResizeEvent *)
{
    // These views are placed by hand and not by a layout, so a resize has to refit them and
    // recentre the bar and the hint.
    m_backdrop->setGeometry(rect());
    m_mask->setGeometry(rect());
    m_crosshair->setGeometry(rect());
    placeOptionsBar();
    refreshHint();
}

// --- state with change handling ---

void SelectionSurface::setWindowRect(std::optional<QRectF> rect)
{
    // The overlay sets this again on every hover update, so an unchanged rectangle must not cause
    // a repaint.
    if (rect == m_windowRect)
        return;
    m_windowRect = rect;
    refreshMask();
}

void SelectionSurface::setHoverTarget(std::optional<SelectionHoverTarget> target)
{
    if (target == m_hoverTarget)
        return;
    m_hoverTarget = target;
    refreshHint();
}

void SelectionSurface::setShowsHint(bool shows)
{
    if (shows == m_showsHint)
        return;
    m_showsHint = shows;
    refreshHint();
}

void SelectionSurface::setSmallSelection(bool small)
{
    m_smallSelection = small;
    refreshHint();
}

void SelectionSurface::setDragMoved(bool moved)
{
    // Without this check, each press and release would restart the bar's fade even when nothing
    // had been dragged.
    if (moved == m_dragMoved)
        return;
    m_dragMoved = moved;
    refreshHint();
    if (m_optionsBar)
        m_optionsBar->animateAlpha(moved ? 0 : 1);
}

void SelectionSurface::setSnapshot(PixelSnapshotRef snapshot)
{
    m_snapshot = std::move(snapshot);
    // Redraws the loupe with the new pixels even if the pointer rests.
    refreshPointer();
}

void SelectionSurface::setLivePatch(PixelSnapshotRef patch)
{
    m_livePatch = std::move(patch);
    refreshPointer();
}

void SelectionSurface::setFrozen(const QImage &image)
{
    m_frozen = image;
    m_backdrop->setImage(image);
}

// --- options, pointer, hint ---

void SelectionSurface::placeOptionsBar()
{
    if (!m_optionsBar)
        return;
    const QSize bar = m_optionsBar->preferredSize();
    const int x = int(std::lround((width() - bar.width()) / 2.0));
    // Keeps the bar at least 20 above the bottom edge, or 16 above the safe inset if that is more.
    // With a height of 1080 and a bar of 44, no inset gives y 1016 and an inset of 30 gives 990.
    const int y = int(std::lround(height() - bar.height() - std::max(m_safeBottomInset + 16, 20.0)));
    m_optionsBar->setGeometry(x, y, bar.width(), bar.height());
}

void SelectionSurface::reloadOptions()
{
    if (!m_optionsBar)
        return;
    // The bar and `ratio` are updated before the hint, which reads `ratio`. The mask needs a
    // repaint only during a drag, as a window outline does not depend on the ratio.
    m_optionsBar->reload();
    ratio = m_action.selectionRatio();
    placeOptionsBar();
    refreshHint();
    if (m_dragMoved)
        refreshMask();
}

QPointF SelectionSurface::clamped(QPointF p) const
{
    // The far edges are included, so a drag can cover the full width and height.
    return QPointF(std::clamp(p.x(), 0.0, double(width())), std::clamp(p.y(), 0.0, double(height())));
}

QPointF SelectionSurface::clampedForPointer(QPointF p) const
{
    // Stays just inside the far edges: at a width of 1920 the pointer stops at 1919.99 and so
    // still lies over the last column. The widget must not be empty, since std::clamp needs its
    // lower bound not to exceed the upper one.
    return QPointF(std::clamp(p.x(), 0.0, width() - 0.01), std::clamp(p.y(), 0.0, height() - 0.01));
}

void SelectionSurface::trackPointer(std::optional<QPointF> point)
{
    pointer = point ? std::optional<QPointF>(clampedForPointer(*point)) : std::nullopt;
    refreshPointer();
}

void SelectionSurface::refreshPointer()
{
    m_crosshair->move(pointer, backingScale());
    if (!pointer)
        m_loupe->hide();
    else
        m_loupe->show(*pointer, QRectF(rect()), m_snapshot, m_livePatch);
}

void SelectionSurface::refreshHint()
{
    m_hint->setVisible(m_showsHint);
    // Changes made while the hint is hidden are not lost: setShowsHint calls this again when it
    // appears, and the text is then built from the current state.
    if (!m_showsHint)
        return;
    const SelectionHintRow row =
        selectionHint(m_action, {m_smallSelection, m_dragMoved, m_hoverTarget, ratio, dragRatio()});
    m_hint->setSymbol(row.symbol);
    m_hint->setText(row.text);
    // Leaves 16 on each side of the widest hint.
    const QSize size = m_hint->fit(width() - 32);
    const int x = int(std::lround((width() - size.width()) / 2.0));
    const int y = int(std::lround(std::max(m_safeTopInset + 10, 16.0)));
    m_hint->setGeometry(x, y, size.width(), size.height());
}

// --- the selection ---

CanvasRatio SelectionSurface::dragRatio() const
{
    // Shift makes a square only while the ratio is free; a chosen ratio stays in force whether
    // Shift is held or not.
    return ratio == CanvasRatio::automatic && squareHeld ? CanvasRatio(CanvasRatio::square) : ratio;
}

std::optional<QRectF> SelectionSurface::dragRect() const
{
    if (!dragFrom || !dragTo)
        return std::nullopt;
    const QRectF bounds(rect());
    const std::optional<AspectRatio> aspect = dragRatio().aspect();
    // A free drag may run in any direction: from (300, 200) to (100, 50) it gives a 200 × 150
    // rectangle at (100, 50).
    if (!aspect)
        return QRectF(*dragFrom, *dragTo).normalized().intersected(bounds);
    // The ratio is kept exactly in device pixels.
    const double s = backingScale();
    // Points are scaled up before fitting and back down afterwards: at scale 2, x 10.5 goes in as
    // 21.
    const std::optional<QRectF> fitted =
        AspectFit::rect(*dragFrom * s, *dragTo * s, *aspect, QRectF(bounds.topLeft() * s, bounds.size() * s));
    if (!fitted)
        return std::nullopt;
    return QRectF(fitted->topLeft() / s, fitted->size() / s);
}

// A drag takes precedence over the hovered window. If the drag has no area after snapping, the
// code falls through to the window rectangle, if one is still set.
std::optional<SelectionSurface::ActiveArea> SelectionSurface::activeArea() const
{
    if (m_dragMoved) {
        if (const std::optional<QRectF> drag = dragRect()) {
            const QRectF r = SelectionDrawing::snapped(*drag, backingScale()).intersected(QRectF(rect()));
            if (!r.isNull() && !r.isEmpty()) {
                // The size is given in whole points, so a width of 100.5 reads 101. A ratio other
                // than the free one puts its title in front.
                QString label = QStringLiteral("%1 × %2 pt").arg(std::lround(r.width())).arg(std::lround(r.height()));
                const CanvasRatio effective = dragRatio();
                if (effective != CanvasRatio::automatic)
                    label = effective.title() + QStringLiteral("  ·  ") + label;
                return ActiveArea{r, true, label};
            }
        }
    }
    if (m_windowRect && !m_windowRect->isNull() && !m_windowRect->isEmpty())
        return ActiveArea{*m_windowRect, false, std::nullopt};
    return std::nullopt;
}

void SelectionSurface::refreshMask()
{
    std::optional<QRectF> area;
    if (const std::optional<ActiveArea> active = activeArea()) {
        area = active->rect.adjusted(-4, -4, 4, 4);
        if (active->label) {
            // The badge can reach beyond the selection, so its rectangle joins the area; otherwise
            // parts of an old label would remain on screen.
            const QRectF badge = SelectionDrawing::badgeRect(
                *active->label, SelectionDrawing::badgeAnchor(active->rect), QRectF(rect()));
            *area = area->united(badge.adjusted(-2, -2, 2, 2));
        }
    }
    QRectF dirty;
    // The previous area is repainted along with the new one. When a selection shrinks from 300 to
    // 200 wide, the strip it gave up has to be dimmed again.
    if (m_maskArea)
        dirty = *m_maskArea;
    if (area)
        dirty = dirty.isNull() ? *area : dirty.united(*area);
    // Stored before the early return, so that the next call knows what is on screen now.
    m_maskArea = area;
    if (dirty.isNull())
        return;
    m_mask->update(dirty.intersected(QRectF(rect())).toAlignedRect());
}

void SelectionSurface::drawMask(QPainter &p, const QRect &)
{
    const std::optional<ActiveArea> area = activeArea();
    // With no active area an empty rectangle is passed as the cutout.
    SelectionDrawing::cutout(p, area ? area->rect : QRectF(), QRectF(rect()), true);
    if (!area)
        return;
    SelectionDrawing::outline(p, area->rect, area->isDrag ? 1 : 2);
    if (area->label)
        SelectionDrawing::badge(p, *area->label, SelectionDrawing::badgeAnchor(area->rect), QRectF(rect()));
}

// --- events ---

void SelectionSurface::updateShift(bool held)
{
    if (held == squareHeld)
        return;
    // Pressing or releasing Shift matters to the mask and hint only once a drag is visible; before
    // that the flag is just remembered.
    squareHeld = held;
    if (m_dragMoved) {
        refreshMask();
        refreshHint();
    }
}

void SelectionSurface::cancel()
{
    if (overlay)
        overlay->finish(std::nullopt, false);
}

void SelectionSurface::enterEvent(QEnterEvent *event)
{
    pointer = clampedForPointer(event->position());
    refreshPointer();
    if (overlay)
        overlay->mouseMoved(this);
}

void SelectionSurface::leaveEvent(QEvent *)
{
    pointer.reset();
    refreshPointer();
}

void SelectionSurface::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF location = event->position();
    if (event->buttons() & Qt::LeftButton) {
        // The button is held but no drag began here, or it has already been ended by mouseUp.
        if (!dragFrom)
            return;
        updateShift(event->modifiers() & Qt::ShiftModifier);
        const QPointF p = clamped(location);
        pointer = clampedForPointer(p);
        refreshPointer();
        dragTo = p;
        // A move of (3, 2) is about 3.6 long and still counts as a click, while (3, 3) is about
        // 4.2 and starts the drag. The flag is not taken back if the pointer returns towards the
        // start.
        if (!m_dragMoved && QLineF(*dragFrom, p).length() >= 4) {
            setDragMoved(true);
            if (overlay)
                overlay->dragStarted(this);
        }
        refreshMask();
        return;
    }
    // Over the segments the crosshair and loupe give way to the bar. The overlay is not told, so
    // the hovered window stays as it was.
    if (m_optionsBar && m_optionsBar->takesPointer(location)) {
        pointer.reset();
        refreshPointer();
        return;
    }
    pointer = clampedForPointer(location);
    refreshPointer();
    if (overlay)
        overlay->mouseMoved(this);
}

void SelectionSurface::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        cancel();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A new press withdraws the hint that the last selection was too small.
    setSmallSelection(false);
    updateShift(event->modifiers() & Qt::ShiftModifier);
    pointer = clampedForPointer(event->position());
    refreshPointer();
    // The overlay sets the drag's start. Without an overlay dragFrom stays empty, and later moves
    // with the button held are ignored.
    if (overlay)
        overlay->mouseDown(this, clamped(event->position()));
}

void SelectionSurface::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The final position has to be in place before mouseUp reads dragRect. The moved flag is not
    // touched here, so a release with no earlier drag still counts as a click.
    if (dragFrom)
        dragTo = clamped(event->position());
    if (overlay)
        overlay->mouseUp(this);
}

void SelectionSurface::keyPressEvent(QKeyEvent *event)
{
    SelectionLog::write([&] { return QStringLiteral("surface keyDown ") + QString::number(event->key()); });
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    // QWidget ignores keys it does not use, which lets the event travel on to the parent widget.
    QWidget::keyPressEvent(event);
}
