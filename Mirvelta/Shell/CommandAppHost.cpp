/*
 * Carries out command requests with the same controller, capture coordinator, pins and history
 * that the app itself uses. Screens are listed primary first, shots come from the coordinator, and
 * dressing, saving and copying return futures instead of blocking the caller. Differences from an
 * interactive capture are settled here: saved files are PNG, and the frame and background follow
 * the request, not the stored switches.
 */
#include "Shell/CommandAppHost.h"

#include "Capture/Dressing.h"
#include "Common/WorkPools.h"
#include "Desk/EditorDesk.h"
#include "History/HistoryStore.h"
#include "Logging/Logging.h"
#include "Output/ImageOutput.h"
#include "Pins/PinList.h"
#include "ScreenAccess.h"
#include "Settings/AppSettings.h"
#include "Shell/AppController.h"
#include "WindowServer.h"

#include <cmath>
#include <QGuiApplication>
#include <QScreen>

CommandAppHost::CommandAppHost(AppController &controller) : m_controller(controller) {}

bool CommandAppHost::allowsCommands() const { return m_controller.settings().allowsCommands(); }
// Works one way: this host has no call that turns commands back on.
void CommandAppHost::turnOffCommands() { m_controller.settings().setAllowsCommands(false); }

void CommandAppHost::showToast(const QString &text, const QString &symbol) { m_controller.toast().show(text, symbol); }

bool CommandAppHost::hasScreenAccess() { return ScreenAccess::system()->preflight(); }
void CommandAppHost::captureSucceeded() { m_controller.captureSucceeded(); }
void CommandAppHost::markCaptureDeclined() { m_controller.markCaptureDeclined(); }
void CommandAppHost::flashCommandCapture() { m_controller.flashCommandCapture(); }
std::optional<QString> CommandAppHost::saveFolder() { return m_controller.folder().url(); }

QList<CommandScreen> CommandAppHost::screens()
{
    // Display 1 is the primary screen (RandR's primary output), wherever it lies.
    QList<QScreen *> ordered = QGuiApplication::screens();
    // removeOne both tests for the primary screen and takes it out, so it is moved and not listed
    // twice: [A, B] with B primary becomes [B, A]. Without a primary screen Qt's order stands.
    if (QScreen *primary = QGuiApplication::primaryScreen(); primary && ordered.removeOne(primary))
        ordered.prepend(primary);
    QList<CommandScreen> screens;
    for (QScreen *s : ordered) {
        // Some screens report no model; the platform's screen name stands in.
        const QString name = s->model().isEmpty() ? s->name() : s->model();
        // Geometry is in device-independent pixels, so the ratio goes with it: 1920 wide at ratio
        // 2 means 3840 physical pixels.
        screens << CommandScreen{WindowServer::system()->displayID(s), name, QRectF(s->geometry()),
                                 s->devicePixelRatio()};
    }
    return screens;
}

QFuture<QList<WindowCandidate>> CommandAppHost::windowCandidates() { return m_controller.capture().windowCandidates(); }

QFuture<CaptureEngine::Shot> CommandAppHost::screenshot(const CaptureTarget &target)
{
    return m_controller.capture().screenshot(target);
}

QFuture<QImage> CommandAppHost::dress(const QImage &image, double scale, bool frame, bool background)
{
    // The user's style with only the parts the request asks for; the stored style stays as it is.
    BeautifyStyle style = m_controller.settings().beautify();
    // Both switches are overwritten, so a request without a frame gets none even if the user's
    // style has it on.
    style.frameOn = frame;
    style.backgroundOn = background;
    return Dressing::dress(image, scale, style, false);
}

QFuture<QString> CommandAppHost::save(const QImage &image, double scale, const QString &folder)
{
    // PNG is used whatever image format the settings hold. The continuation keeps only the file
    // path; if saving throws, it is skipped and the exception reaches the returned future.
    return ImageOutput::save(image, scale, folder, false, ImageFormat::png).then([](const ImageOutput::Saved &saved) {
        return saved.file;
    });
}

QFuture<void> CommandAppHost::copy(const QImage &image, double scale)
{
    // The empty continuation drops the copied bytes, leaving callers only completion or failure.
    return ImageOutput::copy(image, scale).then([](const QByteArray &) {});
}

void CommandAppHost::keepInHistory(const QImage &image, double scale)
{
    // Checked here, so handlers can call this after a capture without asking about the history
    // setting.
    if (m_controller.settings().keepsHistory())
        m_controller.history().add(image, {}, scale, std::nullopt, std::nullopt);
}

void CommandAppHost::pin(const QImage &image, const QRectF &frame, double scale, const QSizeF &actualSize)
{
    m_controller.pins().pin(image, frame, scale, actualSize);
}

bool CommandAppHost::canOpenDesk() const { return true; }

void CommandAppHost::openDesk(const QImage &image, double scale, const QRectF &region,
                              const std::vector<Annotation> &marks)
{
    // The centre decides for a region that spans screens: origin (100, 100) and size 400 x 200
    // gives (300, 200). A centre in a gap between screens finds none, hence the primary screen
    // below.
    QScreen *screen = QGuiApplication::screenAt(region.center().toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    EditorDesk *desk = m_controller.capture().openDesk(image, scale, region, screen, std::nullopt, marks, false);
    // Comes after opening, because activation has no effect on a window that is not yet visible.
    desk->activateWindow();
}
