// Delivery of a captured picture: the clipboard or the save folder, Save As, the shutter and the
// history, and keeping a capture whose delivery failed.
#include "Capture/CaptureCoordinator.h"

#include "Capture/Dressing.h"
#include "Glass/Toast.h"
#include "History/HistoryStore.h"
#include "Localization/Localization.h"
#include "Localization/UserFacingError.h"
#include "Logging/Logging.h"
#include "Output/ImageOutput.h"
#include "Output/OutputFolder.h"

#include <QFileInfo>
#include <QMessageBox>

namespace {

QFuture<void> done() { return QtFuture::makeReadyFuture(); }

} // namespace

// ReadyShot carries two pictures: outputShot delivers image and gives clean to the history. Here
// both are the one dressed picture, and QImage shares its pixels between them.
QFuture<ReadyShot> CaptureCoordinator::ready(const QImage &image, double scale, bool isLong)
{
    // A plain style sends the very same picture out, uncopied.
    return Dressing::dress(image, scale, m_host->beautify(), isLong).then([](const QImage &dressed) {
        return ReadyShot{dressed, dressed};
    });
}

QFuture<void> CaptureCoordinator::outputShot(const QImage &image, double scale, CaptureAction action,
                                             std::optional<QRectF> region, std::optional<RunningApplication> app)
{
    // Dress, deliver, then either finish or rescue. A failure while dressing skips the steps below
    // and travels on in the returned future; a failed delivery is caught here, since the inner
    // step takes the future itself.
    return ready(image, scale, action.scrolls())
        .then(this,
              [this, image, scale, action, region, app](const ReadyShot &shot) {
                  return deliver(shot.image, scale, action)
                      .then(this,
                            [this, image, shot, scale, action, region, app](QFuture<std::optional<Delivered>> f) {
                                // Worked out before the outcome is known, as both a finished and a
                                // rescued capture need it. It gets both sizes because the dressed
                                // picture may differ in size from the capture.
                                const auto kept =
                                    Delivery::historyRegion(region, image.size(), shot.clean.size(), scale);
                                std::optional<Delivered> delivered;
                                try {
                                    delivered = f.result();
                                } catch (const std::exception &e) {
                                    return keepAfterFailedDelivery(shot, scale, action, e, kept, app);
                                }
                                // No delivery: the folder choice was cancelled. No sound, no history.
                                if (delivered)
                                    finishDelivery(shot.clean, delivered->png, scale, kept, app);
                                return done();
                            })
                      .unwrap();
              })
        .unwrap();
}

void CaptureCoordinator::finishDelivery(const QImage &clean, const QByteArray &png, double scale,
                                        std::optional<QRectF> region, const std::optional<RunningApplication> &app)
{
    // Only now that the clipboard or the file holds the capture.
    m_host->playCaptureSound();
    if (!m_host->keepsHistory())
        return;
    std::optional<HistoryApp> source;
    // An app without a name is stored as no source at all.
    if (app && !app->name.isEmpty())
        source = HistoryApp{app->name, std::nullopt};
    m_host->history().add(clean, png, scale, region, source);
}

// The future has three outcomes that outputShot tells apart: a value once the clipboard or file
// has the picture, an empty optional when the folder choice was cancelled, and an exception on
// failure.
QFuture<std::optional<Delivered>> CaptureCoordinator::deliver(const QImage &image, double scale, CaptureAction action)
{
    if (!action.saves()) {
        // The toast sits in a step that runs on success only, so a failed copy shows no message
        // here.
        return ImageOutput::copy(image, scale).then(this, [this](const QByteArray &png) {
            m_host->toast().show(L("已复制到剪贴板"), QStringLiteral("circle-check"));
            return std::optional<Delivered>(Delivered{png});
        });
    }
    // A known folder skips the panel: it is wrapped in a finished future so both cases continue
    // the same way.
    const std::optional<QString> known = m_host->folder().url();
    QFuture<std::optional<QString>> folder = known ? QtFuture::makeReadyFuture(known) : m_host->folder().choose();
    return folder
        .then(this,
              [this, image, scale, action](const std::optional<QString> &chosen) -> QFuture<std::optional<Delivered>> {
                  if (!chosen)
                      return QtFuture::makeReadyFuture(std::optional<Delivered>());
                  // Recorded before the save, so the folder is remembered even when writing the
                  // file fails.
                  setFolderURL(*chosen);
                  // Read once and captured: the check after the save must compare with the format
                  // that was asked for, even if the setting changes meanwhile.
                  const ImageFormat format = m_host->imageFormat();
                  return ImageOutput::save(image, scale, *chosen, action.scrolls(), format)
                      .then(this, [this, format](const ImageOutput::Saved &saved) {
                          // A different extension means the format could not hold the picture.
                          if (QFileInfo(saved.file).suffix() != ImageFormats::fileExtension(format))
                              m_host->toast().show(L("超过 %@ 的尺寸上限，已存为 PNG", ImageFormats::title(format)),
                                                   QStringLiteral("circle-check"), saved.file);
                          else
                              m_host->toast().show(L("截图已保存"), QStringLiteral("circle-check"), saved.file);
                          return std::optional<Delivered>(Delivered{saved.png});
                      });
              })
        .unwrap();
}

