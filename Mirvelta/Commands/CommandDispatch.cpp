/*
 * Answers command requests by running a server while the host allows commands and turning each
 * request into a future reply. A window listing is answered without queueing; other commands take
 * a slot from the limiter, check the setting and the client again, and then run through job().
 * Errors travel through the futures as exceptions until errorReply turns them into failure
 * replies. Continuations are bound to this object, so they run on its thread and share the host
 * and limiter there without locks.
 */
#include "Commands/CommandDispatch.h"

#include "Commands/CommandError.h"
#include "Commands/CommandJson.h"
#include "Commands/CommandMessages.h"
#include "Common/WorkPools.h"
#include "Localization/Localization.h"
#include "Localization/SystemErrorText.h"
#include "Logging/Logging.h"

#include <QPointer>

CommandDispatch::CommandDispatch(std::unique_ptr<CommandHost> host, QObject *parent)
    : QObject(parent), m_host(std::move(host))
{}

CommandDispatch::~CommandDispatch() = default;

QString CommandDispatch::refusalMessage()
{
    return QStringLiteral("Mirvelta is not accepting commands. Turn on \"Allow the command line and AI agents to use "
                          "Mirvelta\" in Mirvelta Settings → Command Line & AI (命令行与 AI).");
}

QString CommandDispatch::stoppedWaitingMessage()
{
    return QStringLiteral("The command stopped waiting for Mirvelta, so Mirvelta did not finish it. Try again.");
}

QString CommandDispatch::quittingMessage() { return QStringLiteral("Mirvelta is quitting."); }

// --- the server ------------------------------------------------------------------------------------

void CommandDispatch::updateCommandServer()
{
    if (!m_host->allowsCommands()) {
        m_server.reset();
        return;
    }
    // A repeated call leaves a running server as it is, so this can follow any change of the
    // setting.
    if (m_server)
        return;
    // The server never keeps the dispatch alive; a request after it is gone is told so.
    QPointer<CommandDispatch> self(this);
    auto server = std::make_unique<CommandServer>(
        [self](const CommandRequest &request, const CommandSession &session) {
            if (!self)
                return QtFuture::makeReadyFuture(CommandResponse::failure(quittingMessage()));
            return self->handle(request, session);
        },
        serverOptions);
    try {
        server->start();
        // Stored only after start() has returned. A failed start leaves m_server null, and the
        // next update tries again.
        m_server = std::move(server);
    } catch (const CommandServer::AlreadyAnswering &) {
        // The other instance keeps answering; the setting stays on so a later launch tries again.
        m_host->showToast(L("另一个 Mirvelta 正在响应命令行，这个不会接管"), QStringLiteral("circle-alert"));
    } catch (const CommandServer::StartFailure &failure) {
        // Unlike the case above, the setting is switched off here, so it does not show access as
        // on while no server runs.
        m_host->turnOffCommands();
        m_host->showToast(L("无法开启命令行访问：%@", systemErrorText(failure.error())), QStringLiteral("circle-alert"));
    }
}

void CommandDispatch::stopServer()
{
    // Unlike switching the setting off, this stops the server explicitly before destroying it, and
    // closes the connections last.
    if (m_server)
        m_server->stop();
    m_server.reset();
    CommandServer::closeAllConnections();
}

// --- requests --------------------------------------------------------------------------------------

void CommandDispatch::requireCommandsAllowed() const
{
    if (!m_host->allowsCommands())
        throw CommandError(refusalMessage());
}

void CommandDispatch::requireWaitingClient(const CommandSession &session)
{
    // A session without the callback counts as waiting; only a callback that answers false stops
    // the command.
    if (session.clientWaiting && !session.clientWaiting())
        throw CommandError(stoppedWaitingMessage());
}

QFuture<CommandResponse> CommandDispatch::handle(const CommandRequest &request, const CommandSession &session)
{
    // A refusal is answered at once, without waiting for a slot.
    if (!m_host->allowsCommands())
        return QtFuture::makeReadyFuture(CommandResponse::failure(refusalMessage()));
    // Turns a finished future into a reply in every case: result() rethrows a stored error, and
    // errorReply gives it words. A client thus receives a failure reply rather than a failed
    // future.
    auto answer = [this](QFuture<CommandResponse> done) {
        try {
            return done.result();
        } catch (...) {
            return errorReply(std::current_exception());
        }
    };
    // A listing takes no slot, so it does not wait behind a running capture.
    if (request.command == CommandRequest::Command::windows)
        return listing().then(this, answer);

    // A job holds its slot from before the second look at the setting until its reply is formed.
    // The slot goes back in every outcome: a cancelled future skips later steps, so the slot is
    // tied to the life of the step that would release it.
    QPointer<CommandDispatch> self(this);
    return m_limiter.acquire()
        .then(this,
              [this, self, request, session, answer] {
                  // The pointer is null and only its deleter matters: a shared_ptr runs a custom
                  // deleter when its last copy goes, even for null. The guarded `self` skips the
                  // release when the dispatch is already gone.
                  auto slot = std::shared_ptr<void>(nullptr, [self](void *) {
                      if (self)
                          self->m_limiter.release();
                  });
                  // The setting or the client may have changed while the request waited for its
                  // slot. A throw here drops `slot`, which frees it, and the outer `answer` forms
                  // the reply.
                  requireCommandsAllowed();
                  requireWaitingClient(session);
                  // Capturing `slot` keeps it taken while the job runs. Without it, the slot would
                  // be released as soon as this step returned, with the job still under way.
                  return job(request, session).then(this, [slot, answer](QFuture<CommandResponse> done) {
                      return answer(done);
                  });
              })
        .unwrap()
        .then(this, answer)
        .onCanceled(this, [] {
            // Only quitting cancels a job: a waiter's slot or a capture's work was dropped.
            qCInfo(lcCommands) << "a command job was cancelled; answering that Mirvelta is quitting";
            return CommandResponse::failure(quittingMessage());
        });
}

