/*
 * Runs a scrolling capture from the user's selection to a delivered long image. startScroll builds
 * a session record holding the controls and the frame stream, and makes it the host's active
 * session. Stream callbacks are queued to the main thread, where changed and failed act on them
 * only if their session id is still current. All endings go through finishScroll, which swaps the
 * session for a busy state before finish stops the stream and output dresses and hands over the
 * image. That swap makes late callbacks and repeated finishes harmless, since session() no longer
 * finds a record.
 */
#include "Scrolling/ScrollFlow.h"

#include "Capture/CaptureEngine.h"
#include "Capture/CaptureHost.h"
#include "Capture/Dressing.h"
#include "Glass/Toast.h"
#include "History/HistoryStore.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Scrolling/ScreenFrameSource.h"
#include "Scrolling/ScrollPlacement.h"
#include "Scrolling/ScrollSession.h"
#include "WindowServer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Lets a branch of a continuation that has nothing left to wait for return the same type as one
// that does.
QFuture<void> done() { return QtFuture::makeReadyFuture(); }

// A single-shot timer that ends with its session's record.
std::unique_ptr<QTimer> timer(std::chrono::milliseconds delay)
{
    auto t = std::make_unique<QTimer>();
    t->setSingleShot(true);
    // The timer is not started here: the caller connects its timeout first.
    t->setInterval(delay);
    return t;
}

} // namespace

// m_host refers to the object m_hostOwned holds, so m_hostOwned must stay declared before it.
ScrollFlow::ScrollFlow(std::unique_ptr<CaptureHost> host, Hooks hooks, Options options, QObject *parent)
    : QObject(parent)
    , m_hostOwned(std::move(host))
    , m_host(*m_hostOwned)
    , m_hooks(std::move(hooks))
    , m_options(std::move(options))
{}

// Defined here because the header only forward-declares CaptureHost, and unique_ptr needs the full
// type to delete it.
ScrollFlow::~ScrollFlow() = default;

// May be null, so test the result before use; delayed callbacks must also compare the id, as a
// newer session may have taken the place of theirs.
ScrollSession *ScrollFlow::session() const { return m_host.activeSession().scroll(); }

void ScrollFlow::startFromEditor(QScreen *screen, const QRectF &region, CaptureAction action,
                                 std::optional<RunningApplication> previousApp)
{
    const QRectF frame = screen ? QRectF(screen->geometry()) : QRectF();
    const std::optional<QRectF> visible = ScrollPlacement::scrollableSelection(region, frame);
    const std::optional<uint32_t> display = screen ? WindowServer::system()->displayID(screen) : std::nullopt;
    if (!visible || !display) {
        m_host.toast().show(L("选区太小，无法长截图"), QStringLiteral("circle-alert"));
        return;
    }
    // The target's rectangle counts from the display's own corner, while the selection stays
    // global: on a screen whose corner is at (1920, 0), a selection at (2000, 100) becomes (80,
    // 100).
    startScroll(CaptureTarget::display(*display, visible->translated(-frame.topLeft())), screen, *visible,
                action.saves() ? CaptureAction::scrollSave : CaptureAction::scrollCopy, std::move(previousApp));
}

