/*
 * Runs one selection from the first panel to its single outcome. show() builds a panel and a
 * surface for each screen, asks for the screens' pictures, and starts the search for windows;
 * reveal() then puts the panels up when no picture is pending or the wait has run out, and takes
 * the keyboard. finish() is the one way out for a choice, a cancel, a refused capture or a change
 * of screens. Since pictures, window lists and timers can come back late, their handlers test
 * m_finished before they act.
 */
#include "Selection/SelectionOverlay.h"

#include "Common/ScreenContaining.h"

#include "Common/WorkPools.h"
#include "Desktop.h"
#include "Geometry/ScreenGeometry.h"
#include "Selection/LoupeRefresh.h"
#include "Selection/OverlayWindow.h"
#include "Selection/SelectionLog.h"
#include "Selection/SelectionSurface.h"
#include "Selection/SelectionViews.h"
#include "WindowServer.h"

#include <algorithm>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// Used for log lines only. A target that is not a window is read as a display, with its rectangle
// added when it has one.
QString describe(const CaptureTarget &target)
{
    if (const auto *w = target.asWindow())
        return QStringLiteral("window(%1)").arg(w->windowID);
    const auto *d = target.asDisplay();
    QString text = QStringLiteral("display(%1").arg(d->displayID);
    if (d->rect)
        text += QStringLiteral(", %1,%2 %3x%4")
                    .arg(d->rect->x())
                    .arg(d->rect->y())
                    .arg(d->rect->width())
                    .arg(d->rect->height());
    return text + QLatin1Char(')');
}

