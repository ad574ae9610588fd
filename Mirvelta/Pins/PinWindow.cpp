/*
 * Runs one pin: holds its picture, zoom and place, and keeps head, bar, hint, ring and editor
 * beside it. New geometry goes to the view through movePanel() or the arranging glide; the view's
 * move and resize events return through eventFilter() to followPin(), which places the rest again.
 * Hovering shows the bar and, over the head, the ring; a timer that asks for the pointer takes the
 * bar away. Output commands finish an open edit first, so they hand out the picture with its
 * marks. close() is final: m_closed keeps late events and checks from bringing anything back.
 */
#include "Pins/PinWindow.h"

#include "Common/ScreenContaining.h"
#include "Desktop.h"
#include "Logging/Logging.h"
#include "Pins/PinBar.h"
#include "Pins/PinChrome.h"
#include "Pins/PinHead.h"
#include "Pins/PinHeadShape.h"
#include "Pins/PinHint.h"
#include "Pins/PinRing.h"
#include "Pins/PinView.h"

#include <cmath>
#include <QGuiApplication>
#include <QMenu>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

constexpr auto leaveDelay = 350ms;
constexpr auto firstShowDelay = 2500ms;
constexpr auto afterEditDelay = 1500ms;
constexpr auto badgeTime = 900ms;
constexpr auto ringDelay = 250ms;
constexpr int glideMillis = 280;

// Position and size are rounded apart, so a size does not change with the fraction of its
// position. 20.4 wide at 10.4 becomes 20 wide at 10; rounding both edges (10 and 31) would make it
// 21.
QRect whole(const QRectF &r)
{
    return QRect(int(std::round(r.x())), int(std::round(r.y())), int(std::round(r.width())),
                 int(std::round(r.height())));
}

} // namespace

