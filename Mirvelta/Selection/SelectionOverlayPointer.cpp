// Pointer and keyboard of the selection overlay: the window under the pointer on every screen, and
// what a click, a drag or a key means.
#include "Selection/SelectionOverlay.h"

#include "Geometry/CanvasRatio.h"
#include "Selection/OverlayWindow.h"
#include "Selection/SelectionDrawing.h"
#include "Selection/SelectionLog.h"
#include "Selection/SelectionSurface.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace {

// Digit and keypad keys by their place on the keyboard (X keycodes of the evdev layout), as
// shortcuts count them, so Shift or another layout does not change which ratio a key picks.
std::optional<int> ratioByKeycode(quint32 keycode)
{
    // With Shift held, the key for 1 on the top row still arrives as keycode 10 and gives index 1,
    // although its key() may then be an exclamation mark. Keycodes not listed, such as those of
    // the digits 6 to 9, give no ratio.
    switch (keycode) {
    case 19:
    case 90: return 0; // 0, keypad 0
    case 10:
    case 87: return 1; // 1, keypad 1
    case 11:
    case 88: return 2;
    case 12:
    case 89: return 3;
    case 13:
    case 83: return 4;
    case 14:
    case 84: return 5;
    default: return std::nullopt;
    }
}

QString yesNo(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

// The smallest drag that mouseUp accepts for this action, in the surface's own coordinates. Both
// sides have to reach it: for a recording 64 × 64 passes, while 200 × 63 does not.
QSizeF SelectionOverlay::minimumRegion(CaptureAction action)
{
    if (action.scrolls())
        return {48, 100};
    if (action.records())
        return {64, 64};
    return {2, 2};
}

std::optional<int> SelectionOverlay::ratioKey(const QKeyEvent &event)
{
    // A non-zero scan code decides alone: if the table does not list it, there is no second try
    // through key(). Only events that carry no scan code, such as synthesized ones, are judged by
    // their Qt key.
    if (event.nativeScanCode() != 0)
        return ratioByKeycode(event.nativeScanCode());
    if (event.key() >= Qt::Key_0 && event.key() <= Qt::Key_5)
        return event.key() - Qt::Key_0;
    return std::nullopt;
}

// Recomputes m_hovered for `at`, or for the platform's pointer when no point is given, then pushes
// the outline, the hover target and the hint's visibility to each surface. Points are global here;
// the surfaces take local ones.
void SelectionOverlay::updateHoveredWindow(std::optional<QPointF> at)
{
    const QPointF p = at ? *at : m_platform.pointer();
    QScreen *mouseScreen = screenAt(p);
    // Stays empty when no overlay lies on the pointer's screen or its entry has no display ID. In
    // that case no window is picked below.
    std::optional<uint32_t> mouseDisplay;
    for (const Entry &e : std::as_const(m_overlays)) {
        if (mouseScreen && e.screen == mouseScreen)
            mouseDisplay = e.displayID;
    }
    m_hovered.reset();
    if (!m_action.scrolls() && mouseScreen && mouseDisplay) {
        // The first candidate that contains the point wins, so the order of m_candidates decides
        // between overlapping windows.
        for (const WindowCandidate &c : std::as_const(m_candidates)) {
            if (c.bounds.contains(p)) {
                m_hovered = c;
                break;
            }
        }
    }
    for (const Entry &e : std::as_const(m_overlays)) {
        SelectionSurface *s = e.surface;
        s->setShowsHint(mouseScreen && e.screen == mouseScreen);
        // While a drag is under way the outlines go, yet m_hovered has already been updated above
        // and stays valid for the code that reads it.
        if (m_action.scrolls() || m_drawingIn) {
            s->setWindowRect(std::nullopt);
            s->setHoverTarget(std::nullopt);
        } else if (m_hovered && e.displayID) {
            // Every screen shows its part of the window, so one spanning two screens is outlined on both.
            const QRectF local =
                m_hovered->bounds.translated(-QPointF(e.screen->geometry().topLeft())).intersected(QRectF(s->rect()));
            // For a window from x 1800 to 2200 and a screen that starts at 1920, the local part
            // runs from 0 to 280. A screen the window does not touch gets an empty rectangle,
            // which activeArea treats like none, but its hover target still names the window.
            s->setWindowRect(local.isEmpty() ? QRectF() : local);
            s->setHoverTarget(SelectionHoverTarget::windowNamed(m_hovered->title));
        } else if (m_candidatesReady && mouseScreen && e.screen == mouseScreen) {
            // The whole screen is offered only once the candidates are ready; before that, an
            // empty m_hovered does not yet mean that no window lies under the pointer.
            s->setWindowRect(QRectF(s->rect()));
            s->setHoverTarget(SelectionHoverTarget::wholeScreen());
        } else {
            s->setWindowRect(std::nullopt);
            s->setHoverTarget(std::nullopt);
        }
    }
}

// Resolves a click in one of three ways: the hovered window, a click kept for later, or the whole
// display. The hover is refreshed first so that the choice matches this point and not the last
// mouse move.
void SelectionOverlay::chooseHovered(SelectionSurface *surface, QPointF globalPoint)
{
    updateHoveredWindow(globalPoint);
    const Entry *entry = entryOf(surface);
    if (!entry || !entry->displayID || !entry->screen)
        return;
    if (m_hovered) {
        finish(SelectionResult(CaptureTarget::window(m_hovered->id), entry->screen, m_hovered->bounds, m_ownerAtStart,
                               {}, nullptr, m_hovered->alpha));
        return;
    }
    // Finishing now could capture the screen although a window was clicked, so the surface and the
    // point are kept instead. dragStarted drops the surface again if the user begins to draw.
    if (!m_candidatesReady) {
        m_pendingClickSurface = surface;
        m_pendingClickPoint = globalPoint;
        return;
    }
    finish(SelectionResult(CaptureTarget::display(*entry->displayID), entry->screen, QRectF(entry->screen->geometry()),
                           m_ownerAtStart));
}

void SelectionOverlay::mouseDown(SelectionSurface *surface, QPointF point)
{
    SelectionLog::write([&] {
        return QStringLiteral("mouseDown at (%1, %2) ").arg(point.x()).arg(point.y()) + SelectionLog::focus(surface);
    });
    // Must run before m_drawingIn is set, since with it set the call would clear the window
    // outline at once. This way the outline survives the press and goes only when dragStarted is
    // called.
    updateHoveredWindow();
    m_drawingIn = surface;
    // Both ends start at the same point. The surface's move handler ignores moves with the left
    // button held until dragFrom is set.
    surface->dragFrom = point;
    surface->dragTo = point;
    surface->setDragMoved(false);
    for (const Entry &e : std::as_const(m_overlays))
        e.surface->setShowsHint(e.surface == surface);
    surface->refreshMask();
}

void SelectionOverlay::mouseMoved(SelectionSurface *surface)
{
    // Takes the crosshair and loupe off the other screens, so that they show on one surface at a
    // time.
    for (const Entry &e : std::as_const(m_overlays)) {
        if (e.surface != surface)
            e.surface->trackPointer(std::nullopt);
    }
    loadSnapshot(surface);
    if (m_drawingIn)
        return;
    const std::optional<uint32_t> before = m_hovered ? std::optional<uint32_t>(m_hovered->id) : std::nullopt;
    updateHoveredWindow();
    const std::optional<uint32_t> after = m_hovered ? std::optional<uint32_t>(m_hovered->id) : std::nullopt;
    if (before != after) {
        SelectionLog::write([&] {
            const QString what = m_hovered ? m_hovered->title
                                                 + QStringLiteral(" (%1, %2, %3, %4)")
                                                       .arg(m_hovered->bounds.x())
                                                       .arg(m_hovered->bounds.y())
                                                       .arg(m_hovered->bounds.width())
                                                       .arg(m_hovered->bounds.height())
                                           : QStringLiteral("none");
            return QStringLiteral("hover ") + what + QLatin1Char(' ') + SelectionLog::focus(surface);
        });
    }
}

// Called by the surface once the pointer has moved far enough to count as a drag. From here on an
// earlier click that still waits for the candidates must not pick a window.
void SelectionOverlay::dragStarted(SelectionSurface *)
{
    SelectionLog::write([] { return QStringLiteral("drag started"); });
    m_pendingClickSurface = nullptr;
    for (const Entry &e : std::as_const(m_overlays)) {
        if (e.surface->windowRect())
            e.surface->setWindowRect(std::nullopt);
    }
}

void SelectionOverlay::mouseUp(SelectionSurface *surface)
{
    // Only the surface that took the press can end the drag, so a release without a matching press
    // changes nothing.
    if (!surface || m_drawingIn != surface)
        return;
    m_drawingIn = nullptr;
    // The rectangle, ratio and moved flag are read before the resets below, because dragRect gives
    // nothing once dragFrom and dragTo are cleared.
    const std::optional<QRectF> rect = surface->dragRect();
    const std::optional<AspectRatio> aspect = surface->dragRatio().aspect();
    const bool moved = surface->dragMoved();
    surface->dragFrom.reset();
    surface->dragTo.reset();
    surface->setDragMoved(false);
    surface->refreshMask();
    SelectionLog::write([&] {
        return QStringLiteral("mouseUp moved=%1 rect=%2 hovered=%3")
            .arg(yesNo(moved),
                 rect ? QStringLiteral("(%1, %2, %3, %4)")
                            .arg(rect->x())
                            .arg(rect->y())
                            .arg(rect->width())
                            .arg(rect->height())
                      : QStringLiteral("nil"),
                 m_hovered ? m_hovered->title : QStringLiteral("none"));
    });

    // The moved flag decides, not the final size: a drag that returns to its starting point is a
    // selection that is too small, not a click on the window beneath.
    if (moved) {
        const QSizeF minimum = minimumRegion(m_action);
        const Entry *entry = entryOf(surface);
        if (rect && rect->width() >= minimum.width() && rect->height() >= minimum.height() && entry && entry->displayID
            && entry->screen) {
            const QRectF r =
                SelectionDrawing::snapped(*rect, surface->backingScale()).intersected(QRectF(surface->rect()));
            // The target takes the rectangle in display coordinates and the region takes it in
            // global ones: (10, 20) on a screen that starts at (1920, 0) becomes (1930, 20).
            finish(SelectionResult(CaptureTarget::display(*entry->displayID, r), entry->screen,
                                   r.translated(QPointF(entry->screen->geometry().topLeft())), m_ownerAtStart, {},
                                   nullptr, 1, aspect));
            return;
        }
        // Too small: the overlay stays; scrolling and recording say so in the hint.
        surface->setSmallSelection(m_action.scrolls() || m_action.records());
        return;
    }
    // A scrolling capture needs a drawn region, so a plain click only brings up the hint.
    if (m_action.scrolls()) {
        surface->setSmallSelection(true);
        return;
    }
    chooseHovered(surface, m_platform.pointer());
}

bool SelectionOverlay::handleKey(QKeyEvent *event)
{
    // After finish the key is reported as not handled, so a late key cannot finish or change the
    // selection again.
    if (m_finished)
        return false;
    SelectionLog::write([&] {
        return QStringLiteral("key %1 active=%2")
            .arg(event->nativeScanCode() ? event->nativeScanCode() : quint32(event->key()))
            .arg(yesNo(QGuiApplication::applicationState() == Qt::ApplicationActive));
    });
    if (event->key() == Qt::Key_Escape) {
        finish(std::nullopt);
        return true;
    }
    const Qt::KeyboardModifiers blocking = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Shift is left out of the blocking modifiers because it is also held to draw a square; Ctrl+1
    // and the like pass through unhandled.
    if (m_action.choosesRatio() && !(event->modifiers() & blocking)) {
        const QList<CanvasRatio> ratios = CanvasRatio::allCases();
        // ratioKey can return up to 5 whatever the number of ratios, so the index is checked
        // against the list before use.
        if (const std::optional<int> index = ratioKey(*event); index && *index >= 0 && *index < ratios.size()) {
            // The ratio is stored before applyOptions, because each surface reads it back through
            // its own copy of the action.
            m_action.setSelectionRatio(ratios[*index]);
            applyOptions();
            return true;
        }
    }
    return false;
}

void SelectionOverlay::applyOptions()
{
    for (const Entry &e : std::as_const(m_overlays))
        e.surface->reloadOptions();
}
