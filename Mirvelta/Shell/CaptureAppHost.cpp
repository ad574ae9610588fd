/*
 * Passes what capture code asks for on to the controller, or to the settings, pins, toast, output
 * folder and history the controller hands out. It keeps no state besides the controller reference,
 * so settings are looked up at the time of the call and a change applies from the next call on.
 * Errors, alerts and modal depth go through the controller too, which keeps one shared record for
 * the whole app.
 */
#include "Shell/CaptureAppHost.h"

#include "HistoryBrowser/HistoryActions.h"
#include "Pins/PinList.h"
#include "Shell/AppController.h"
#include "Shell/CaptureSound.h"

// The controller is borrowed, not owned, and must outlive this host.
CaptureAppHost::CaptureAppHost(AppController &controller) : m_controller(controller) {}

const ActiveSession &CaptureAppHost::activeSession() const { return m_controller.activeSession(); }
void CaptureAppHost::setActiveSession(ActiveSession session) { m_controller.setActiveSession(std::move(session)); }

bool CaptureAppHost::freezesScreen() const { return m_controller.settings().freezesScreen(); }
bool CaptureAppHost::keepsHistory() const { return m_controller.settings().keepsHistory(); }
bool CaptureAppHost::opensRecognizedText() const { return m_controller.settings().opensRecognizedText(); }
ImageFormat CaptureAppHost::imageFormat() const { return m_controller.settings().imageFormat(); }
// Loaded once at launch, with its notice shown then.
EditorKeyMap CaptureAppHost::editorKeys() const { return m_controller.editorKeys(); }
BeautifyStyle CaptureAppHost::beautify() const { return m_controller.settings().beautify(); }
// Goes to the same settings object that CommandAppHost::dress takes its style from.
void CaptureAppHost::setBeautify(const BeautifyStyle &style) { m_controller.settings().setBeautify(style); }

void CaptureAppHost::playCaptureSound()
{
    // The setting has to be checked here because CaptureSound::play() looks only at hushing and
    // the desktop's own switch.
    if (m_controller.settings().playsCaptureSound())
        CaptureSound::play();
}

// Without an actualSize the empty optional is passed on as it is; no size is worked out here.
void CaptureAppHost::pin(const QImage &image, const QRectF &frame, double scale, std::optional<QSizeF> actualSize)
{
    m_controller.pins().pin(image, frame, scale, actualSize);
}

Toast &CaptureAppHost::toast() { return m_controller.toast(); }
OutputFolder &CaptureAppHost::folder() { return m_controller.folder(); }
HistoryStore &CaptureAppHost::history() { return m_controller.history(); }

std::optional<RunningApplication> CaptureAppHost::closeHistoryBrowser()
{
    return m_controller.historyActions().closeHistoryForCapture();
}

void CaptureAppHost::showHistory() { m_controller.historyActions().showHistory(); }

void CaptureAppHost::refreshScreenPermission() { m_controller.refreshScreenPermission(); }
void CaptureAppHost::captureSucceeded() { m_controller.captureSucceeded(); }
void CaptureAppHost::markCaptureDeclined() { m_controller.markCaptureDeclined(); }

QFuture<void> CaptureAppHost::showError(const std::exception &error) { return m_controller.showError(error); }
QFuture<QMessageBox::ButtonRole> CaptureAppHost::showAlert(QMessageBox *alert) { return m_controller.showAlert(alert); }
int CaptureAppHost::modalDepth() const { return m_controller.modalDepth(); }

bool CaptureAppHost::isTerminating() const { return m_controller.isTerminating(); }
void CaptureAppHost::enterModal() { m_controller.enterModal(); }
void CaptureAppHost::leaveModal() { m_controller.leaveModal(); }
