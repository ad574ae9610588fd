// The in-place editor road: the selection is annotated where it was taken, then delivered.
#include "Capture/CaptureCoordinator.h"

#include "Editor/EditorSession.h"
#include "Localization/Localization.h"
#include "Selection/SelectionOverlay.h"
#include "WindowServer.h"

#include <QGuiApplication>
#include <QScreen>

// Runs one annotation session from its creation to the delivery of its output. The active session
// held by the host is the shared state: the editor is registered there first, and each later step
// checks that it is still the one registered, so late pictures and repeated endings are dropped.
// The picture comes from the frozen screen if there is one, else from a new capture taken while
// the panel is down. An output goes through finishEditor, while a failed capture or a change of
// screens goes through abandonEditor. Deliveries that take time are bracketed by beginOneShot and
// endOneShot.
void CaptureCoordinator::openEditor(const SelectionResult &result, CaptureAction action)
{
    QPointer<CaptureCoordinator> self(this);
    auto *session = new EditorSession(
        result.screen, result.region, action, result.previousApp, m_host->editorKeys(), result.window, result.ratio,
        [self](EditorSession *s, EditorOutput output, std::optional<QImage> image) {
            if (self)
                self->finishEditor(s, output, std::move(image));
        },
        this);
    // The session starts from the present setting; later changes reach it through refreshLooks.
    const BeautifyStyle style = m_host->beautify();
    session->setBeautify({style.frameOn, style.backgroundOn});
    QPointer<EditorSession> weakSession(session);
    session->onToggleLook = [self, weakSession](EditorCommand command) {
        if (!self)
            return;
        // Toggling changes the shared setting, which can run other code, so the session is checked
        // again before the message is flashed on it.
        const bool on = self->toggleLook(command);
        if (weakSession)
            weakSession->flash(L("%@：%@", command.title(), on ? L("开") : L("关")), command.symbol());
    };
    ActiveSession editing;
    editing.kind = ActiveSession::editing;
    editing.editorSession = session;
    editing.action = action;
    // Registered before any capture starts, because the continuations below compare against this
    // entry.
    m_host->setActiveSession(editing);

    // A change of the screens leaves the editor's panel in the wrong place.
    const auto screensChanged = [this, session] { abandonEditor(session); };
    // The session is the context object, so these connections end with it and the captured pointer
    // isn't used after its deletion.
    connect(qGuiApp, &QGuiApplication::screenAdded, session, screensChanged);
    connect(qGuiApp, &QGuiApplication::screenRemoved, session, screensChanged);
    if (result.screen)
        connect(result.screen, &QScreen::geometryChanged, session, screensChanged);

    // A display selection can be moved over a backdrop of the whole screen; a picked window has a
    // fixed region.
    const bool movable = result.target.isDisplay();
    // Compares addresses without touching the session, so it can be asked after the session was
    // closed or deleted.
    const auto current = [this, session] { return m_host->activeSession().editor() == session; };
    // Shared end of all the capture paths. Taking the future instead of the shot lets a failure
    // arrive here and close the editor.
    const auto handOver = [this, session, current](QFuture<SelectionShot> f) {
        if (!current())
            return;
        SelectionShot picture;
        try {
            picture = f.result();
        } catch (const std::exception &e) {
            editorImageFailed(session, e);
            return;
        }
        m_host->captureSucceeded();
        session->show();
        session->setImage(picture.image, picture.scale, picture.region);
        session->activate();
    };
    // With a frozen screen the panel can go up at once, since the picture is cut from that image
    // and the panel cannot get into it.
    if (!result.frozen.isNull()) {
        session->setBackdrop(result.frozen, movable);
        session->show();
        shot(result).then(this, handOver);
        return;
    }
    // X11 shows our own panel in every capture: without a frozen screen the panel stays down until
    // the screen is captured, and the selection is then cut from that capture.
    if (result.window)
        result.window->hide();
    const std::optional<uint32_t> displayID =
        result.screen ? WindowServer::system()->displayID(result.screen) : std::optional<uint32_t>();
    // Without a whole screen to put behind the editor, the target is captured directly, and the
    // panel first appears in handOver.
    if (!movable || !displayID) {
        shot(result).then(this, handOver);
        return;
    }
    // A copy of the selection receives the new screen image as its frozen one. The call to shot
    // below then cuts the region from it, so backdrop and picture come from the same moment.
    SelectionResult withBackdrop = result;
    screenshot(CaptureTarget::display(*displayID))
        .then(this, [this, session, current, withBackdrop, handOver](QFuture<CaptureEngine::Shot> f) mutable {
            // The user may have left the editor while the screen was being captured; the image is
            // then dropped.
            if (!current())
                return;
            try {
                withBackdrop.frozen = f.result().image;
            } catch (const std::exception &e) {
                editorImageFailed(session, e);
                return;
            }
            session->setBackdrop(withBackdrop.frozen, true);
            shot(withBackdrop).then(this, handOver);
        });
}