// Zoom is the frame's width over the size at zoom 1: a 400-point frame with an `actualSize` 800
// wide starts at 0.5, one without starts at 1. Members are initialised in the order of their
// declaration, so m_image has to come before those made from it, and m_baseSize before m_zoom.
PinWindow::PinWindow(QImage image, const QRectF &frame, std::optional<double> scale, std::optional<QSizeF> actualSize,
                     PinEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_image(std::move(image))
    , m_scale(scale.value_or(PinZoom::scaleFor(m_image.width(), frame.width())))
    , m_unmarked(m_image)
    , m_baseSize(actualSize.value_or(frame.size()))
    , m_zoom(frame.width() / std::max(m_baseSize.width(), 1.0))
    , m_startZoom(m_zoom)
    , m_view(std::make_unique<PinView>(*this, m_image))
    , m_head(std::make_unique<PinHead>())
    , m_bar(std::make_unique<PinBar>())
    , m_hint(std::make_unique<PinHint>())
    , m_hideCheck(m_env.makeTimer())
    , m_hintHide(m_env.makeTimer())
    , m_ringOpen(m_env.makeTimer())
{
    movePanel(frame.toRect());
    m_view->installEventFilter(this);
    m_bar->installEventFilter(this);
    m_hideCheck->onTimeout = [this] { hideCheck(); };
    m_hintHide->onTimeout = [this] { hideHint(); };
    // Checked again when the delay is over: by then the pointer may have left the head, or a
    // button, a drag or a resize may be under way, and the ring would open in its path.
    m_ringOpen->onTimeout = [this] {
        if (m_closed || m_headDragOrigin || m_resizeAnchor || m_env.buttons() != Qt::NoButton
            || !m_head->containsGlobal(m_env.pointer()))
            return;
        openRing();
    };
    wireHead();
    m_bar->onAction = [this](PinAction action) { perform(action); };
    m_bar->onHover = [this](std::optional<ToolbarHint> hint, QRectF over) {
        if (hint)
            showHint(*hint, over, false);
        else
            hideHint();
    };
    m_bar->onPointer = [this](bool inside) {
        if (inside) {
            m_hideCheck->stop();
            showBar();
        } else {
            scheduleHideCheck(leaveDelay);
        }
    };
}

// Destroying the widgets can still send events, which must not reach the filter of a
// half-destroyed pin.
PinWindow::~PinWindow()
{
    if (m_glide)
        m_glide->stop();
    m_view->removeEventFilter(this);
    m_bar->removeEventFilter(this);
}

void PinWindow::wireHead()
{
    m_head->onPress = [this](bool doubleClick) {
        m_ringOpen->stop();
        closeRing();
        m_view->activateWindow();
        if (doubleClick) {
            m_headDragOrigin.reset();
            close();
        } else {
            // The drag starts from what the view reports, so a move made by the window manager is
            // taken in first.
            syncPanel();
            m_headDragOrigin = m_view->pos();
        }
    };
    // The travel is added to the origin kept at the press, not to the current place, so rounding
    // errors do not add up over a long drag.
    m_head->onDrag = [this](QPointF delta) {
        if (m_headDragOrigin)
            movePanel(QRect(*m_headDragOrigin + QPoint(int(std::round(delta.x())), int(std::round(delta.y()))),
                            m_view->size()));
    };
    m_head->onRelease = [this] { m_headDragOrigin.reset(); };
    // The view reads only the scroll distance, so the head's event can go to it as it is, and
    // scrolling over the head zooms the pin.
    m_head->onWheel = [this](QWheelEvent *event) { QCoreApplication::sendEvent(m_view.get(), event); };
    m_head->onMenu = [this](QPoint global) { m_view->createMenu()->popup(global); };
    m_head->onHover = [this](bool on) {
        if (on) {
            m_hideCheck->stop();
            showBar();
            scheduleRingOpen();
        } else {
            scheduleHideCheck(leaveDelay);
            m_ringOpen->stop();
        }
    };
}

// During a glide the pin counts as already standing at its target, so whoever lays pins out does
// not work from a passing position.
QRectF PinWindow::frame() const
{
    // Where the pin put its panel: what Qt reports may be stale for a moment (see syncPanel).
    return m_arrangeTarget ? *m_arrangeTarget : QRectF(QRect(m_placed, m_view->size()));
}

void PinWindow::movePanel(const QRect &geometry)
{
    // Recorded before the call: setGeometry() can deliver the move event at once, and syncPanel()
    // would take the new place for a move made by someone else.
    m_placed = geometry.topLeft();
    m_view->setGeometry(geometry);
}

void PinWindow::syncPanel()
{
    // With the pin put at (300, 200) and reported at (0, 0): if the server shows (300, 200), Qt is
    // corrected; if it shows (0, 0) or gives no answer, (0, 0) becomes the pin's place; anything
    // else changes nothing yet. A glide is left out, since its steps differ from m_placed by
    // design.
    const QPoint reported = m_view->pos();
    if (m_closed || m_arrangeTarget || reported == m_placed)
        return;
    // Qt can report a pin that the window manager framed again after a capture at the root's
    // corner while the server still shows it where it was put: then Qt is told again where it is.
    const std::optional<QPoint> shown = m_env.windowOrigin ? m_env.windowOrigin(*m_view) : std::nullopt;
    if (shown == m_placed) {
        qCInfo(lcPlatform) << "pin reported at" << reported << "while shown at" << m_placed;
        m_view->move(m_placed);
        return;
    }
    // Moved by someone else (the window manager, or the user through it) when the server agrees
    // or nobody can say; otherwise the server is still on its way and a later report settles it.
    if (!shown || *shown == reported)
        m_placed = reported;
}

void PinWindow::show()
{
    m_view->show();
    m_view->raise();
    // A widget that is no child of another is sure of a window handle only once it has been shown,
    // so this has to follow show().
    Desktop::system().appWindows().makeSticky(m_view->windowHandle());
    placeHead();
    if (!m_head->isHiddenBySize())
        m_head->place(m_head->geometry());
    if (!m_env.reducesMotion())
        m_head->drop();
    showBar();
    // The bar is up from the start, and the first check waits longer than the usual ones, so it
    // can be seen even if the pointer is elsewhere.
    scheduleHideCheck(firstShowDelay);
}

void PinWindow::close()
{
    if (m_closed)
        return;
    // Set first, because finishing the editor below runs editFinished(), which would otherwise
    // bring the bar back.
    m_closed = true;
    m_hideCheck->stop();
    m_headDragOrigin.reset();
    m_resizeAnchor.reset();
    m_ringOpen->stop();
    closeRing();
    if (m_editor)
        m_editor->finish(false);
    m_hintHide->stop();
    hideHint();
    m_bar->hide();
    m_head->stopMotion();
    m_head->hide();
    if (m_glide)
        m_glide->stop();
    // onClose comes last, when all windows are hidden and the timers stopped: its receiver may let
    // go of the pin, so nothing may touch members after it.
    m_view->hide();
    if (onClose)
        onClose(*this);
}

bool PinWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only watches and returns false throughout, so the widgets still handle their own
    // events.
    if (m_closed)
        return false;
    if (watched == m_bar.get()) {
        // However it came back (a capture puts our windows back as they were), a bar always has a
        // check pending that hides it once the pointer is away.
        if (event->type() == QEvent::Show && !m_hideCheck->isActive())
            scheduleHideCheck(leaveDelay);
        return false;
    }
    if (watched != m_view.get())
        return false;
    switch (event->type()) {
    case QEvent::Move:
        // Ahead of followPin(), so that m_placed is settled before the other windows are placed.
        syncPanel();
        followPin(true);
        break;
    case QEvent::Resize: followPin(false); break;
    case QEvent::WindowActivate:
    case QEvent::Show: raiseChrome(); break;
    case QEvent::Enter:
        m_hideCheck->stop();
        showBar();
        break;
    case QEvent::Leave: scheduleHideCheck(leaveDelay); break;
    default: break;
    }
    return false;
}

