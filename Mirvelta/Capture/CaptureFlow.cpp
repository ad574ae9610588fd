// The capture roads of the controller: from a trigger to the clipboard or a file.
#include "Shell/AppController.h"

#include "Capture/CaptureEngine.h"
#include "Capture/DeliveryTask.h"
#include "History/HistoryStore.h"
#include "Output/ImageOutput.h"
#include "ScreenAccess.h"
#include "Shell/CaptureSound.h"
#include "X11Displays.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QThreadPool>

namespace {

QFuture<void> done() { return QtFuture::makeReadyFuture(); }

// A CaptureFailure carries its own user-facing description. Any other exception gives only what(),
// which is read as UTF-8.
QString messageOf(const std::exception &error)
{
    if (auto *failure = dynamic_cast<const CaptureFailure *>(&error))
        return failure->errorDescription();
    return QString::fromUtf8(error.what());
}

// The frame of the screen that shows a whole display; none for any other target.
std::optional<QRectF> wholeDisplayFrame(const CaptureTarget &target)
{
    // A display target with a rect is only a part of the display, so it gives none, just like a
    // target that is no display at all.
    const auto *display = target.asDisplay();
    if (!display || display->rect)
        return std::nullopt;
    for (QScreen *screen : QGuiApplication::screens()) {
        if (X11Displays::captureDisplayID(screen) == display->displayID)
            return QRectF(screen->geometry());
    }
    // Also reached when the display has no matching screen any more. The history entry then simply
    // has no region, because Delivery::historyRegion passes a missing base through.
    return std::nullopt;
}

} // namespace

// --- start ------------------------------------------------------------------------------------

void AppController::start(CaptureAction action, std::optional<CaptureTarget> directTarget)
{
    // The history browser and the recording come with their own roads.
    if (action.showsHistory() || action.records())
        return;
    // A refused start says nothing at all.
    if (!m_activeSession.isIdle() || m_folder->isChoosing() || m_modalDepth > 0 || QApplication::activeModalWidget())
        return;
    // Taken before the toast closes or a selection opens, since either could change which window
    // is active. It is null while another application is in front.
    m_keyWindowAtStart =
        QGuiApplication::applicationState() == Qt::ApplicationActive ? QApplication::activeWindow() : nullptr;
    // Without screen access the start ends here, before the toast is closed or a busy state is
    // set, so there is nothing to undo.
    if (!ScreenAccess::system()->preflight()) {
        markCaptureDeclined();
        return;
    }
    refreshScreenPermission();
    m_toast->close();
    if (!directTarget) {
        startSelection(action);
        return;
    }
    // No previous app is named for a direct target, so takeScreenshot asks for the frontmost one
    // after the shot.
    takeScreenshot(*directTarget, action, std::nullopt);
}

// --- one-shot tasks ------------------------------------------------------------------------------

QUuid AppController::beginOneShot()
{
    // The id is handed out even when the state is not idle. In that case the state stays with its
    // owner, and endOneShot later finds no busy state under this id and changes nothing.
    const QUuid id = QUuid::createUuid();
    if (m_activeSession.isIdle())
        setActiveSession(ActiveSession::makeBusy(id));
    return id;
}

void AppController::endOneShot(const QUuid &id)
{
    // Another flow may have taken the state meanwhile; only our own busy state is cleared.
    if (m_activeSession.kind == ActiveSession::busy && m_activeSession.busyID == id)
        setActiveSession(ActiveSession::makeIdle());
}

void AppController::reportCaptureError(const std::exception &error)
{
    // A refusal by the user goes to the permission state instead of showError, so it has to be
    // tested before the general report.
    if (CaptureEngine::isUserDeclined(error)) {
        markCaptureDeclined();
        return;
    }
    showError(error);
}

// --- the direct screenshot -----------------------------------------------------------------------

void AppController::takeScreenshot(const CaptureTarget &target, CaptureAction action,
                                   std::optional<RunningApplication> previousApp)
{
    // The state turns busy before the delay starts. The idle check in start() therefore refuses a
    // second trigger during the wait too, not only while the picture is being taken.
    const QUuid id = beginOneShot();
    // The menu or panel that started the capture must be off the screen first.
    QTimer::singleShot(screenshotDelay, this, [this, id, target, action, previousApp] {
        // The blocking capture runs on a pool thread and gets only a copy of the target. Passing
        // `this` as context brings the continuation back to the controller's thread, where it may
        // touch members and show UI.
        runTask(*QThreadPool::globalInstance(), [target] { return CaptureEngine::screenshot(target); })
            .then(this,
                  [this, target, action, previousApp](QFuture<CaptureEngine::Shot> captured) -> QFuture<void> {
                      CaptureEngine::Shot shot;
                      // The continuation takes the future rather than the shot, so it also runs
                      // after a failed capture; result() then rethrows the error that the pool
                      // thread stored.
                      try {
                          shot = captured.result();
                      } catch (const std::exception &e) {
                          reportCaptureError(e);
                          // The error has been reported, so a finished future is returned and the
                          // chain goes on to endOneShot.
                          return done();
                      }
                      captureSucceeded();
                      // An app named by the caller wins. Otherwise the one in front now, after the
                      // shot, is recorded as the source.
                      const auto app = previousApp ? previousApp : X11Focus::frontmost();
                      return outputShot(shot.image, shot.scale, action, wholeDisplayFrame(target), app);
                  })
            .unwrap()
            .then(this, [this, id](QFuture<void>) { endOneShot(id); });
    });
}