QString caseName(CaptureAction action)
{
    switch (CaptureAction::Value(action)) {
    case CaptureAction::quickCopy: return QStringLiteral("quickCopy");
    case CaptureAction::quickSave: return QStringLiteral("quickSave");
    case CaptureAction::quickEdit: return QStringLiteral("quickEdit");
    case CaptureAction::quickPin: return QStringLiteral("quickPin");
    case CaptureAction::quickText: return QStringLiteral("quickText");
    case CaptureAction::scrollCopy: return QStringLiteral("scrollCopy");
    case CaptureAction::scrollSave: return QStringLiteral("scrollSave");
    case CaptureAction::record: return QStringLiteral("record");
    case CaptureAction::history: return QStringLiteral("history");
    }
    // Reached only by a value outside the cases above; the raw number still makes the log line
    // useful.
    return QString::number(action.rawValue());
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

SelectionPlatform SelectionPlatform::system()
{
    SelectionPlatform p;
    p.screenshot = [](const CaptureTarget &t) { return CaptureEngine::capture(t); };
    p.windowCandidates = [] { return CaptureEngine::windowCandidates(); };
    p.isUserDeclined = [](const std::exception_ptr &e) { return CaptureEngine::isUserDeclined(e); };
    p.displayID = [](const QScreen *s) { return WindowServer::system()->displayID(s); };
    p.pointer = [] { return QPointF(QCursor::pos()); };
    p.frontmost = [] { return Desktop::system().focus().frontmost(); };
    // The lambda shares ownership of the live patch, and so does the task it starts, so a read
    // still running on the pool keeps the patch alive after the overlay and its platform are gone.
    // Note that read takes the skipped windows before the underlying image, the reverse of
    // livePixels.
    std::shared_ptr<LivePatch> live = Desktop::system().makeLivePatch();
    p.livePixels = [live](uint32_t displayID, const QRect &pixels, const QImage &under, const QSet<uint32_t> &skipped) {
        return runTask(WorkPools::capture(), [live, displayID, pixels, under, skipped] {
            return live->read(displayID, pixels, skipped, under);
        });
    };
    return p;
}

SelectionOverlay::SelectionOverlay(CaptureAction action, bool freezes, Completion onComplete, ErrorHandler onError,
                                   SelectionPlatform platform, QObject *parent)
    : QObject(parent)
    , m_action(action)
    , m_onComplete(std::move(onComplete))
    , m_onError(std::move(onError))
    , m_platform(std::move(platform))
    , m_freezes(freezes && action.freezesScreen())
{}

// finish() empties the list, so panels are left here only when the overlay is destroyed before it
// has finished. The completion is not called in that case.
SelectionOverlay::~SelectionOverlay()
{
    for (const Entry &e : std::as_const(m_overlays))
        delete e.window;
}

QList<SelectionSurface *> SelectionOverlay::surfaces() const
{
    QList<SelectionSurface *> list;
    for (const Entry &e : m_overlays)
        list.append(e.surface);
    return list;
}

QList<OverlayWindow *> SelectionOverlay::panels() const
{
    QList<OverlayWindow *> list;
    for (const Entry &e : m_overlays)
        list.append(e.window);
    return list;
}

// The pointer leads into m_overlays and is valid only until that list changes, so it must not be
// kept across finish(). Null for a surface that is not in the list, including a null one.
const SelectionOverlay::Entry *SelectionOverlay::entryOf(const SelectionSurface *surface) const
{
    for (const Entry &e : m_overlays) {
        if (e.surface == surface)
            return &e;
    }
    return nullptr;
}

QScreen *SelectionOverlay::screenAt(QPointF global) const { return screenContaining(global); }

void SelectionOverlay::show()
{
    if (m_finished || !m_overlays.isEmpty())
        return;
    const std::optional<RunningApplication> front = m_platform.frontmost();
    // An application set by the caller wins over the one found in front. finish() gives the focus
    // back to it on a cancel.
    m_ownerAtStart = previousApp ? previousApp : front;
    const QPointF pointer = m_platform.pointer();
    QScreen *mouseScreen = screenAt(pointer);

    for (QScreen *screen : QGuiApplication::screens()) {
        auto *panel = new OverlayWindow(screen);
        const QRect frame = screen->geometry();
        const QRect visible = screen->availableGeometry();
        // The room a desktop panel reserves at the top or the bottom, should one do so.
        const double top = std::max(0, visible.top() - frame.top());
        // Computed from y plus height, as QRect::bottom() is one less than the true edge. On a
        // screen at y 0 with height 1080 and an available area at y 28 with height 1012, top is 28
        // and bottom is 1080 - 1040 = 40.
        const double bottom = std::max(0, (frame.y() + frame.height()) - (visible.y() + visible.height()));
        auto *surface = new SelectionSurface(frame.size(), m_action, top, bottom, panel);
        surface->overlay = this;
        surface->setShowsHint(mouseScreen == screen);
        // The callback holds a guarded pointer because a surface can outlive the overlay: finish()
        // may leave its panel to the in-place editor.
        QPointer<SelectionOverlay> self(this);
        surface->onOptionsChange = [self] {
            if (self)
                self->applyOptions();
        };
        panel->winId(); // a native window now, so the surface knows its device pixels before showing
        m_overlays.append({panel, surface, screen, m_platform.displayID(screen)});
    }
    if (m_overlays.isEmpty()) {
        // Without a screen the completion runs before show() returns, and nothing has been
        // installed or connected yet that would need undoing.
        finish(std::nullopt);
        return;
    }
    // The first panel is the fallback when the pointer is on no known screen; otherwise the panel
    // under the pointer gets the keyboard. The entry is copied, so finish() has to reset it
    // separately.
    m_keyOverlay = m_overlays.first();
    for (const Entry &e : std::as_const(m_overlays)) {
        if (mouseScreen && e.screen == mouseScreen)
            m_keyOverlay = e;
    }
    for (const Entry &e : std::as_const(m_overlays)) {
        // Surfaces work in points of their own screen: a pointer at (2000, 300) on a screen whose
        // corner is at (1920, 0) becomes (80, 300).
        if (mouseScreen && e.screen == mouseScreen)
            e.surface->trackPointer(pointer - QPointF(e.screen->geometry().topLeft()));
    }
    // Every screen's picture is taken now, before any panel shows: later captures would have to
    // take the panels off the screen.
    for (const Entry &e : std::as_const(m_overlays))
        loadSnapshot(e.surface);
    // The count is zero here when no screen has a display ID to capture. Otherwise the last
    // picture or the timer reveals the panels, whichever comes first; the later call finds
    // m_revealed set and does nothing.
    if (m_snapshotsPending == 0)
        reveal();
    else
        QTimer::singleShot(m_platform.snapshotWait, this, [this] { reveal(); });

    SelectionLog::write([&] {
        return QStringLiteral("show action=%1 screens=%2 front=%3 ")
                   .arg(caseName(m_action))
                   .arg(m_overlays.size())
                   .arg(front && !front->name.isEmpty() ? front->name : QStringLiteral("?"))
               + SelectionLog::focus();
    });
    if (SelectionLog::isEnabled()) {
        QTimer::singleShot(400, this, [this] {
            if (!m_finished)
                SelectionLog::write([] { return QStringLiteral("0.4s after show ") + SelectionLog::focus(); });
        });
    }

    // Installed on the application, so keys are seen whichever panel has the focus; ownsWidget()
    // keeps other windows' keys out of it.
    qApp->installEventFilter(this);
    // Panel sizes, screen offsets and pictures are all fixed in show(), so any change of the
    // screens cancels the selection instead of adapting it.
    const auto screensChanged = [this] { finish(std::nullopt); };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, screensChanged);
    for (QScreen *screen : QGuiApplication::screens())
        connect(screen, &QScreen::geometryChanged, this, screensChanged);

    // A scrolling capture does not load the window list, so m_candidatesReady stays false for it.
    if (!m_action.scrolls())
        loadCandidates();
}