void PinWindow::followPin(bool moved)
{
    placeHead();
    if (m_bar->isVisible())
        placeBar();
    if (m_editor)
        m_editor->placeBar();
    // Only the zoom badge goes with the pin; a tooltip belongs to the button it was shown for and
    // is not moved here.
    if (m_hintShowsZoom)
        placeZoomLevel();
    // The ring was laid out round the head's old place. A corner drag can move the pin's origin as
    // well, but it closes the ring on its own.
    if (moved && !m_resizeAnchor)
        closeRing();
}

void PinWindow::raiseChrome()
{
    // The window manager raises the pin alone; what goes with it is raised after it by hand.
    for (QWidget *w : {static_cast<QWidget *>(m_bar.get()), static_cast<QWidget *>(m_head.get()),
                       static_cast<QWidget *>(m_hint.get())})
        if (w->isVisible())
            w->raise();
    // Ring and editor toolbar are raised last and so end up above bar, head and hint.
    if (m_ring)
        m_ring->raise();
    if (m_editor)
        m_editor->panel()->raise();
}

// --- output ---------------------------------------------------------------------------------------

void PinWindow::copy()
{
    if (!finishEditing())
        return;
    if (onCopy)
        onCopy(m_image);
}

void PinWindow::save()
{
    if (!finishEditing())
        return;
    // Repeated requests start one save only.
    if (m_isSaving)
        return;
    // Set only after the edit has finished, so a save given up because of the editor does not
    // block the next one.
    m_isSaving = true;
    if (onSave)
        onSave(m_image);
}

void PinWindow::saveAs()
{
    if (!finishEditing())
        return;
    if (onSaveAs)
        onSaveAs(m_image);
}

void PinWindow::perform(PinAction action)
{
    // The hint was for the button just pressed, which may vanish with the command.
    hideHint();
    switch (action) {
    case PinAction::edit: beginEditing(); break;
    case PinAction::copy: copy(); break;
    case PinAction::saveAs: saveAs(); break;
    case PinAction::actualSize: resetZoom(); break;
    case PinAction::arrangeRows:
    case PinAction::arrangeColumns:
        if (onArrange)
            onArrange(*this, action == PinAction::arrangeRows ? PinArrangement::horizontal : PinArrangement::vertical);
        break;
    case PinAction::close: close(); break;
    case PinAction::save: save(); break;
    }
}

// --- zoom -----------------------------------------------------------------------------------------

void PinWindow::setZoom(double zoom, QPointF unit, std::optional<QPointF> at)
{
    // `unit` names the point of the frame that stays put, as a fraction of its size: (0, 0) is the
    // top-left corner, (1, 1) the bottom-right. `at` gives that point's global place when it must
    // not be read from the current frame. At an end of the range the clamped value equals the
    // current zoom, and not even the badge shows.
    const double limited = zoomRange().clamp(zoom);
    if (limited == m_zoom)
        return;
    // A corner drag has synced once in beginResize() and works from its fixed anchor after that.
    if (!m_resizeAnchor)
        syncPanel();
    m_zoom = limited;
    const QRectF next =
        PinZoom::frameKeeping(QRectF(m_view->geometry()), PinZoom::sizeAt(m_baseSize, m_zoom), unit, at);
    movePanel(next.toRect());
    // Drawn at once instead of with the next paint event, so the new size does not stand with the
    // old contents.
    m_view->repaint();
    if (m_bar->isVisible())
        placeBar();
    m_bar->update(canArrangeNow(), m_zoom != 1);
    closeRing();
    showZoomLevel();
}