// --- output of a captured picture ---------------------------------------------------------------

QFuture<ReadyShot> AppController::ready(const QImage &image, double scale, bool isLong)
{
    Q_UNUSED(scale);
    Q_UNUSED(isLong);
    // The beautify style is plain until dressing exists: the very same picture goes out, uncopied.
    return QtFuture::makeReadyFuture(ReadyShot{image, image});
}

// Leads a picture through ready(), deliver() and finishDelivery(), or into
// keepAfterFailedDelivery() when the delivery throws. Both levels are unwrapped, so the returned
// future ends only when the last of these steps has ended, and a caller may release its busy state
// on it. The captured `image` is kept along the way for its size, which the history region is
// compared with.
QFuture<void> AppController::outputShot(const QImage &image, double scale, CaptureAction action,
                                        std::optional<QRectF> region, std::optional<RunningApplication> app)
{
    return ready(image, scale, action.scrolls())
        .then(this,
              [this, image, scale, action, region, app](const ReadyShot &shot) {
                  return deliver(shot.image, scale, action)
                      .then(this,
                            [this, image, shot, scale, action, region, app](QFuture<std::optional<Delivered>> f) {
                                std::optional<Delivered> delivered;
                                try {
                                    // Rethrows whatever deliver() failed with, be it the folder
                                    // choice, the encoding or the write.
                                    delivered = f.result();
                                } catch (const std::exception &e) {
                                    return keepAfterFailedDelivery(
                                        shot, scale, action, e,
                                        Delivery::historyRegion(region, image.size(), shot.clean.size(), scale), app);
                                }
                                // No delivery: the folder choice was cancelled. No sound, no history.
                                if (delivered)
                                    finishDelivery(
                                        shot.clean, delivered->png, scale,
                                        Delivery::historyRegion(region, image.size(), shot.clean.size(), scale), app);
                                return done();
                            })
                      .unwrap();
              })
        .unwrap();
}

// The last step of a delivery that worked, reached from outputShot and from a completed Save As.
// `png` may be empty, as it is after Save As.
void AppController::finishDelivery(const QImage &clean, const QByteArray &png, double scale,
                                   std::optional<QRectF> region, const std::optional<RunningApplication> &app)
{
    // Only now that the clipboard or the file holds the capture.
    if (playsCaptureSound())
        CaptureSound::play();
    if (!keepsHistory())
        return;
    std::optional<HistoryApp> source;
    // An app without a name is stored as no source rather than as an empty name.
    if (app && !app->name.isEmpty())
        source = HistoryApp{app->name, std::nullopt};
    history().add(clean, png, scale, region, source);
}

// Writes to the clipboard or to a file, depending on the action. There are three outcomes: a
// Delivered with the PNG bytes, an empty optional when no folder was chosen, and a failed future
// on an error. Callers have to tell the last two apart, since only the failure offers Save As.
QFuture<std::optional<Delivered>> AppController::deliver(const QImage &image, double scale, CaptureAction action)
{
    if (!action.saves()) {
        // This step takes the bytes and not the future, so a failed copy skips the toast and the
        // error travels on to outputShot.
        return ImageOutput::copy(image, scale).then(this, [this](const QByteArray &png) {
            m_toast->show(L("已复制到剪贴板"), QStringLiteral("circle-check"));
            return std::optional<Delivered>(Delivered{png});
        });
    }
    const std::optional<QString> known = m_folder->url();
    // A known folder is wrapped in a finished future so that both cases share the steps below. The
    // chooser opens only when no folder is known.
    QFuture<std::optional<QString>> folder = known ? QtFuture::makeReadyFuture(known) : m_folder->choose();
    return folder
        .then(this,
              [this, image, scale, action](const std::optional<QString> &chosen) -> QFuture<std::optional<Delivered>> {
                  if (!chosen)
                      return QtFuture::makeReadyFuture(std::optional<Delivered>());
                  // Records a folder that was just chosen. When it equals the stored one,
                  // setFolderURL returns without emitting.
                  setFolderURL(*chosen);
                  // Read once and used for both the save and the check of the extension. If the
                  // setting were read again after the save, a change in between could make the
                  // toast report a size limit that was never met.
                  const ImageFormat format = imageFormat();
                  return ImageOutput::save(image, scale, *chosen, action.scrolls(), format)
                      .then(this, [this, format](const ImageOutput::Saved &saved) {
                          // A different extension means the format could not hold the picture.
                          if (QFileInfo(saved.file).suffix() != ImageFormats::fileExtension(format))
                              m_toast->show(L("超过 %@ 的尺寸上限，已存为 PNG", ImageFormats::title(format)),
                                            QStringLiteral("circle-check"), saved.file);
                          else
                              m_toast->show(L("截图已保存"), QStringLiteral("circle-check"), saved.file);
                          return std::optional<Delivered>(Delivered{saved.png});
                      });
              })
        .unwrap();
}

