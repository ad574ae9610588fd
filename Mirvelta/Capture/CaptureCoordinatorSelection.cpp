// The roads that begin with the selection overlay, and the picture of a finished selection.
#include "Capture/CaptureCoordinator.h"

#include "Common/WorkPools.h"
#include "Desktop.h"
#include "Logging/Logging.h"
#include "Selection/SelectionOverlay.h"

#include <algorithm>
#include <QElapsedTimer>
#include <QPromise>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// Leads a capture from the overlay to a picture and on to whatever its action asks for.
// startSelection registers the overlay as the active session, selectionCompleted clears it and
// picks a road, and the roads without an in-place editor share runShotRoad, which makes the
// picture, returns the focus and reports failures. The picture comes from shot, which prefers the
// frozen screen for displays and covered windows and otherwise captures afresh. One of the app's
// own windows is first brought back to its active look.
QFuture<void> done() { return QtFuture::makeReadyFuture(); }

} // namespace

void CaptureCoordinator::giveFocusBack(const std::optional<RunningApplication> &app)
{
    // Without a known app nothing happens. A refusal is only logged, since the capture itself
    // doesn't depend on it.
    if (app && !Desktop::system().focus().activate(*app))
        qCWarning(lcCapture) << "could not give the focus back to" << app->name;
}

void CaptureCoordinator::startSelection(CaptureAction action, std::optional<RunningApplication> previousApp)
{
    QPointer<CaptureCoordinator> self(this);
    // The completion callback needs the overlay, which doesn't exist until its constructor
    // returns. The shared holder is passed in empty and filled right after; being weak, it also
    // reads null once the overlay is deleted.
    auto overlayRef = std::make_shared<QPointer<SelectionOverlay>>();
    auto *overlay = new SelectionOverlay(
        action, m_host->freezesScreen(),
        [self, overlayRef, action](std::optional<SelectionResult> result) {
            if (self)
                self->selectionCompleted(*overlayRef, action, std::move(result));
        },
        [self](const std::exception_ptr &error) {
            if (!self || !error)
                return;
            // An exception_ptr has no readable type, so it is thrown again to tell standard
            // exceptions from unknown ones.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                self->reportCaptureError(e);
            } catch (...) {
                qCWarning(lcCapture) << "the selection overlay failed with an unknown error";
            }
        });
    *overlayRef = overlay;
    overlay->previousApp = std::move(previousApp);
    ActiveSession selecting;
    selecting.kind = ActiveSession::selecting;
    selecting.overlay = overlay;
    selecting.action = action;
    // The session is registered before the overlay is shown, so a completion finds itself as the
    // active one.
    m_host->setActiveSession(selecting);
    overlay->show();
}

void CaptureCoordinator::selectionCompleted(SelectionOverlay *overlay, CaptureAction action,
                                            std::optional<SelectionResult> result)
{
    // Goes idle only if this overlay is still the active one; a session that has replaced it must
    // not be cleared.
    if (overlay && m_host->activeSession().selection() == overlay)
        m_host->setActiveSession(ActiveSession::makeIdle());
    if (overlay)
        overlay->deleteLater();
    // No result means no selection was made: there is nothing to capture, and no error is
    // reported.
    if (!result)
        return;
    if (action.pins()) {
        pinCapture(*result);
        return;
    }
    if (action.recognizesText()) {
        recognizeCapture(*result);
        return;
    }
    if (action.opensDesk()) {
        deskCapture(*result);
        return;
    }
    // Recording and scrolling captures go on in their flows; copy and save open the in-place editor.
    if (action.records() || action.scrolls()) {
        // These flows don't use the panel left from the selection, so it is taken down before they
        // start.
        if (result->window) {
            result->window->hide();
            result->window->deleteLater();
        }
        if (action.scrolls() && onScrollSelection) {
            // The focus returns before the flow begins, so the flow starts with the earlier app in
            // front.
            giveFocusBack(result->previousApp);
            onScrollSelection(*result, action);
        }
        if (action.records() && onRecordSelection) {
            giveFocusBack(result->previousApp);
            onRecordSelection(*result);
        }
        return;
    }
    if (action.opensEditor()) {
        openEditor(*result, action);
        return;
    }
    deliverSelection(*result, action);
}

void CaptureCoordinator::deliverSelection(const SelectionResult &result, CaptureAction action)
{
    // The action is captured by value, as this runs long after the function has returned.
    runShotRoad(result, [this, action](const SelectionShot &picture, const std::optional<RunningApplication> &app) {
        return outputShot(picture.image, picture.scale, action, picture.region, app);
    });
}

void CaptureCoordinator::pinCapture(const SelectionResult &result)
{
    runShotRoad(result, [this](const SelectionShot &picture, const std::optional<RunningApplication> &app) {
        m_host->pin(picture.image, picture.region, picture.scale);
        // The history keeps the pixels only; it encodes them itself.
        finishDelivery(picture.image, {}, picture.scale, picture.region, app);
        return done();
    });
}