void ScrollFlow::startScroll(const CaptureTarget &selectedTarget, QScreen *screen, const QRectF &selected,
                             CaptureAction action, std::optional<RunningApplication> previousApp)
{
    // One capture at a time: a session that is scrolling or still busy with its output blocks a
    // new start, without a message.
    if (m_host.isTerminating() || !m_host.activeSession().isIdle())
        return;
    // Looks the pointer up in the current list before anything is read through it, as a screen can
    // be unplugged after the selection was made.
    if (!screen || !QGuiApplication::screens().contains(screen))
        return;
    // Our panels show in every frame read from the screen: a region with no room for the controls
    // around it gives up a band at its bottom for them.
    const QRectF region =
        ScrollPlacement::roomForControls(selected, ScrollPlacement::usableArea(QRectF(screen->availableGeometry())));
    // The stream must read the same shortened area the controls frame. If the bottom moves from
    // 1000 to 940, the target's rectangle loses 60 at its bottom too; a target without a display
    // rectangle is passed on unchanged.
    CaptureTarget target = selectedTarget;
    if (const CaptureTarget::Display *d = selectedTarget.asDisplay(); d && d->rect && region != selected)
        target = CaptureTarget::display(d->displayID, d->rect->adjusted(0, 0, 0, region.bottom() - selected.bottom()));

    auto session = std::make_shared<ScrollSession>();
    session->action = action;
    session->region = region;
    session->previousApp = std::move(previousApp);
    // The callbacks carry this copy of the id rather than the record, so they neither keep the
    // session alive nor act on a later one.
    const QUuid id = session->id;
    QPointer<ScrollFlow> self(this);

    session->controls = std::make_unique<ScrollControls>(
        region, screen, action, m_options.locksRegion,
        [self](CaptureAction output) {
            if (self)
                self->finishScroll(true, output, false);
        },
        [self] {
            if (self)
                self->finishScroll(false);
        });
    ScrollControls &controls = *session->controls;
    if (m_hooks.openDesk) {
        // Wired only when a desk can be opened, because output calls openDesk without testing it
        // again.
        controls.onEdit = [self] {
            if (self)
                self->finishScroll(true, std::nullopt, true);
        };
    }
    controls.setBackground(m_host.beautify().backgroundOn);
    controls.onToggleBackground = [self] {
        if (self)
            self->toggleBackground();
    };
    controls.onUnlocked = [self, id] {
        ScrollSession *s = self ? self->session() : nullptr;
        if (!s || s->id != id)
            return;
        // Remembered so that the next extension's title also says the region is clickable.
        s->locksRegion = false;
        s->controls->update(L("向下滚动 · 框内仍可点击"), std::nullopt, true);
    };

    // The stream's callbacks come from its own threads and only hand over to the main thread.
    const auto onMain = [self](auto work) {
        // Queued in every case, so the work runs from the event loop and not inside the capture's
        // own callback.
        QMetaObject::invokeMethod(
            self.data(),
            [self, work = std::move(work)] {
                if (self)
                    work(*self);
            },
            Qt::QueuedConnection);
    };
    // Points to pixels: a limit of 200 x 600 points on a screen with ratio 2 becomes 400 x 1200
    // pixels.
    const QSize previewLimit = (controls.previewLimit() * screen->devicePixelRatio()).toSize();
    session->capture = std::make_unique<ScrollCapture>(
        m_options.frameSource ? m_options.frameSource() : std::make_unique<ScreenFrameSource>(), previewLimit,
        [onMain, id](ScrollStitcher::Change change, bool leavesOut) {
            onMain([id, change, leavesOut](ScrollFlow &flow) { flow.changed(id, change, leavesOut); });
        },
        [onMain, id](const QImage &preview) {
            onMain([id, preview](ScrollFlow &flow) {
                if (ScrollSession *s = flow.session(); s && s->id == id)
                    s->controls->showPreview(preview);
            });
        },
        [onMain, id](const std::exception_ptr &error) {
            onMain([id, error](ScrollFlow &flow) { flow.failed(id, error); });
        },
        m_options.stopWaitLimit);
    session->locksRegion = controls.locksRegion();

    // The session must be active before the controls show and the stream starts: finishScroll and
    // the stream's callbacks look it up there and do nothing without it.
    ActiveSession scrolling;
    scrolling.kind = ActiveSession::scrolling;
    scrolling.action = action;
    scrolling.scrollSession = session;
    m_host.setActiveSession(scrolling);
    controls.show();
    if (!session->locksRegion)
        controls.update(L("框内仍可点击：鼠标按键被其他程序占用"), std::nullopt, true);

    session->timeout = timer(m_options.startTimeout);
    connect(session->timeout.get(), &QTimer::timeout, this, [this, id] {
        if (ScrollSession *s = this->session(); !s || s->id != id)
            return;
        // Ends the session first, so the controls are hidden before the error shows.
        finishScroll(false);
        (void)m_host.showError(CaptureFailure(CaptureFailure::emptyFrame));
    });
    session->timeout->start();

    // Taking the future itself, not its value, lets a failed start reach the catch below. If the
    // user has cancelled by then, failed finds another id or no session and stays silent.
    session->capture->start(target).then(this, [this, id](QFuture<void> started) {
        try {
            started.waitForFinished();
            m_host.captureSucceeded();
        } catch (...) {
            failed(id, std::current_exception());
        }
    });
}

