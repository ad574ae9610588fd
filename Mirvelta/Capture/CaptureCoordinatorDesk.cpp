// The editing-desk road: a capture or an image opened in a desk of its own, and each output the
// desk hands back carried out. A desk stays open after every output; the coordinator keeps it until
// its window closes.
#include "Capture/CaptureCoordinator.h"

#include "Capture/Dressing.h"
#include "Common/ScreenContaining.h"
#include "Common/WorkPools.h"
#include "Desk/EditorDesk.h"
#include "Editor/EditorSession.h"
#include "History/HistoryStore.h"
#include "Logging/Logging.h"
#include "Selection/SelectionOverlay.h"

#include <cmath>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>

namespace {

// The history's source application: never this app itself.
std::optional<HistoryApp> historySource(const std::optional<RunningApplication> &app)
{
    // An empty result means the history entry carries no source app. That covers an unknown app,
    // one without a name, and this process recognised by its own pid.
    if (!app || app->name.isEmpty() || app->pid == QCoreApplication::applicationPid())
        return std::nullopt;
    return HistoryApp{app->name, std::nullopt};
}

} // namespace

QList<EditorDesk *> CaptureCoordinator::desks() const
{
    QList<EditorDesk *> open;
    // Entries are weak pointers, so a desk destroyed by another path reads as null here and is
    // skipped.
    for (const QPointer<EditorDesk> &desk : m_desks)
        if (desk)
            open << desk.data();
    return open;
}

void CaptureCoordinator::refreshLooks()
{
    // The style is read once, so the in-place editor and the desks are all brought to the same
    // state. The editor takes the two switches, while a desk is told to refresh and asks for the
    // style through its own hook.
    const BeautifyStyle style = m_host->beautify();
    if (EditorSession *editor = m_host->activeSession().editor())
        editor->setBeautify({style.frameOn, style.backgroundOn});
    for (EditorDesk *desk : desks())
        desk->refreshLook();
}

EditorDesk *CaptureCoordinator::openDesk(const QImage &image, double scale, QRectF region, QScreen *screen,
                                         std::optional<RunningApplication> app, const std::vector<Annotation> &marks,
                                         bool isLong)
{
    // No parent is passed, so the desk's deletion rests on the onClose hook below.
    auto *desk = new EditorDesk(image, scale, region, screen, std::move(app), m_host->editorKeys(), isLong);
    if (!marks.empty())
        desk->load(marks);
    QPointer<CaptureCoordinator> self(this);
    // The style is fetched anew at every call instead of being stored, so a desk follows later
    // changes of the setting. The hooks hold the coordinator weakly because a desk may outlive it.
    desk->style = [self, isLong] {
        if (!self)
            return BeautifyStyle();
        BeautifyStyle style = self->m_host->beautify();
        // A long picture gets no device frame even when the setting is on; its background switch
        // stays as set.
        if (isLong)
            style.frameOn = false;
        return style;
    };
    desk->dress = [self, isLong](const QImage &picture, double s, const BeautifyStyle &style) {
        // The caller expects a future, so a vanished coordinator is reported as a failed one and
        // goes down the same path as any other dressing error.
        if (!self)
            return failedTask<Dressing::Placed>(std::make_exception_ptr(std::runtime_error("the app is closing")));
        return Dressing::dressPlaced(picture, s, style, isLong);
    };
    desk->onToggleLook = [self](EditorCommand command) {
        if (self)
            self->toggleLook(command);
    };
    desk->onOutput = [self](EditorDesk *d, EditorOutput output, const QImage &picture) {
        if (self)
            self->deliverFromDesk(d, output, picture);
    };
    // Deletion stands outside the check on purpose: the desk must go even when the coordinator is
    // already gone. It is deferred because the desk itself is calling this hook.
    desk->onClose = [self](EditorDesk *d) {
        if (self)
            self->m_desks.removeAll(QPointer<EditorDesk>(d));
        d->deleteLater();
    };
    m_desks << desk;
    QPointer<EditorDesk> opened(desk);
    // The window is presented once its look is ready, and the hooks must be set before this call.
    // The weak pointer covers a desk closed during the wait.
    desk->prepareLook().then(this, [opened] {
        if (opened)
            opened->present();
    });
    return desk;
}

void CaptureCoordinator::deskCapture(const SelectionResult &result)
{
    // The screen may be unplugged while the picture is being made, so it is held weakly and may
    // reach the desk as null.
    QPointer<QScreen> screen = result.screen;
    runShotRoad(result, [this, screen](const SelectionShot &picture, const std::optional<RunningApplication> &app) {
        openDesk(picture.image, picture.scale, picture.region, screen, app, {}, false);
        // The road counts as finished as soon as the desk is opened; it does not wait for the
        // desk's window to close.
        return QtFuture::makeReadyFuture();
    });
}