void CaptureCoordinator::editorImageFailed(EditorSession *session, const std::exception &error)
{
    // Read before the session is given up. The editor is closed before the focus moves, and the
    // error is reported last.
    const std::optional<RunningApplication> app = session->previousApp();
    abandonEditor(session);
    giveFocusBack(app);
    reportCaptureError(error);
}

void CaptureCoordinator::abandonEditor(EditorSession *session)
{
    // Screen signals can come several times for one change; after the first, the session is no
    // longer active and the rest do nothing.
    if (m_host->activeSession().editor() != session)
        return;
    session->close();
    m_host->setActiveSession(ActiveSession::makeIdle());
    // Deferred, as callers up the stack may still hold the session.
    session->deleteLater();
}

void CaptureCoordinator::finishEditor(EditorSession *session, EditorOutput output, std::optional<QImage> image)
{
    // An output from a session already abandoned or replaced is ignored.
    if (m_host->activeSession().editor() != session)
        return;
    m_host->setActiveSession(ActiveSession::makeIdle());
    // The deletion waits for the event loop, so the session can still be read until this function
    // returns. What the continuations need is copied into locals.
    session->deleteLater();
    const std::optional<RunningApplication> app = session->previousApp();
    const QRectF region = session->region();
    const double scale = session->scale();
    switch (output) {
    case EditorOutput::cancel: giveFocusBack(app); return;
    case EditorOutput::copy:
    case EditorOutput::saveFile: {
        giveFocusBack(app);
        // Checked before beginOneShot, so that no one-shot is begun without a matching end.
        if (!image)
            return;
        const QUuid id = beginOneShot();
        const CaptureAction action = output == EditorOutput::copy ? CaptureAction::quickCopy : CaptureAction::quickSave;
        // The future is handed on as it is, so endOneShot is also reached when the delivery fails.
        outputShot(*image, scale, action, region, app).then(this, [this, id](QFuture<void> road) {
            endOneShot(id, road);
        });
        return;
    }
    case EditorOutput::saveAs: {
        if (!image) {
            giveFocusBack(app);
            return;
        }
        const QUuid id = beginOneShot();
        const QImage picture = *image;
        ready(picture, scale, false)
            .then(
                this,
                [this, picture, scale, region, app](const ReadyShot &shot) {
                    // Focus goes back after the save has been answered, whether saved or not,
                    // unlike copying, where it goes back first. The history entry is made on a
                    // real save only.
                    return saveAs(shot.image, scale).then(this, [this, picture, shot, scale, region, app](bool saved) {
                        if (saved)
                            finishDelivery(shot.clean, {}, scale,
                                           Delivery::historyRegion(region, picture.size(), shot.clean.size(), scale),
                                           app);
                        giveFocusBack(app);
                    });
                })
            .unwrap()
            .then(this, [this, id](QFuture<void> road) { endOneShot(id, road); });
        return;
    }
    case EditorOutput::scroll:
        giveFocusBack(app);
        // The capture goes on in the scrolling flow if one is attached. The session's screen and
        // action are read here, while it still exists.
        if (onScrollFromEditor)
            onScrollFromEditor(session->screen(), region, session->action(), app);
        return;
    case EditorOutput::pin:
        giveFocusBack(app);
        if (!image)
            return;
        m_host->pin(*image, region, scale);
        // Pinning needs no preparation, so sound and history follow at once, with the selected
        // region unchanged.
        finishDelivery(*image, {}, scale, region, app);
        return;
    case EditorOutput::ocr: {
        giveFocusBack(app);
        if (!image)
            return;
        const QUuid id = beginOneShot();
        // The picture is delivered to the history inside recognizeShot, so there is no
        // finishDelivery here.
        recognizeShot(*image, scale, region, app).then(this, [this, id](QFuture<void> road) { endOneShot(id, road); });
        return;
    }
    }
}

bool CaptureCoordinator::toggleLook(EditorCommand command)
{
    BeautifyStyle style = m_host->beautify();
    // A reference into the local copy: deviceFrame flips the frame, and any other command flips
    // the background.
    bool &flipped = command == EditorCommand::deviceFrame ? style.frameOn : style.backgroundOn;
    flipped = !flipped;
    const bool on = flipped;
    // The setting's change pushes the new look into the open editor and the desks.
    m_host->setBeautify(style);
    return on;
}