void ScrollFlow::changed(const QUuid &id, ScrollStitcher::Change change, bool leavesOutStillColumns)
{
    ScrollSession *s = session();
    if (!s || s->id != id)
        return;
    switch (change.kind) {
    case ScrollStitcher::Change::extended: {
        // The page is joining up again, so a pending warning must not appear over the new title.
        s->cancelTimers();
        const QString title = leavesOutStillColumns ? L("向下滚动 · 不随页面滚动的侧栏不会拼进长图")
                              : s->locksRegion      ? L("向下滚动，完成后点右侧按钮")
                                                    : L("向下滚动 · 框内仍可点击");
        s->controls->update(title, change.height, false);
        break;
    }
    case ScrollStitcher::Change::limit:
        // With some height the session stays open and the user chooses an output; with none there
        // is nothing to output, so it ends with an error.
        if (change.height > 0) {
            s->warning.reset();
            s->controls->update(L("已达长度上限，可输出当前长图"), change.height, true);
        } else {
            finishScroll(false);
            (void)m_host.showError(CaptureFailure(CaptureFailure::imageTooLarge));
        }
        break;
    case ScrollStitcher::Change::reversed: showWarning(L("向下滚回进度处，可继续拼接"), *s); break;
    case ScrollStitcher::Change::disconnected: showWarning(L("画面未接上，请往回滚一点"), *s); break;
    case ScrollStitcher::Change::waiting: break;
    }
}

// A new timer replaces the pending one and restarts the delay: with 180 ms, warnings at 0 and 100
// ms show only the second, at 280 ms.
void ScrollFlow::showWarning(const QString &text, ScrollSession &session)
{
    // Shown only when no extension or further warning follows within the delay.
    session.warning = timer(m_options.warningDelay);
    const QUuid id = session.id;
    connect(session.warning.get(), &QTimer::timeout, this, [this, id, text] {
        if (ScrollSession *s = this->session(); s && s->id == id)
            s->controls->update(text, std::nullopt, true);
    });
    session.warning->start();
}

void ScrollFlow::toggleBackground()
{
    BeautifyStyle style = m_host.beautify();
    style.backgroundOn = !style.backgroundOn;
    if (m_hooks.setBeautify)
        m_hooks.setBeautify(style);
    // Reads the style back from the host instead of using the local copy, so the switch shows what
    // is really in force, even when no setBeautify hook is set.
    if (ScrollSession *s = session())
        s->controls->setBackground(m_host.beautify().backgroundOn);
}

void ScrollFlow::escape()
{
    if (m_host.modalDepth() > 0 || QApplication::activeModalWidget())
        return;
    finishScroll(false);
}

void ScrollFlow::failed(const QUuid &id, const std::exception_ptr &error)
{
    ScrollSession *s = session();
    if (!s || s->id != id)
        return;
    // The record leaves the active state here, so `s` must not be used below.
    finishScroll(false);
    // A refusal by the user is noted with the host and raises no error message.
    if (CaptureEngine::isUserDeclined(error)) {
        m_host.markCaptureDeclined();
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        (void)m_host.showError(e);
    } catch (...) {
        qCWarning(lcCapture) << "the scrolling capture failed with an unknown error";
    }
}