void CaptureCoordinator::runShotRoad(const SelectionResult &result, ShotRoad road)
{
    // Begun before any asynchronous work and ended in the last continuation with the same id, on
    // success and on failure alike.
    const QUuid id = beginOneShot();
    // The panel kept up for an editor is not needed: the selection goes out as it is.
    if (result.window) {
        result.window->hide();
        result.window->deleteLater();
    }
    const std::optional<RunningApplication> app = result.previousApp;
    shot(result)
        .then(this,
              [this, app, road = std::move(road)](QFuture<SelectionShot> f) -> QFuture<void> {
                  SelectionShot picture;
                  try {
                      picture = f.result();
                  } catch (const std::exception &e) {
                      giveFocusBack(app);
                      return reportCaptureError(e);
                  }
                  m_host->captureSucceeded();
                  giveFocusBack(app);
                  return road(picture, app);
              })
        .unwrap()
        .then(this, [this, id](QFuture<void> done) { endOneShot(id, done); });
}

// Three sources, in this order: a cut from the frozen screen for a display, the frozen look of a
// covered window, and a new capture. Problems come back as a failed future, so callers have one
// place to handle them.
QFuture<SelectionShot> CaptureCoordinator::shot(const SelectionResult &result)
{
    const QRectF frame = result.screen ? QRectF(result.screen->geometry()) : QRectF();
    const QRectF region = result.region;
    const QImage frozen = result.frozen;
    const CaptureTarget target = result.target;
    double fallbackScale = result.screen ? result.screen->devicePixelRatio() : 1;
    if (!frozen.isNull()) {
        const double scale = Delivery::frozenScale(frozen.width(), frame.width());
        if (const auto *display = target.asDisplay()) {
            // A display target without a rectangle means the whole screen, so the frozen image is
            // used uncut.
            if (!display->rect)
                return QtFuture::makeReadyFuture(SelectionShot{frozen, scale, region});
            const auto cut = CaptureEngine::crop(frozen, *display->rect, scale);
            // A cut that yields no image becomes an emptyFrame failure and not an empty picture.
            if (!cut)
                return failedTask<SelectionShot>(std::make_exception_ptr(CaptureFailure(CaptureFailure::emptyFrame)));
            return QtFuture::makeReadyFuture(SelectionShot{*cut, scale, region});
        }
        // A covered window shows best as the frozen screen showed it.
        if (!CaptureEngine::isFullyShown(target.asWindow()->windowID, result.windowAlpha)) {
            // The cut can throw; turning that into a failed future keeps the exception out of the
            // caller's stack.
            try {
                return QtFuture::makeReadyFuture(Delivery::frozenWindowShot(frozen, frame, region, scale));
            } catch (...) {
                return failedTask<SelectionShot>(std::current_exception());
            }
        }
        // A fully shown window is captured anew, but if it vanishes meanwhile the frozen image is
        // cut at this scale, not at the screen's ratio.
        fallbackScale = scale;
    }
    // A window of this app may have lost its active look to the overlay, so the capture waits
    // until it is redrawn.
    QFuture<void> redrawn = target.isWindow() ? restoreLookOfOwnWindow(target.asWindow()->windowID) : done();
    return redrawn.then(this, [this, target](QFuture<void>) { return screenshot(target); })
        .unwrap()
        .then(this, [frozen, frame, region, fallbackScale](QFuture<CaptureEngine::Shot> f) {
            try {
                const CaptureEngine::Shot fresh = f.result();
                return SelectionShot{fresh.image, fresh.scale, region};
            } catch (const CaptureFailure &e) {
                // Only a vanished window is replaced by the frozen picture; any other failure goes
                // on to the caller.
                if (e.kind() != CaptureFailure::windowGone)
                    throw;
            }
            // Gone from the server since the selection: what the frozen screen showed of it.
            return Delivery::frozenWindowShot(frozen, frame, region, fallbackScale);
        });
}

QFuture<void> CaptureCoordinator::restoreLookOfOwnWindow(uint32_t windowNumber)
{
    QWidget *window = m_keyWindowAtStart;
    // Nothing to restore if the window is gone, hidden, already active, or not the one being
    // captured. The ready future lets the capture start without a wait.
    if (!window || !window->isVisible() || window->isActiveWindow() || uint32_t(window->winId()) != windowNumber)
        return done();
    window->activateWindow();
    window->raise();
    window->repaint();

    // Wait until frames come on time again: at least about 0.16 s, at most about 0.5 s.
    const double fps = std::max(60.0, window->screen() ? window->screen()->refreshRate() : 60.0);
    const auto frame = std::chrono::nanoseconds(qint64(1e9 / fps));
    // QPromise cannot be copied, so it is shared with the timer's slot, which finishes it after
    // this function has returned.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto *timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    // The cast cuts off fractions, so 6.9 ms becomes 6 ms. The minimum of 1 ms matters above 1000
    // Hz, where a zero interval would fire on every pass of the event loop.
    timer->setInterval(
        std::max(std::chrono::milliseconds(1), std::chrono::duration_cast<std::chrono::milliseconds>(frame)));
    auto clock = std::make_shared<QElapsedTimer>();
    auto total = std::make_shared<std::chrono::nanoseconds>(0);
    clock->start();
    connect(timer, &QTimer::timeout, this, [timer, promise, clock, total, frame] {
        // Measures the real time since the last tick, not the nominal one, because late ticks are
        // the sign that drawing is still busy.
        const std::chrono::nanoseconds interval(clock->nsecsElapsed());
        clock->restart();
        *total += interval;
        if (!Delivery::ownWindowSettled(interval, *total, frame))
            return;
        timer->stop();
        timer->deleteLater();
        // Finishing the promise releases the capture waiting in shot.
        promise->finish();
    });
    timer->start();
    return promise->future();
}