// Gives true only when a file was written. Errors are shown here and end as false, so the caller
// needs no error handling of its own.
QFuture<bool> AppController::saveAs(const QImage &image, double scale)
{
    // Raised until the dialog has been answered and the file written; start() refuses captures
    // while the depth is above zero.
    ++m_modalDepth;
    return ImageOutput::saveAs(image, scale, m_folder->url(), imageFormat())
        .then(this, [this](QFuture<std::optional<QString>> f) {
            bool saved = false;
            try {
                // An empty optional means that no file was written: no toast appears and the
                // result stays false.
                if (const auto file = f.result()) {
                    m_toast->show(L("截图已保存"), QStringLiteral("circle-check"), *file);
                    saved = true;
                }
            } catch (const std::exception &e) {
                showError(e);
            }
            // Stands after the try block so that success, cancelling and a thrown error all lower
            // the depth exactly once.
            --m_modalDepth;
            return saved;
        });
}

// The error is turned into text at once, because the reference is valid only during the caller's
// catch block, while the alert opens in a later step. The future ends after the alert and a
// possible Save As.
QFuture<void> AppController::keepAfterFailedDelivery(const ReadyShot &shot, double scale, CaptureAction action,
                                                     const std::exception &error, std::optional<QRectF> region,
                                                     std::optional<RunningApplication> app)
{
    // A capture that could not be delivered is not dropped: a failed save goes to the clipboard
    // instead, and either way the user is offered Save As.
    const QString reason = messageOf(error);
    // Stays false for a failed copy: the clipboard has just refused the picture, so it is not
    // tried again.
    QFuture<bool> kept = QtFuture::makeReadyFuture(false);
    if (action.saves()) {
        kept = ImageOutput::copy(shot.image, scale).then(this, [](QFuture<QByteArray> f) {
            try {
                // The future is already finished here, so this does not block; it is called
                // because it rethrows a stored error.
                f.waitForFinished();
                return true;
            } catch (const std::exception &) {
                // A second failure is not reported separately. It only selects the alert text that
                // does not promise a copy on the clipboard.
                return false;
            }
        });
    }
    return kept
        .then(this,
              [this, shot, scale, action, reason, region, app](bool onClipboard) -> QFuture<void> {
                  QMessageBox alert(QMessageBox::Warning, L("Mirvelta 无法完成操作"),
                                    action.saves() ? L("截图没有保存") : L("截图没有复制到剪贴板"));
                  alert.setInformativeText(reason + QStringLiteral("\n\n")
                                           + (onClipboard
                                                  ? L("截图已放到剪贴板上，没有丢失。也可以把它另存到别的位置。")
                                                  : L("截图还没有丢失，可以把它另存到别的位置。")));
                  QPushButton *saveAsButton = alert.addButton(L("另存为…"), QMessageBox::AcceptRole);
                  alert.addButton(L("好"), QMessageBox::RejectRole);
                  // Returns once the alert is answered, which is why the alert can live on the
                  // stack and clickedButton() is meaningful on the next line.
                  runModalAlert(alert);
                  // Compared by pointer, so closing the alert in any way other than with the Save
                  // As button ends the flow without sound or history.
                  if (alert.clickedButton() != saveAsButton)
                      return done();
                  // The file gets `image`, the history gets `clean`. The PNG argument is empty
                  // because saveAs reports only whether a file was written.
                  return saveAs(shot.image, scale).then(this, [this, shot, scale, region, app](bool saved) {
                      if (saved)
                          finishDelivery(shot.clean, {}, scale, region, app);
                  });
              })
        .unwrap();
}

// --- the save folder ---------------------------------------------------------------------------

void AppController::setFolderURL(const QString &folder)
{
    // Prevents folderURLChanged from firing for an unchanged folder, as deliver() calls this on
    // every save.
    if (m_folderURL == folder)
        return;
    m_folderURL = folder;
    emit folderURLChanged();
}

void AppController::chooseOutputFolder()
{
    // Takes the future so that a failed choice reaches showError, as nobody waits on this chain. A
    // cancelled choice leaves the stored folder as it is.
    m_folder->choose().then(this, [this](QFuture<std::optional<QString>> f) {
        try {
            if (const auto folder = f.result())
                setFolderURL(*folder);
        } catch (const std::exception &e) {
            showError(e);
        }
    });
}