void ScrollFlow::finishScroll(bool saveResult, std::optional<CaptureAction> as, bool edit)
{
    if (!session())
        return;
    // Taken before the active session is replaced below; the continuation holds it too, so the
    // record and its capture last until the output is done.
    const std::shared_ptr<ScrollSession> finishing = m_host.activeSession().scrollSession;
    // The timers may be the very senders that called: they go once control returns.
    if (finishing->timeout)
        finishing->timeout.release()->deleteLater();
    if (finishing->warning)
        finishing->warning.release()->deleteLater();
    finishing->controls->hide();
    // Their windows may be handling the very press or click that called, and the record can go
    // before it returns (a stream that stops at once): they go once control returns.
    finishing->controls.release()->deleteLater();
    // No other capture starts until the result is out.
    const QUuid finishID = QUuid::createUuid();
    m_host.setActiveSession(ActiveSession::makeBusy(finishID));
    QPointer<ScrollFlow> self(this);
    m_lastFinish = finish(finishing, saveResult, as, edit).then(this, [this, finishID, finishing](QFuture<void> f) {
        try {
            f.waitForFinished();
        } catch (const std::exception &e) {
            (void)m_host.showError(e);
        }
        // Resets only the busy state this finish set, recognised by its id, and leaves any other
        // state alone.
        const ActiveSession &now = m_host.activeSession();
        if (now.kind == ActiveSession::busy && now.busyID == finishID)
            m_host.setActiveSession(ActiveSession::makeIdle());
    });
}

QFuture<void> ScrollFlow::finish(const std::shared_ptr<ScrollSession> &session, bool saveResult,
                                 std::optional<CaptureAction> as, bool edit)
{
    // A failure in stopping or in a later step skips the rest of the chain and surfaces in
    // finishScroll's continuation, which shows it. The unwrap turns the nested future into one
    // that completes only after the output.
    return session->capture->stop(saveResult)
        .then(this,
              [this, session, saveResult, as, edit](const QImage &image) -> QFuture<void> {
                  if (!saveResult)
                      return done();
                  if (image.isNull()) {
                      (void)m_host.showError(CaptureFailure(CaptureFailure::emptyFrame));
                      return done();
                  }
                  return output(session, image, as, edit);
              })
        .unwrap();
}

QFuture<void> ScrollFlow::output(const std::shared_ptr<ScrollSession> &session, const QImage &image,
                                 std::optional<CaptureAction> as, bool edit)
{
    m_host.playCaptureSound();
    // A long image never gets a device frame; the backdrop only when it is switched on.
    BeautifyStyle style = m_host.beautify();
    style.frameOn = false;
    const double scale = session->capture->scale();
    return Dressing::dress(image, scale, style, true)
        .then(this,
              [this, session, image, scale, as, edit](const QImage &dressed) -> QFuture<void> {
                  const std::optional<RunningApplication> app = session->previousApp;
                  if (edit) {
                      // The desk gets both images, the plain one to edit and the dressed one;
                      // history keeps the dressed one, with no PNG data at hand yet.
                      m_hooks.openDesk(image, dressed, scale, session->region);
                      keepInHistory(dressed, {}, scale, app);
                      return done();
                  }
                  // The button's choice wins over the action the session began with: a copy
                  // session finished with scrollSave saves.
                  const CaptureAction action = as.value_or(session->action);
                  return m_hooks.deliver(dressed, scale, action)
                      .then(this, [this, dressed, scale, app](QFuture<std::optional<Delivered>> delivered) {
                          // Errors of the delivery are caught here, so finishScroll's handler does
                          // not show them a second time.
                          try {
                              // None: the folder choice was cancelled.
                              if (const std::optional<Delivered> d = delivered.result())
                                  keepInHistory(dressed, d->png, scale, app);
                          } catch (const std::exception &e) {
                              (void)m_host.showError(e);
                          }
                      });
              })
        .unwrap();
}

void ScrollFlow::keepInHistory(const QImage &image, const QByteArray &png, double scale,
                               const std::optional<RunningApplication> &app)
{
    if (!m_host.keepsHistory())
        return;
    std::optional<HistoryApp> source;
    // An app without a name is recorded as no source at all.
    if (app && !app->name.isEmpty())
        source = HistoryApp{app->name, std::nullopt};
    m_host.history().add(image, png, scale, std::nullopt, source);
}