QFuture<bool> CaptureCoordinator::saveAs(const QImage &image, double scale)
{
    // start refuses while the modal depth is above zero, so this needs its matching leaveModal.
    // The step below takes the future and catches its exceptions, which brings success, cancel and
    // failure alike to that call.
    m_host->enterModal();
    return ImageOutput::saveAs(image, scale, m_host->folder().url(), m_host->imageFormat())
        .then(this, [this](QFuture<std::optional<QString>> f) {
            // Stays false for a cancelled panel as well as a failed save; the caller sees no
            // difference.
            bool saved = false;
            try {
                if (const auto file = f.result()) {
                    m_host->toast().show(L("截图已保存"), QStringLiteral("circle-check"), *file);
                    saved = true;
                }
            } catch (const std::exception &e) {
                m_host->showError(e);
            }
            m_host->leaveModal();
            return saved;
        });
}

QFuture<void> CaptureCoordinator::keepAfterFailedDelivery(const ReadyShot &shot, double scale, CaptureAction action,
                                                          const std::exception &error, std::optional<QRectF> region,
                                                          std::optional<RunningApplication> app)
{
    // A capture that could not be delivered is not dropped: a failed save goes to the clipboard
    // instead, and either way the user is offered Save As.
    const QString reason = UserFacingError::messageOf(error);
    // The message was taken as text above because error is a reference that may be gone when the
    // steps below run. kept stays false for a failed copy, which is not tried again.
    QFuture<bool> kept = QtFuture::makeReadyFuture(false);
    if (action.saves()) {
        kept = ImageOutput::copy(shot.image, scale).then(this, [](QFuture<QByteArray> f) {
            try {
                // Rethrows a copy failure, so reaching the next line means the clipboard copy
                // succeeded.
                f.waitForFinished();
                return true;
            } catch (const std::exception &e) {
                qCWarning(lcCapture) << "could not keep an unsaved capture on the clipboard:" << e.what();
                return false;
            }
        });
    }
    return kept
        .then(this,
              [this, action, reason](bool onClipboard) {
                  auto *alert = new QMessageBox(QMessageBox::Warning, L("Mirvelta 无法完成操作"),
                                                action.saves() ? L("截图没有保存") : L("截图没有复制到剪贴板"));
                  alert->setInformativeText(reason + QStringLiteral("\n\n")
                                            + (onClipboard
                                                   ? L("截图已放到剪贴板上，没有丢失。也可以把它另存到别的位置。")
                                                   : L("截图还没有丢失，可以把它另存到别的位置。")));
                  alert->addButton(L("另存为…"), QMessageBox::AcceptRole);
                  alert->addButton(L("好"), QMessageBox::RejectRole);
                  return m_host->showAlert(alert);
              })
        .unwrap()
        .then(this,
              [this, shot, scale, region, app](QMessageBox::ButtonRole answer) -> QFuture<void> {
                  // Any other answer ends the road with no sound and no history entry, even when
                  // the clipboard took the picture.
                  if (answer != QMessageBox::AcceptRole)
                      return done();
                  // saveAs answers only yes or no, so the history entry gets an empty PNG. The
                  // region was already mapped by outputShot and is passed on as it is.
                  return saveAs(shot.image, scale).then(this, [this, shot, scale, region, app](bool saved) {
                      if (saved)
                          finishDelivery(shot.clean, {}, scale, region, app);
                  });
              })
        .unwrap();
}

// --- the save folder ---------------------------------------------------------------------------

void CaptureCoordinator::setFolderURL(const QString &folder)
{
    // Delivering to the same folder again emits nothing.
    if (m_folderURL == folder)
        return;
    m_folderURL = folder;
    emit folderURLChanged();
}

void CaptureCoordinator::chooseOutputFolder()
{
    // A cancelled choice gives an empty optional and keeps the current folder; a failed one is
    // shown and keeps it too.
    m_host->folder().choose().then(this, [this](QFuture<std::optional<QString>> f) {
        try {
            if (const auto folder = f.result())
                setFolderURL(*folder);
        } catch (const std::exception &e) {
            m_host->showError(e);
        }
    });
}