void PinWindow::zoomBy(double step)
{
    // An open editor was started for the view's current size, and its marks are kept together with
    // that size, so zooming waits until it is gone.
    if (isEditing())
        return;
    setZoom(m_zoom * PinZoom::stepFactor(step), QPointF(0, 0));
}

void PinWindow::resetZoom()
{
    if (isEditing())
        return;
    setZoom(1, QPointF(0, 0));
}

void PinWindow::beginResize(QPoint corner)
{
    if (isEditing())
        return;
    syncPanel();
    const QRectF f(m_view->geometry());
    const QPointF unit = PinZoom::oppositeCorner(corner);
    // The anchor is a fixed global point. For a 400×300 pin at (100, 50) and a unit of (1, 1) it
    // is (500, 350), and it stays there while the opposite corner is dragged.
    m_resizeAnchor = Anchor{QPointF(f.x() + f.width() * unit.x(), f.y() + f.height() * unit.y()), unit};
    m_ringOpen->stop();
    closeRing();
}

void PinWindow::resizeToward(QPointF globalPointer)
{
    if (!m_resizeAnchor)
        return;
    const Anchor a = *m_resizeAnchor;
    // Each step works out the zoom afresh from anchor and pointer, so no error builds up and a
    // pointer that returns brings the old size back.
    setZoom(PinZoom::resizeZoom(a.point, a.unit, globalPointer, m_baseSize), a.unit, a.point);
}

void PinWindow::endResize() { m_resizeAnchor.reset(); }

// --- editing --------------------------------------------------------------------------------------

void PinWindow::beginEditing()
{
    if (m_closed || m_editor)
        return;
    m_ringOpen->stop();
    closeRing();
    m_hintHide->stop();
    hideHint();
    m_bar->hide();
    // An edit cannot start at a size still on its way, so a running glide is cut short and the pin
    // jumps to its target.
    if (m_arrangeTarget) {
        if (m_glide)
            m_glide->stop();
        movePanel(whole(*m_arrangeTarget));
        m_arrangeTarget.reset();
    }
    const QSizeF size(m_view->size());
    // Marks stay movable only at the size they were made at; otherwise they are part of the picture.
    const bool reuse = !m_marks.empty() && m_marksSize == size;
    // An edit made at 400×300 and reopened at 600×450 starts from the picture with the marks drawn
    // in and an empty list. Zoomed back to 400×300 with no other edit finished in between, it gets
    // the clean picture and the movable marks again.
    const QImage base = reuse ? m_unmarked : m_image;
    m_editor = std::make_unique<PinEditor>(base, reuse ? m_marks : std::vector<Annotation>{}, m_view.get(),
                                           editorKeys ? editorKeys() : EditorCommand::defaultKeys());
    PinEditor *editor = m_editor.get();
    editor->onHint = [this, editor](std::optional<ToolbarHint> hint, QRectF over) {
        if (hint)
            showHint(*hint, over, m_editor.get() != editor || !editor->barAbove());
        else
            hideHint();
    };
    // Here the window manager does the moving; its steps come back as move events, and syncPanel()
    // takes them over into m_placed.
    editor->onEmptyPress = [this](QMouseEvent *) {
        if (QWindow *handle = m_view->windowHandle())
            handle->startSystemMove();
    };
    // `size` is kept from the start of the edit and becomes the size at which the marks may be
    // reused.
    editor->onFinish = [this, editor, size](std::optional<PinEditor::Result> result) {
        editFinished(editor, std::move(result), size);
    };
    m_view->setEditing(true);
    // With reused marks the view must show the picture without them, or they would appear twice,
    // once drawn in and once in the editor.
    showPicture(base);
    editor->start();
}

// No open edit counts as finished. Otherwise the editor's finish leads to editFinished(), which
// updates m_image before the caller reads it; on false the callers drop their command.
bool PinWindow::finishEditing() { return m_editor ? m_editor->finish(true) : true; }

void PinWindow::editFinished(PinEditor *editor, std::optional<PinEditor::Result> result, QSizeF size)
{
    // An editor that has already been let go must not change the pin's picture.
    if (m_editor.get() != editor)
        return;
    // Still inside the editor's own finish: it goes once that has returned.
    m_editor.release()->deleteLater();
    m_view->setEditing(false);
    m_view->setFocus(Qt::OtherFocusReason);
    // `editor` is still valid here, as its deletion waits for the event loop. Without a result the
    // earlier picture and marks stay, and m_image goes back on show in place of the base.
    if (result) {
        m_unmarked = editor->base();
        m_marks = std::move(result->marks);
        m_marksSize = size;
        m_image = result->image;
    }
    showPicture(m_image);
    if (!m_closed) {
        showBar();
        scheduleHideCheck(afterEditDelay);
    }
}

