// The `capture` command: a window or a part of a display, straight from the screen, optionally
// dressed, saved and copied, answered with its facts and, on request, its PNG or a preview.
#include "Commands/CommandDispatch.h"

#include "Commands/CommandError.h"
#include "Commands/CommandMessages.h"
#include "Common/WorkPools.h"
#include "Output/ImageOutput.h"

namespace {

// What the steps of one capture pass along. They share it through a shared_ptr held by each
// continuation that needs it, so it lives until the last of them is gone. Request and session are
// copies, because the caller's references may end before the later steps run.
struct CaptureRun {
    CommandRequest request;
    CommandSession session;
    std::optional<QString> folder;
    // Only a starting value, since Resolved needs a target; the answer of resolve() replaces it
    // before the screenshot is taken.
    CommandTargets::Resolved resolved{CaptureTarget::display(0), std::nullopt, std::nullopt};
    QImage image;
    double scale = 1;
    CommandResponse reply;
};

// A flag the request leaves out counts as off.
bool isOn(const std::optional<bool> &flag) { return flag.value_or(false); }

} // namespace

QFuture<CommandResponse> CommandDispatch::capture(const CommandRequest &request, const CommandSession &session)
{
    auto run = std::make_shared<CaptureRun>();
    run->request = request;
    run->session = session;
    // Permission and save folder are checked before anything is captured, so a request that cannot
    // be completed causes no flash and no work. The throw is turned into a failed future, which
    // gives the caller one way to receive errors.
    try {
        if (!m_host->hasScreenAccess())
            throw CommandError(CommandMessages::screenPermissionNeeded());
        if (isOn(request.save)) {
            run->folder = m_host->saveFolder();
            if (!run->folder)
                throw CommandError(QStringLiteral(
                    "No save folder is set in Mirvelta. Choose one in Mirvelta Settings, or give an output path."));
        }
    } catch (...) {
        return failedTask<CommandResponse>(std::current_exception());
    }

    // The steps take values, not futures, so the first failure skips all later ones and arrives in
    // the returned future.
    return resolve(request)
        .then(this,
              [this, run](const CommandTargets::Resolved &resolved) {
                  run->resolved = resolved;
                  return m_host->screenshot(resolved.target);
              })
        .unwrap()
        .then(this,
              [this, run](const CaptureEngine::Shot &shot) {
                  run->scale = shot.scale;
                  m_host->captureSucceeded();
                  // Comes after the shot has arrived, so the flash cannot be part of the picture.
                  m_host->flashCommandCapture();
                  // Only the parts the request asks for; the stored switches do not count.
                  const bool frame = isOn(run->request.frame), background = isOn(run->request.background);
                  if (frame || background)
                      return m_host->dress(shot.image, shot.scale, frame, background);
                  return QtFuture::makeReadyFuture(shot.image);
              })
        .unwrap()
        .then(this,
              [this, run](const QImage &image) {
                  run->image = image;
                  CommandResponse &reply = run->reply;
                  // Size in pixels of the picture after dressing, so it can be larger than the
                  // captured area. The scale stays that of the shot.
                  reply.width = image.width();
                  reply.height = image.height();
                  reply.scale = run->scale;
                  // Filled in even when nothing is saved; `path` is set only once a file has been
                  // written.
                  reply.name = ImageOutput::fileName(false) + QLatin1String(".png");
                  reply.window = run->resolved.window;
                  reply.display = run->resolved.display;
                  // A client that has gone away gets no file and no clipboard change.
                  if (run->folder || isOn(run->request.copy))
                      requireWaitingClient(run->session);
                  if (!run->folder)
                      return QtFuture::makeReadyFuture();
                  return m_host->save(image, run->scale, *run->folder).then(this, [run](const QString &path) {
                      run->reply.path = path;
                  });
              })
        .unwrap()
        .then(this,
              [this, run] {
                  // Runs after the save has finished, so a failed save leaves the clipboard
                  // untouched.
                  if (!isOn(run->request.copy))
                      return QtFuture::makeReadyFuture();
                  return m_host->copy(run->image, run->scale);
              })
        .unwrap()
        .then(this,
              [run] {
                  return withImage(run->reply, run->image, run->scale, isOn(run->request.image), run->request.preview);
              })
        .unwrap();
}

// Adds the picture data the request asked for. PNG and preview are independent of each other, and
// with neither the reply goes back unchanged without using the pool.
QFuture<CommandResponse> CommandDispatch::withImage(const CommandResponse &reply, const QImage &image, double scale,
                                                    bool png, std::optional<int64_t> previewSide)
{
    if (!png && !previewSide)
        return QtFuture::makeReadyFuture(reply);
    return runTask(WorkPools::encoding(), [reply, image, scale, png, previewSide] {
        // The captured reply is const inside the task, so the bytes are added to a copy.
        CommandResponse full = reply;
        if (png)
            full.png = ImageOutput::encode(image, scale);
        if (previewSide) {
            auto [bytes, type] = preview(image, *previewSide);
            full.preview = bytes;
            full.previewType = type;
        }
        return full;
    });
}