// Copy and both kinds of save run asynchronously and end in deskDelivered on success. When the
// user backs out, the desk's pending delivery is released instead, so that it isn't left waiting.
void CaptureCoordinator::deliverFromDesk(EditorDesk *desk, EditorOutput output, const QImage &image)
{
    const double scale = desk->scale();
    const bool isLong = desk->isLong();
    // The desk can close while an output is still under way. Its scale and region are therefore
    // read now, and later steps reach it through this weak pointer.
    QPointer<EditorDesk> d(desk);
    // A long picture has no single place on the screen, so its history entry gets no region.
    const std::optional<QRectF> region = isLong ? std::nullopt : std::optional(desk->region());
    switch (output) {
    case EditorOutput::copy:
    case EditorOutput::saveFile: {
        // Length matters for saving only: a long picture is saved as scrollSave, an ordinary one
        // as quickSave, and copying is quickCopy for both.
        const CaptureAction action = output == EditorOutput::copy ? CaptureAction::quickCopy
                                     : isLong                     ? CaptureAction::scrollSave
                                                                  : CaptureAction::quickSave;
        ready(image, scale, isLong)
            .then(this,
                  [this, d, image, scale, action, region](const ReadyShot &shot) {
                      // The continuation takes the future itself, not its value, so that a failed
                      // delivery also arrives here and can release the desk.
                      return deliver(shot.image, scale, action)
                          .then(this, [this, d, image, shot, scale, region](QFuture<std::optional<Delivered>> f) {
                              std::optional<Delivered> delivered;
                              try {
                                  delivered = f.result();
                              } catch (const std::exception &e) {
                                  if (d)
                                      d->releasePendingDelivery();
                                  m_host->showError(e);
                                  return;
                              }
                              // No value without an exception means nothing was delivered: no
                              // sound, no history entry and no error message.
                              if (!delivered) {
                                  if (d)
                                      d->releasePendingDelivery();
                                  return;
                              }
                              // The dressed picture was delivered, but the history receives the
                              // clean one. Its region is worked out from the sizes before and
                              // after preparation, since the two can differ.
                              deskDelivered(d, shot.clean, delivered->png,
                                            Delivery::historyRegion(region, image.size(), shot.clean.size(), scale));
                          });
                  })
            .unwrap();
        return;
    }
    case EditorOutput::saveAs:
        ready(image, scale, isLong)
            .then(this,
                  [this, d, image, scale, region](const ReadyShot &shot) {
                      return saveAs(shot.image, scale).then(this, [this, d, image, shot, scale, region](bool saved) {
                          if (!saved) {
                              if (d)
                                  d->releasePendingDelivery();
                              return;
                          }
                          // This path has no encoded PNG to pass on, so an empty array stands in
                          // its place.
                          deskDelivered(d, shot.clean, {},
                                        Delivery::historyRegion(region, image.size(), shot.clean.size(), scale));
                      });
                  })
            .unwrap();
        return;
    case EditorOutput::pin:
        // A long picture has to be scaled to fit a screen first, which needs a road of its own.
        if (isLong) {
            pinLongDesk(desk, image);
            return;
        }
        m_host->pin(image, desk->region(), scale);
        deskDelivered(desk, image, {}, desk->region());
        return;
    case EditorOutput::ocr:
        // Reading text makes no sound and adds no history entry from a desk; a failure is shown,
        // and the desk stays as it is.
        recognizeAndCopy(image).then(this, [this](QFuture<void> f) {
            try {
                f.waitForFinished();
            } catch (const std::exception &e) {
                m_host->showError(e);
            }
        });
        return;
    case EditorOutput::scroll:
    case EditorOutput::cancel: return;
    }
}

void CaptureCoordinator::deskDelivered(EditorDesk *desk, const QImage &clean, const QByteArray &png,
                                       std::optional<QRectF> region)
{
    // Only now that the clipboard, the file or the pin holds the picture.
    m_host->playCaptureSound();
    // The claim comes before the history setting is asked, so it is made even while the history is
    // off. A desk that has closed by now still gets the sound above but no entry.
    if (!desk || !desk->claimHistory() || !m_host->keepsHistory())
        return;
    m_host->history().add(clean, png, desk->scale(), region, historySource(desk->previousApp()));
}

void CaptureCoordinator::pinLongDesk(EditorDesk *desk, const QImage &image)
{
    // All that the continuation needs is copied out of the desk here, because the desk may be gone
    // when the dressing is done.
    const double scale = desk->scale();
    const QRectF region = desk->region();
    const std::optional<HistoryApp> source = historySource(desk->previousApp());
    // Claimed now: the pin goes up whatever happens to the desk meanwhile.
    const bool claimed = desk->claimHistory();
    BeautifyStyle plain;
    Dressing::dress(image, scale, plain, true)
        .then(this, [this, image, scale, region, source, claimed](const QImage &shot) {
            // Pixels become screen units: a shot of 2000 by 12000 at scale 2 measures 1000 by
            // 6000.
            const double w = shot.width() / scale, h = shot.height() / scale;
            // The pin goes to the screen under the region's centre, else to the first one. With no
            // screen at all a fixed rectangle keeps the arithmetic below defined.
            QScreen *screen = screenContaining(region.center());
            if (!screen && !QGuiApplication::screens().isEmpty())
                screen = QGuiApplication::screens().first();
            const QRectF v = screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1440, 900);
            // The pin fills at most 90% of the free area on either axis and is never enlarged. For
            // 1000 by 6000 on 1440 by 900 the factors are 1.296, 0.135 and 1, so f is 0.135 and
            // the pin is 135 by 810. The lower bound of 1 avoids a division by zero.
            const double f = std::min({0.9 * v.width() / std::max(w, 1.0), 0.9 * v.height() / std::max(h, 1.0), 1.0});
            const double width = std::round(w * f), height = std::round(h * f);
            // The pin stays near the region but inside the free area. With the area starting at
            // 0,0, a region at 1400,200 and a pin of 135 by 810, x becomes 1305 and y becomes 90.
            const double x = std::min(std::max(region.left(), v.left()), v.right() - width);
            const double y = std::max(std::min(std::max(region.top(), v.top()), v.bottom() - height), v.top());
            m_host->pin(shot, QRectF(x, y, width, height).toAlignedRect(), scale, QSizeF(w, h));
            m_host->playCaptureSound();
            // The entry holds the undressed image and is added only if this call to the desk won
            // the claim.
            if (claimed && m_host->keepsHistory())
                m_host->history().add(image, {}, scale, std::nullopt, source);
        });
}