void PinWindow::showPicture(const QImage &image) { m_view->setPicture(image); }

// --- arranging ------------------------------------------------------------------------------------

void PinWindow::arrange(const QRectF &target)
{
    if (m_closed || !finishEditing())
        return;
    syncPanel();
    closeRing();
    m_ringOpen->stop();
    m_bar->hide();
    // Only the target's width sets the zoom; the height follows from the pin's own size. A target
    // 200 wide for a pin 400 wide at zoom 1 gives 0.5, and past the allowed range the pin ends at
    // another size than the target's.
    m_zoom = zoomRange().clamp(target.width() / (m_baseSize.width() < 1 ? 1 : m_baseSize.width()));
    const QSizeF size = PinZoom::sizeAt(m_baseSize, m_zoom);
    const QRect end(QPoint(int(std::round(target.left())), int(std::round(target.top()))), size.toSize());
    if (m_glide)
        m_glide->stop();
    if (m_env.reducesMotion()) {
        m_arrangeTarget.reset();
        movePanel(end);
        return;
    }
    // Set before the first step, so frame() already answers with the end and syncPanel() leaves
    // the steps between alone.
    m_arrangeTarget = QRectF(end);
    m_glide = new QPropertyAnimation(m_view.get(), "geometry", this);
    m_glide->setDuration(glideMillis);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_glide->setEasingCurve(curve);
    m_glide->setEndValue(end);
    QPropertyAnimation *glide = m_glide;
    connect(m_glide, &QPropertyAnimation::finished, this, [this, glide, end] {
        // A later arrange() may have put another glide and target in place; this one clears only
        // what is still its own.
        if (m_glide == glide)
            m_glide = nullptr;
        glide->deleteLater();
        if (m_arrangeTarget == QRectF(end))
            m_arrangeTarget.reset();
        // The animation sets the geometry past movePanel(), so the place is recorded when it ends.
        m_placed = m_view->pos();
        placeHead();
    });
    m_glide->start();
}

// --- the bar --------------------------------------------------------------------------------------

QRectF PinWindow::visibleFrame(const QRectF &around) const
{
    // Only a view on show is asked for its screen; until then the centre of `around` decides. With
    // no screen at all, `around` itself serves as the limit.
    QScreen *screen = m_view->isVisible() && m_view->screen() ? m_view->screen() : screenContaining(around.center());
    return screen ? QRectF(screen->availableGeometry()) : around;
}

void PinWindow::showBar()
{
    if (m_closed || m_editor)
        return;
    refreshBar();
    placeBar();
    m_bar->show();
    m_bar->raise();
}

void PinWindow::placeBar()
{
    const QRectF pin(m_view->geometry());
    m_bar->setGeometry(PinChrome::bar(pin, QSizeF(m_bar->barSize()), visibleFrame(pin)).frame.toRect());
}

void PinWindow::refreshBar() { m_bar->update(canArrangeNow(), m_zoom != 1); }

void PinWindow::scheduleHideCheck(std::chrono::milliseconds delay) { m_hideCheck->start(delay); }

void PinWindow::hideCheck()
{
    if (m_closed)
        return;
    const QPointF p = m_env.pointer();
    const std::optional<QRectF> bar = m_bar->isVisible() ? std::optional(QRectF(m_bar->geometry())) : std::nullopt;
    const bool inRing = m_ring && m_ring->isInside(p, 4);
    // While the pointer is on the pin, the bar, the head or the ring, the check sets itself up
    // again every 350 ms; it ends when it hides the bar. A hidden bar's old geometry does not
    // count.
    if (PinChrome::keepsBar(p, QRectF(m_view->geometry()), bar, m_head->containsGlobal(p), inRing)) {
        scheduleHideCheck(leaveDelay);
        return;
    }
    m_bar->hide();
}

// --- the head -------------------------------------------------------------------------------------