void SelectionOverlay::loadSnapshot(SelectionSurface *surface)
{
    if (m_finished || m_snapshotsRequested.contains(surface))
        return;
    // Marked before the display is looked up, so a screen without an ID is not tried again. The
    // pending count rises only for a request that is really sent, since each one must be matched
    // by a decrement.
    m_snapshotsRequested.insert(surface);
    const Entry *entry = entryOf(surface);
    if (!entry || !entry->displayID)
        return;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    const uint32_t id = *entry->displayID;
    ++m_snapshotsPending;
    QPointer<SelectionSurface> weakSurface(surface);
    // Reported here unless the overlay is gone by then.
    m_platform.screenshot(CaptureTarget::display(id))
        .then(this, [this, weakSurface, started](QFuture<CaptureEngine::Shot> future) {
            // Counted down before any return, so success and failure both see the number still
            // outstanding. A request missed here would hold the panels back until the timer.
            --m_snapshotsPending;
            if (m_finished)
                return;
            CaptureEngine::Shot shot;
            try {
                // result() rethrows what the capture threw, which is how a refusal reaches
                // snapshotFailed().
                shot = future.result();
            } catch (...) {
                snapshotFailed(std::current_exception());
                return;
            }
            snapshotArrived(weakSurface, shot, started);
            // Comes after snapshotArrived(), so the last picture is already in its surface when
            // the panels show.
            if (m_snapshotsPending == 0)
                reveal();
        });
}

