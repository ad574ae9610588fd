// Starts, busy tasks and the direct screenshot.
#include "Capture/CaptureCoordinator.h"

#include "Common/ScreenContaining.h"
#include "Common/WorkPools.h"
#include "Desk/EditorDesk.h"
#include "Desktop.h"
#include "Glass/Toast.h"
#include "Logging/Logging.h"
#include "Output/OutputFolder.h"
#include "ScreenAccess.h"
#include "Selection/SelectionResult.h"
#include "WindowServer.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPromise>
#include <QScreen>
#include <QTimer>

namespace {

// The frame of the screen that shows a whole display; none for any other target.
std::optional<QRectF> wholeDisplayFrame(const CaptureTarget &target)
{
    // A display target with a rect covers part of a display and has no whole-display frame.
    const auto *display = target.asDisplay();
    if (!display || display->rect)
        return std::nullopt;
    for (QScreen *screen : QGuiApplication::screens()) {
        if (WindowServer::system()->displayID(screen) == display->displayID)
            return QRectF(screen->geometry());
    }
    return std::nullopt;
}

} // namespace

CaptureCoordinator::CaptureCoordinator(std::unique_ptr<CaptureHost> host, Options options, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_options(options)
{}

// Desks that are already gone left a null QPointer, and deleting null does nothing. The rest go in
// the body, while m_host and the other members still exist.
CaptureCoordinator::~CaptureCoordinator()
{
    for (const QPointer<EditorDesk> &desk : std::as_const(m_desks))
        delete desk.data();
}

// --- starts -------------------------------------------------------------------------------------

void CaptureCoordinator::start(CaptureAction action, std::optional<CaptureTarget> directTarget)
{
    // The browser makes its own checks.
    if (action.showsHistory()) {
        m_host->showHistory();
        return;
    }
    // A refused start says nothing at all.
    if (m_host->isTerminating() || !m_host->activeSession().isIdle() || m_host->folder().isChoosing()
        || m_host->modalDepth() > 0 || QApplication::activeModalWidget())
        return;
    // Noted before the toast and the history browser close, since that can change which window is
    // active. Null when another app is in front.
    m_keyWindowAtStart =
        QGuiApplication::applicationState() == Qt::ApplicationActive ? QApplication::activeWindow() : nullptr;
    // The last check in this method. The toast and the history browser are closed after it, so a
    // refused start leaves both open.
    if (!ScreenAccess::system()->preflight()) {
        qCWarning(lcCapture) << "the session does not let the app read the screen";
        m_host->markCaptureDeclined();
        return;
    }
    m_host->refreshScreenPermission();
    m_host->toast().close();
    const std::optional<RunningApplication> beforeBrowser = m_host->closeHistoryBrowser();
    if (!directTarget) {
        startSelection(action, beforeBrowser);
        return;
    }
    if (action.records()) {
        recordDirectly(*directTarget, beforeBrowser);
        return;
    }
    takeScreenshot(*directTarget, action, beforeBrowser);
}

void CaptureCoordinator::fromMenu(std::optional<CaptureAction> tag)
{
    if (tag)
        start(*tag);
}

void CaptureCoordinator::fullScreenFromMenu(std::optional<CaptureAction> tag)
{
    if (!tag)
        return;
    // No screen under the pointer and a screen without a display id end the same way, in the
    // displayGone error.
    QScreen *screen = screenContaining(QCursor::pos());
    const auto displayID = screen ? WindowServer::system()->displayID(screen) : std::nullopt;
    if (!displayID) {
        m_host->showError(CaptureFailure(CaptureFailure::displayGone));
        return;
    }
    start(*tag, CaptureTarget::display(*displayID));
}

void CaptureCoordinator::recordDirectly(const CaptureTarget &target,
                                        const std::optional<RunningApplication> &previousApp)
{
    const auto *display = target.asDisplay();
    QScreen *screen = nullptr;
    for (QScreen *s : QGuiApplication::screens()) {
        if (display && WindowServer::system()->displayID(s) == display->displayID)
            screen = s;
    }
    // Order matters: a target that is no display leaves screen null, and the test stops before
    // display is dereferenced. A display with a rect is refused, since only a whole screen is
    // handed on.
    if (!screen || display->rect) {
        m_host->showError(CaptureFailure(CaptureFailure::displayGone));
        return;
    }
    if (onRecordSelection)
        onRecordSelection(SelectionResult(target, screen, QRectF(screen->geometry()),
                                          previousApp ? previousApp : Desktop::system().focus().frontmost()));
}

// --- busy tasks ---------------------------------------------------------------------------------

QUuid CaptureCoordinator::beginOneShot()
{
    const QUuid id = QUuid::createUuid();
    // The id is returned even when another flow holds the state. Such a task runs without the busy
    // state, and endOneShot later finds no match and changes nothing.
    if (m_host->activeSession().isIdle())
        m_host->setActiveSession(ActiveSession::makeBusy(id));
    return id;
}

// Takes the future rather than its value, so takeScreenshot gets here after a failure too. Without
// that the busy state would stay and start would refuse later captures.
void CaptureCoordinator::endOneShot(const QUuid &id, QFuture<void> road)
{
    // Every failure a road knows of was shown on its way; anything else is at least logged.
    try {
        // The road has finished by the time takeScreenshot's last step passes it in, so this does
        // not block; it rethrows a stored exception.
        road.waitForFinished();
    } catch (const std::exception &e) {
        qCWarning(lcCapture) << "a capture ended with an unexpected failure:" << e.what();
    } catch (...) {
        qCWarning(lcCapture) << "a capture ended with an unexpected failure";
    }
    // Another flow may have taken the state meanwhile; only our own busy state is cleared.
    const ActiveSession &session = m_host->activeSession();
    if (session.kind == ActiveSession::busy && session.busyID == id)
        m_host->setActiveSession(ActiveSession::makeIdle());
}

QFuture<void> CaptureCoordinator::reportCaptureError(const std::exception &error)
{
    // A declined capture is a matter of permission: it is marked at the host and no error is
    // shown.
    if (CaptureEngine::isUserDeclined(error)) {
        qCWarning(lcCapture) << "the session declined a screen capture";
        m_host->markCaptureDeclined();
        return QtFuture::makeReadyFuture();
    }
    return m_host->showError(error);
}

// --- the direct screenshot -----------------------------------------------------------------------

QFuture<void> CaptureCoordinator::takeScreenshot(const CaptureTarget &target, CaptureAction action,
                                                 const std::optional<RunningApplication> &previousApp)
{
    // Busy from here on, before the delay: with the default 85 ms, a second trigger 40 ms later
    // finds the state not idle, and start refuses it.
    const QUuid id = beginOneShot();
    // The menu or panel that started the capture must be off the screen first.
    auto delay = std::make_shared<QPromise<void>>();
    delay->start();
    // A timer rather than a sleep: the event loop must keep running for the menu to disappear.
    QTimer::singleShot(m_options.screenshotDelay, this, [delay] { delay->finish(); });
    return delay->future()
        .then(this, [this, target] { return screenshot(target); })
        .unwrap()
        .then(this,
              [this, target, action, previousApp](QFuture<CaptureEngine::Shot> captured) -> QFuture<void> {
                  CaptureEngine::Shot shot;
                  try {
                      // This step takes the future itself, so it also runs after a failed capture;
                      // result() then rethrows and the error is reported here.
                      shot = captured.result();
                  } catch (const std::exception &e) {
                      return reportCaptureError(e);
                  }
                  m_host->captureSucceeded();
                  const auto app = previousApp ? previousApp : Desktop::system().focus().frontmost();
                  const std::optional<QRectF> frame = wholeDisplayFrame(target);
                  // An edit opens its desk here too; nothing is delivered until the desk hands it out.
                  if (action.opensDesk()) {
                      // Without a whole-display frame the region starts at the origin, with the
                      // pixel size divided by the scale: a 2880×1800 image at scale 2 gives
                      // 1440×900.
                      const QRectF region =
                          frame.value_or(QRectF(QPointF(0, 0), QSizeF(shot.image.size()) / shot.scale));
                      openDesk(shot.image, shot.scale, region, screenContaining(region.center()), app, {}, false);
                      return QtFuture::makeReadyFuture();
                  }
                  return outputShot(shot.image, shot.scale, action, frame, app);
              })
        .unwrap()
        .then(this, [this, id](QFuture<void> road) { endOneShot(id, road); });
}

// --- the engine ---------------------------------------------------------------------------------

QFuture<CaptureEngine::Shot> CaptureCoordinator::screenshot(const CaptureTarget &target)
{
    return CaptureEngine::capture(target);
}

QFuture<QList<WindowCandidate>> CaptureCoordinator::windowCandidates()
{
    // Listing windows runs on the capture pool, not on the calling thread.
    return runTask(WorkPools::capture(), [] { return CaptureEngine::windowCandidates(); });
}