void PinWindow::placeHead()
{
    const QRectF f(m_view->geometry());
    const double s = PinHeadShape::scale(f.size());
    const bool hidden = PinHeadShape::hidden(f.size());
    m_head->setScale(s, hidden);
    QScreen *screen = nullptr;
    for (QScreen *candidate : QGuiApplication::screens()) {
        // The screen is the first one that holds the pin's top-left corner, with a point of slack:
        // a screen starting at (0, 0) still takes a corner at (-1, -1).
        if (QRectF(candidate->geometry()).adjusted(-1, -1, 1, 1).contains(f.topLeft())) {
            screen = candidate;
            break;
        }
    }
    if (!screen)
        screen = m_view->screen() ? m_view->screen() : QGuiApplication::primaryScreen();
    const std::optional<QRectF> visible = screen ? std::optional(QRectF(screen->availableGeometry())) : std::nullopt;
    const QPointF o = PinHeadShape::origin(f, s, visible);
    m_head->move(int(std::round(o.x())), int(std::round(o.y())));
    m_head->renderArt();
    // For a pin not on show the head is only put in place; show() brings it up.
    if (!m_view->isVisible() || m_closed)
        return;
    if (hidden)
        m_head->hide();
    else if (m_head->isHidden())
        m_head->place(m_head->geometry());
}

// --- the tooltip and the zoom badge ---------------------------------------------------------------

void PinWindow::showHint(const ToolbarHint &hint, const QRectF &beside, bool preferAbove)
{
    // Tooltip and zoom badge share one window, so a badge's timer still running would take this
    // tooltip away, and a set m_hintShowsZoom would let followPin() overwrite it.
    m_hintHide->stop();
    m_hintShowsZoom = false;
    QScreen *screen = screenContaining(beside.center());
    const std::optional<QRectF> visible = screen ? std::optional(QRectF(screen->availableGeometry())) : std::nullopt;
    const double w = m_hint->fill(hint);
    m_hint->place(whole(PinChrome::hint(beside, w, visible, preferAbove)));
}

void PinWindow::hideHint()
{
    m_hintShowsZoom = false;
    m_hint->hide();
}

void PinWindow::placeZoomLevel()
{
    const double w = m_hint->fill(ToolbarHint{PinChrome::zoomText(m_zoom), {}});
    m_hint->place(whole(PinChrome::zoomBadge(QRectF(m_view->geometry()), w)));
    m_hintShowsZoom = true;
}

void PinWindow::showZoomLevel()
{
    placeZoomLevel();
    // Each zoom step starts the time again, so the badge goes 900 ms after the last one.
    m_hintHide->start(badgeTime);
}

// --- the ring menu --------------------------------------------------------------------------------

void PinWindow::scheduleRingOpen()
{
    if (m_ring || m_editor)
        return;
    m_ringOpen->start(ringDelay);
}

void PinWindow::openRing()
{
    if (m_ring || m_head->isHiddenBySize() || m_head->isHidden())
        return;
    const double s = m_head->scale();
    const QPointF ball = PinHeadShape::ball(QPointF(m_head->pos()), s);
    const bool arrange = canArrangeNow();
    QList<PinRing::Item> items;
    for (PinAction action : PinActions::ringOrder()) {
        bool enabled = true;
        // A command that would change nothing keeps its disc but is disabled, so the others stay
        // where they are.
        if (action == PinAction::actualSize)
            enabled = m_zoom != 1;
        else if (action == PinAction::arrangeRows || action == PinAction::arrangeColumns)
            enabled = arrange;
        items.append({action, enabled});
    }
    QScreen *screen = screenContaining(ball);
    const std::optional<QRectF> usable = screen ? std::optional(QRectF(screen->availableGeometry())) : std::nullopt;
    m_ring = std::make_unique<PinRing>(items, ball, PinHeadShape::ballRadius * s, usable, m_env.pointer);
    PinRing *ring = m_ring.get();
    ring->onHover = [this, ring](std::optional<ToolbarHint> hint, QRectF over) {
        // Discs in the upper half ask for their hint above, the rest below, which keeps it off the
        // ring. With the centre at y 300, a disc at 250 has its hint above.
        if (hint)
            showHint(*hint, over, over.center().y() < ring->layout().center.y());
        else
            hideHint();
    };
    ring->onAction = [this](PinAction action) { perform(action); };
    ring->onClose = [this, ring] {
        // The ring has closed itself and is still running its own code, so it is let go here and
        // deleted later.
        if (m_ring.get() == ring)
            m_ring.release()->deleteLater();
        hideHint();
    };
    ring->open(m_env.reducesMotion());
}

void PinWindow::closeRing()
{
    if (!m_ring)
        return;
    // Released first, so the ring's onClose finds m_ring empty and leaves the deletion to this
    // method.
    PinRing *ring = m_ring.release();
    ring->closeRing();
    ring->deleteLater();
    hideHint();
}