void SelectionOverlay::snapshotArrived(SelectionSurface *surface, const CaptureEngine::Shot &shot, qint64 startedMs)
{
    // The surface may be gone by now. A freezing overlay shows the picture as frozen content and
    // an opaque panel as its backdrop; a translucent panel that does not freeze shows neither, but
    // still gets the snapshot below.
    if (surface) {
        if (m_freezes)
            surface->setFrozen(shot.image);
        else if (const Entry *e = entryOf(surface); e && !e->window->isTranslucent())
            surface->backdrop()->setImage(shot.image); // an opaque panel shows the screen as it was
    }
    SelectionLog::write([&] {
        const Entry *e = entryOf(surface);
        return QStringLiteral("snapshot display=%1 frozen=%2 after %3ms")
            .arg(e && e->displayID ? QString::number(*e->displayID) : QStringLiteral("?"))
            .arg(m_freezes ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(QDateTime::currentMSecsSinceEpoch() - startedMs);
    });
    if (surface)
        surface->setSnapshot(PixelSnapshot::make(shot.image, shot.scale));
}

void SelectionOverlay::snapshotFailed(const std::exception_ptr &error)
{
    // An empty std::function throws when called, so it is tested first. A refusal ends the whole
    // selection; any other failure costs only this screen its picture and still lets the last
    // answer reveal the panels.
    if (m_platform.isUserDeclined && m_platform.isUserDeclined(error)) {
        declined(error);
        return;
    }
    // The screen simply has no frozen picture and no loupe source.
    if (m_snapshotsPending == 0)
        reveal();
}

void SelectionOverlay::declined(const std::exception_ptr &error)
{
    // Copied first because finish() runs the completion, after which no member should be needed.
    // The completion therefore gets its empty result before the error handler runs, and the focus
    // is not handed back.
    const ErrorHandler onError = m_onError;
    finish(std::nullopt, true);
    if (onError)
        onError(error);
}

void SelectionOverlay::reveal()
{
    if (m_revealed || m_finished)
        return;
    m_revealed = true;
    for (const Entry &e : std::as_const(m_overlays)) {
        e.window->show();
        e.window->raise();
    }
    takeKeyboard();
    keepLoupeCurrent();
}

void SelectionOverlay::keepLoupeCurrent()
{
    // A frozen or opaque panel shows the picture the loupe already reads; only a translucent one
    // lets the screen change beneath it.
    if (m_freezes || !m_action.freezesScreen() || m_loupeRefresh || !m_platform.livePixels)
        return;
    // One translucent panel is enough to start the refresh; the target callback below then passes
    // over the opaque ones.
    if (std::none_of(m_overlays.cbegin(), m_overlays.cend(), [](const Entry &e) { return e.window->isTranslucent(); }))
        return;
    QPointer<SelectionOverlay> self(this);
    // The first callback says where to read, as a surface, a point on its screen and a display, or
    // nothing when the pointer is on no suitable panel. The second fetches the pixels. Both guard
    // against the overlay being gone, the second by answering with a null image that is ready at
    // once.
    m_loupeRefresh = new LoupeRefresh(
        [self]() -> std::optional<LoupeRefresh::Target> {
            if (!self || self->m_finished)
                return std::nullopt;
            const QPointF pointer = self->m_platform.pointer();
            QScreen *screen = self->screenAt(pointer);
            for (const Entry &e : std::as_const(self->m_overlays)) {
                if (screen && e.screen == screen && e.displayID && e.window->isTranslucent())
                    return LoupeRefresh::Target{e.surface, pointer - QPointF(screen->geometry().topLeft()),
                                                *e.displayID};
            }
            return std::nullopt;
        },
        [self](uint32_t displayID, const QRect &pixels, const QImage &under) {
            if (!self)
                return QtFuture::makeReadyFuture(QImage());
            // The panels' own window IDs are passed as windows to skip, so the loupe reads the
            // screen beneath them and not their dimming. They are gathered on each read.
            QSet<uint32_t> panels;
            for (const Entry &e : std::as_const(self->m_overlays))
                panels.insert(uint32_t(e.window->winId()));
            return self->m_platform.livePixels(displayID, pixels, under, panels);
        },
        this);
    m_loupeRefresh->start();
}

void SelectionOverlay::takeKeyboard()
{
    if (m_finished || !m_keyOverlay)
        return;
    OverlayWindow *panel = m_keyOverlay->window;
    SelectionSurface *surface = m_keyOverlay->surface;
    // Activation and Qt's own grab happen once, while the request to the desktop below is
    // repeated. The flag also tells finish() that there is a grab to release.
    if (!m_tookKeyboard) {
        m_tookKeyboard = true;
        panel->activateWindow();
        panel->raise();
        surface->setFocus(Qt::OtherFocusReason);
        surface->grabKeyboard();
        SelectionLog::write([&] { return QStringLiteral("took keyboard ") + SelectionLog::focus(surface); });
    }
    // Another client may hold the keyboard for a moment (a menu closing, the hot key's own grab):
    // try again for about a second.
    QWindow *handle = panel->windowHandle();
    if (Desktop::system().appWindows().takeKeyboard(handle))
        return;
    // Twenty attempts in all: the first call and 19 repeats 50 ms apart, 950 ms together. After
    // that it gives up without ending the selection.
    if (++m_keyboardTries < 20)
        QTimer::singleShot(50, this, [this] { takeKeyboard(); });
}

void SelectionOverlay::loadCandidates()
{
    runTask(WorkPools::capture(), m_platform.windowCandidates)
        .then(this, [this](QFuture<QList<WindowCandidate>> future) {
            if (m_finished)
                return;
            QList<WindowCandidate> list;
            try {
                list = future.result();
            } catch (...) {
                const std::exception_ptr error = std::current_exception();
                if (m_platform.isUserDeclined && m_platform.isUserDeclined(error)) {
                    declined(error);
                    return;
                }
                // Any failure other than a refusal counts as an empty list, and the list is still
                // marked ready, so a click is not left waiting for windows that will not come.
                list.clear();
            }
            m_candidates = list;
            m_candidatesReady = true;
            SelectionLog::write(
                [&] { return QStringLiteral("candidates %1 ").arg(m_candidates.size()) + SelectionLog::focus(); });
            // The highlight is brought up to date with the new list before a parked click is
            // resolved. The parked surface is cleared before chooseHovered() so the same click
            // cannot be taken twice; it is null if the surface has died meanwhile.
            updateHoveredWindow();
            if (SelectionSurface *parked = m_pendingClickSurface) {
                m_pendingClickSurface = nullptr;
                chooseHovered(parked, m_pendingClickPoint);
            }
        });
}

bool SelectionOverlay::ownsWidget(QObject *object) const
{
    // The application filter also sees events sent to QWindow objects; the cast turns those away,
    // so only widgets inside one of the panels count.
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return false;
    const QWidget *top = widget->window();
    for (const Entry &e : m_overlays) {
        if (e.window == top)
            return true;
    }
    return false;
}

bool SelectionOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || m_finished
        || !ownsWidget(watched))
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // On release the real keyboard state is asked, because the other Shift key may still be down.
    // The event is passed on in either case, unlike other key presses, which stop here when
    // handleKey() uses them.
    if (key->key() == Qt::Key_Shift) {
        // Shift is read wherever the keyboard is, so a drag on another screen follows it at once.
        const bool held =
            event->type() == QEvent::KeyPress || (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
        for (const Entry &e : std::as_const(m_overlays))
            e.surface->updateShift(held);
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return handleKey(key);
    return false;
}

void SelectionOverlay::finish(std::optional<SelectionResult> result, bool suppressRestoreFocus)
{
    if (m_finished)
        return;
    SelectionLog::write([&] {
        return QStringLiteral("finish ")
               + (result ? describe(result->target) + QLatin1Char(' ') + describe(result->region)
                         : QStringLiteral("cancelled"));
    });
    // Set before the teardown, so anything that calls back into finish() from here on returns at
    // once and the completion runs a single time.
    m_finished = true;
    m_pendingClickSurface = nullptr;
    if (m_loupeRefresh)
        m_loupeRefresh->stop();
    qApp->removeEventFilter(this);
    disconnect(qGuiApp, nullptr, this, nullptr);
    for (QScreen *screen : QGuiApplication::screens())
        disconnect(screen, nullptr, this, nullptr);
    if (m_keyOverlay && m_tookKeyboard) {
        m_keyOverlay->surface->releaseKeyboard();
        if (QWindow *handle = m_keyOverlay->window->windowHandle())
            handle->setKeyboardGrabEnabled(false);
    }

    // The frozen picture has to be fetched while the surfaces are still listed. The null test
    // matters: a screen that has gone would otherwise match a result without one.
    if (result) {
        for (const Entry &e : std::as_const(m_overlays)) {
            if (e.screen && e.screen == result->screen)
                result->frozen = e.surface->frozen();
        }
    }
    for (const Entry &e : std::as_const(m_overlays)) {
        // With an action that opens the editor, the chosen screen's panel stays up and goes to the
        // receiver through result->window. A result that already carries a window keeps it, and
        // then every panel is closed.
        if (result && m_action.opensEditor() && !result->window && e.screen && e.screen == result->screen) {
            e.surface->setCursor(Qt::ArrowCursor);
            e.surface->overlay = nullptr; // the panel's new owner handles its events from now on
            result->window = e.window;
            continue;
        }
        // Hidden at once but deleted later, since finish() may be running inside an event handler
        // of this very panel.
        e.window->hide();
        e.window->deleteLater();
    }
    // Emptying the list also keeps the destructor from deleting the panel that was handed over.
    m_overlays.clear();
    m_keyOverlay.reset();
    if (!result && !suppressRestoreFocus && m_ownerAtStart)
        Desktop::system().focus().activate(*m_ownerAtStart);
    // A local copy, called last: the receiver may let go of the overlay, so nothing here touches a
    // member afterwards.
    const Completion onComplete = m_onComplete;
    if (onComplete)
        onComplete(result);
}