// Called only with a slot held. It may throw directly, since it runs inside a continuation that
// turns the throw into a failed future.
QFuture<CommandResponse> CommandDispatch::job(const CommandRequest &request, const CommandSession &session)
{
    switch (request.command) {
    case CommandRequest::Command::capture: return capture(request, session);
    case CommandRequest::Command::ocr: return recognize(request);
    case CommandRequest::Command::view: return viewImage(request);
    case CommandRequest::Command::edit: return editImage(request, session);
    default: break;
    }
    // A listing does not get here, because handle() has already answered it.
    throw CommandError(QStringLiteral("This version of Mirvelta does not run the %1 command yet.")
                           .arg(QLatin1String(CommandJson::wireName(request.command))));
}

// Rethrows the error to sort it by type. Handlers are tried in order, so CaptureFailure has to
// stand before std::exception, which would otherwise catch it and lose its kind.
CommandResponse CommandDispatch::errorReply(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CommandError &e) {
        return CommandResponse::failure(e.message);
    } catch (const CommandToolError &e) {
        return CommandResponse::failure(e.message);
    } catch (const CaptureFailure &e) {
        switch (e.kind()) {
        case CaptureFailure::displayGone:
            return CommandResponse::failure(QStringLiteral("The display was disconnected."));
        case CaptureFailure::windowGone:
            return CommandResponse::failure(QStringLiteral("The window closed or is no longer visible."));
        case CaptureFailure::emptyFrame:
            return CommandResponse::failure(
                QStringLiteral("The capture came back empty. Make sure the window or area is visible."));
        case CaptureFailure::imageTooLarge: return CommandResponse::failure(QStringLiteral("The image is too large."));
        case CaptureFailure::invalidShortcut: return CommandResponse::failure(e.errorDescription());
        case CaptureFailure::folderUnavailable:
            return CommandResponse::failure(
                QStringLiteral("Mirvelta's save folder is unavailable. Choose it again in Mirvelta Settings."));
        case CaptureFailure::clipboardUnavailable:
            return CommandResponse::failure(QStringLiteral("Could not write to the clipboard."));
        case CaptureFailure::encodingFailed: return CommandResponse::failure(QStringLiteral("Could not make the PNG."));
        }
        // Reached for a kind without a case above, which then falls back to its own description.
        return CommandResponse::failure(e.errorDescription());
    } catch (const std::exception &e) {
        // The refusal is also recorded with the host, so the app's permission state follows a
        // command just as it follows a capture made by hand.
        if (CaptureEngine::isUserDeclined(e)) {
            m_host->markCaptureDeclined();
            return CommandResponse::failure(CommandMessages::captureDeclined());
        }
        return CommandResponse::failure(QString::fromUtf8(e.what()));
    } catch (...) {
        return CommandResponse::failure(QStringLiteral("The command failed."));
    }
}

// --- listing and targets ---------------------------------------------------------------------------

std::vector<DisplayInfo> CommandDispatch::displayInfos() { return CommandTargets::displayInfos(m_host->screens()); }

QFuture<std::vector<WindowInfo>> CommandDispatch::windowInfos()
{
    // The screens are taken before the wait and used after it.
    const QList<CommandScreen> screens = m_host->screens();
    // The list is captured by value, so a screen added or removed during the wait does not change
    // what the windows are matched against.
    return m_host->windowCandidates().then(this, [screens](const QList<WindowCandidate> &candidates) {
        return CommandTargets::windowInfos(candidates, screens);
    });
}

QFuture<CommandResponse> CommandDispatch::listing()
{
    // Returned as a failed future and not thrown, because handle() calls this outside any
    // continuation, where a throw would bypass `answer`.
    if (!m_host->hasScreenAccess())
        return failedTask<CommandResponse>(
            std::make_exception_ptr(CommandError(CommandMessages::screenPermissionNeeded())));
    // Read before the wait for the windows, so both lists start from the screens as they were when
    // the request came in.
    const std::vector<DisplayInfo> displays = displayInfos();
    return windowInfos().then(this, [displays](const std::vector<WindowInfo> &windows) {
        CommandResponse reply;
        reply.displays = displays;
        reply.windows = windows;
        return reply;
    });
}

// A display is resolved at once from the current screens, while a window has to wait for the
// host's candidates. Both ways report errors through the future, so capture() can chain on it
// without a try block.
QFuture<CommandTargets::Resolved> CommandDispatch::resolve(const CommandRequest &request)
{
    if (!CommandTargets::namesWindow(request)) {
        try {
            return QtFuture::makeReadyFuture(CommandTargets::resolveDisplay(request, displayInfos()));
        } catch (...) {
            return failedTask<CommandTargets::Resolved>(std::current_exception());
        }
    }
    // Checked before the windows are asked for, so a request that mixes kinds of target fails
    // without that wait.
    try {
        CommandTargets::requireSingleKind(request);
    } catch (...) {
        return failedTask<CommandTargets::Resolved>(std::current_exception());
    }
    return windowInfos().then(this, [request](const std::vector<WindowInfo> &windows) {
        // A throw from here, inside the continuation, fails the returned future.
        return CommandTargets::resolveWindow(request, windows);
    });
}
