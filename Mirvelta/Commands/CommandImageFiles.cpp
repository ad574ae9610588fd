// The commands on image files the client names by path: `ocr` (of a file or a screen target),
// `view` and `edit`.
#include "Commands/CommandDispatch.h"

#include "Annotation/AnnotationRenderer.h"
#include "Annotation/CommandMarkAnnotations.h"
#include "Commands/CommandError.h"
#include "Commands/CommandMessages.h"
#include "Commands/ImageEditParser.h"
#include "Commands/ImageFileLoader.h"
#include "Commands/ImagePath.h"
#include "Common/WorkPools.h"
#include "Output/ImageOutput.h"
#include "Recognition/TextRecognition.h"

#include <algorithm>
#include <cmath>
#include <QGuiApplication>
#include <QScreen>

namespace {

// An option the client left out counts as off, the same as one sent as false.
bool isOn(const std::optional<bool> &flag) { return flag.value_or(false); }

QString absoluteMessage() { return QStringLiteral("image_path must be an absolute path."); }

// The request's path with a leading tilde expanded and "." and ".." removed.
QString expandedPath(const QString &given)
{
    // No value comes back for a path that cannot be made absolute, and the client then gets the
    // message above instead of a lookup relative to the app's own working directory.
    const std::optional<QString> path = ImagePath::absolute(given);
    if (!path)
        throw CommandError(absoluteMessage());
    return *path;
}

// Reads and decodes on the encoding pool, so a large file does not block the main thread. With
// `upright` false the pixels stay as stored and the caller has to apply the orientation itself, as
// `recognize` does.
QFuture<ImageFileLoader::Loaded> loadFile(const QString &path, bool upright)
{
    return runTask(WorkPools::encoding(), [path, upright] {
        return upright ? ImageFileLoader::loadUpright(path) : ImageFileLoader::loadWithMetadata(path);
    });
}

// `view` and `edit`: the named file, turned upright.
QFuture<ImageFileLoader::Loaded> uprightImage(const CommandRequest &request)
{
    // The path checks throw before there is a future. Turning that into a failed future lets
    // `viewImage` and `editImage` chain on the result without a try block of their own.
    try {
        if (!request.imagePath || request.imagePath->isEmpty())
            throw CommandError(QStringLiteral("image_path is missing."));
        return loadFile(expandedPath(*request.imagePath), true);
    } catch (...) {
        return failedTask<ImageFileLoader::Loaded>(std::current_exception());
    }
}

// The visible area of the main screen, in global points.
QRectF mainScreenArea()
{
    // The available geometry leaves out panels and docks, so pins and desks are centred in the
    // space a window can really use.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    if (const QList<QScreen *> screens = QGuiApplication::screens(); !screens.isEmpty())
        return screens.front()->availableGeometry();
    // With no screen at all a fixed area still gives `placeOnScreen` something to centre on.
    return {0, 0, 1440, 900};
}

// One of the four is enough. `recognize` uses this to refuse a request that names a screen target
// as well as a file.
bool namesScreenTarget(const CommandRequest &r) { return r.app || r.window || r.display || r.region; }

// Long work ends here once nobody waits for it any more.
void requireUnstopped(const CommandSession &session)
{
    // Thrown inside a continuation, this skips the remaining steps and becomes the failure of the
    // whole future.
    if (session.stop.stop_requested())
        throw CommandError(CommandDispatch::stoppedWaitingMessage());
}

// What the steps of `editImage` hand on to each other; each continuation holds it by shared
// pointer, so it lives until the last one is done. `cropped` is the image before marks and
// dressing, `image` the finished one, and `scale` the pixels per point that both share.
struct EditRun {
    CommandRequest request;
    CommandSession session;
    std::vector<Annotation> annotations;
    QImage cropped;
    QImage image;
    double scale = 1;
    CommandResponse reply;
};

} // namespace

QFuture<CommandResponse> CommandDispatch::recognize(const CommandRequest &request)
{
    // The file branch comes before the screen access check, so reading text from a file works
    // without permission to capture.
    if (request.imagePath) {
        try {
            if (namesScreenTarget(request))
                throw CommandError(QStringLiteral("Give either image_path or a screen target, not both."));
            // Loaded as stored, not turned upright: the orientation goes to the recognizer as a
            // transformation instead.
            return loadFile(expandedPath(*request.imagePath), false)
                .then(this,
                      [](const ImageFileLoader::Loaded &loaded) {
                          return TextRecognition::recognize(loaded.image,
                                                            ImageFileLoader::transformation(loaded.orientation));
                      })
                .unwrap()
                .then(this, [](const QString &text) {
                    CommandResponse reply;
                    reply.text = text;
                    return reply;
                });
        } catch (...) {
            return failedTask<CommandResponse>(std::current_exception());
        }
    }
    if (!m_host->hasScreenAccess())
        return failedTask<CommandResponse>(
            std::make_exception_ptr(CommandError(CommandMessages::screenPermissionNeeded())));
    // Only a placeholder, since the target is not known yet. The first continuation overwrites it,
    // and the last one reads the window and display from it for the reply.
    auto resolved = std::make_shared<CommandTargets::Resolved>(
        CommandTargets::Resolved{CaptureTarget::display(0), std::nullopt, std::nullopt});
    return resolve(request)
        .then(this,
              [this, resolved](const CommandTargets::Resolved &target) {
                  *resolved = target;
                  return m_host->screenshot(target.target);
              })
        .unwrap()
        .then(this,
              [this](const CaptureEngine::Shot &shot) {
                  // Reached only when the screenshot succeeded, because a failed future skips this
                  // step. The flash comes after the shot, so it cannot appear in it.
                  m_host->captureSucceeded();
                  m_host->flashCommandCapture();
                  return TextRecognition::recognize(shot.image);
              })
        .unwrap()
        .then(this, [resolved](const QString &text) {
            CommandResponse reply;
            reply.text = text;
            reply.window = resolved->window;
            reply.display = resolved->display;
            return reply;
        });
}

QRectF CommandDispatch::placeOnScreen(QSize pixels, double scale, const QRectF &area)
{
    // Pixels become points first. An image of 3000×2000 pixels at scale 2 is 1500×1000 points; on
    // a 1440×900 area at the origin k is min(1, 1152/1500, 720/1000) = 0.72, which gives 1080×720
    // at (180, 90). The lower bound of 1 in the divisors keeps an empty image from dividing by
    // zero.
    const double w = pixels.width() / scale, h = pixels.height() / scale;
    const double k = std::min({1.0, 0.8 * area.width() / std::max(w, 1.0), 0.8 * area.height() / std::max(h, 1.0)});
    const double width = std::round(w * k), height = std::round(h * k);
    return {std::round(area.center().x() - width / 2), std::round(area.center().y() - height / 2), width, height};
}

QFuture<CommandResponse> CommandDispatch::viewImage(const CommandRequest &request)
{
    // Reply and image are shared because later steps still need them after the step that received
    // the loaded file has returned.
    auto reply = std::make_shared<CommandResponse>();
    auto image = std::make_shared<QImage>();
    return uprightImage(request)
        .then(this,
              [request, reply, image](const ImageFileLoader::Loaded &loaded) {
                  *image = loaded.image;
                  reply->width = loaded.image.width();
                  reply->height = loaded.image.height();
                  reply->pixelsPerPoint =
                      ImageEditParser::pixelsPerPoint(loaded.dpi, loaded.image.width(), loaded.image.height());
                  if (!request.preview)
                      return QtFuture::makeReadyFuture();
                  const int64_t longSide = *request.preview;
                  // The pool thread writes to the shared reply, which needs no lock: the next step
                  // starts only after this task has finished.
                  return runTask(WorkPools::encoding(), [loaded, longSide, reply] {
                      auto [bytes, type] = preview(loaded.image, longSide);
                      reply->preview = bytes;
                      reply->previewType = type;
                  });
              })
        .unwrap()
        .then(this,
              [request, image] {
                  if (!isOn(request.withText))
                      return QtFuture::makeReadyFuture(QList<TextLine>());
                  return TextRecognition::positions(*image);
              })
        .unwrap()
        .then(this, [request, reply](const QList<TextLine> &lines) {
            // Set only on request, so an image without text answers with an empty list, while a
            // client that did not ask gets no list.
            if (isOn(request.withText))
                reply->lines = std::vector<TextLine>(lines.begin(), lines.end());
            return *reply;
        });
}

QFuture<CommandResponse> CommandDispatch::editImage(const CommandRequest &request, const CommandSession &session)
{
    auto run = std::make_shared<EditRun>();
    run->request = request;
    run->session = session;
    try {
        // Checked before the file is loaded, so a malformed crop or mark fails without any image
        // work.
        if (request.crop)
            ImageEditParser::validate(*request.crop);
        if (request.marks)
            ImageEditParser::validate(*request.marks);
    } catch (...) {
        return failedTask<CommandResponse>(std::current_exception());
    }

    return uprightImage(request)
        .then(this,
              [run](const ImageFileLoader::Loaded &loaded) {
                  const CommandRequest &r = run->request;
                  const int64_t width = loaded.image.width(), height = loaded.image.height();
                  QImage cropped = loaded.image;
                  QPoint origin;
                  if (r.crop) {
                      const std::optional<QRect> pixels = ImageEditParser::pixels(*r.crop, width, height);
                      if (pixels)
                          cropped = loaded.image.copy(*pixels);
                      // An empty result covers a crop that misses the image; the null check also
                      // catches a copy that could not be made.
                      if (!pixels || cropped.isNull())
                          throw CommandError(QStringLiteral("The crop is outside the image, which is %1×%2 pixels.")
                                                 .arg(width)
                                                 .arg(height));
                      origin = pixels->topLeft();
                  }
                  if (r.pixelsPerPoint) {
                      const double s = *r.pixelsPerPoint;
                      // The test for a finite number is needed because NaN is neither below 0.25
                      // nor above 8 and would pass both comparisons.
                      if (!std::isfinite(s) || s < 0.25 || s > 8)
                          throw CommandError(QStringLiteral("pixels_per_point must be from 0.25 to 8."));
                      run->scale = s;
                  } else {
                      // From the whole image, so a crop keeps the file's scale.
                      run->scale = ImageEditParser::pixelsPerPoint(loaded.dpi, width, height);
                  }
                  // Built against the crop's origin and height, so the annotations fit the cropped
                  // image, both for drawing here and for the desk later.
                  if (r.marks)
                      run->annotations =
                          CommandMarkAnnotations::annotations(*r.marks, origin, cropped.height(), run->scale);
                  run->cropped = cropped;
                  // The size in points: 1200×800 pixels at scale 2 give 600×400.
                  const QSizeF size(cropped.width() / run->scale, cropped.height() / run->scale);
                  return runTask(WorkPools::encoding(), [cropped, size, run] {
                      const std::stop_token stop = run->session.stop;
                      QImage drawn = AnnotationRenderer::render(cropped, size, run->annotations, false, stop);
                      // Comes before the null check, so a drawing cut short by the stop is
                      // reported as such and not as a failure to draw.
                      requireUnstopped(run->session);
                      if (drawn.isNull())
                          throw CommandError(QStringLiteral("Could not draw the marks on this image."));
                      return drawn;
                  });
              })
        .unwrap()
        .then(this,
              [this, run](const QImage &drawn) {
                  requireUnstopped(run->session);
                  const bool frame = isOn(run->request.frame), background = isOn(run->request.background);
                  if (frame || background)
                      return m_host->dress(drawn, run->scale, frame, background);
                  return QtFuture::makeReadyFuture(drawn);
              })
        .unwrap()
        .then(this,
              [this, run](const QImage &final) {
                  run->image = final;
                  const CommandRequest &r = run->request;
                  // These options act on the user's desktop or history. The setting may have been
                  // switched off and the client may have left while the image was drawn, so both
                  // are checked again before the first effect.
                  if (isOn(r.copy) || isOn(r.pin) || isOn(r.history) || isOn(r.openEditor)) {
                      requireCommandsAllowed();
                      requireWaitingClient(run->session);
                      // Said before anything happens, so that a refused desk leaves the clipboard as it was.
                      if (isOn(r.openEditor) && !m_host->canOpenDesk())
                          throw CommandError(
                              QStringLiteral("This version of Mirvelta cannot open images in its editor yet."));
                  }
                  if (!isOn(r.copy))
                      return QtFuture::makeReadyFuture();
                  // Pin, history and desk wait for the copy to finish; if it fails, none of them
                  // happens.
                  return m_host->copy(final, run->scale);
              })
        .unwrap()
        .then(this,
              [this, run] {
                  const CommandRequest &r = run->request;
                  const QRectF area = mainScreenArea();
                  // The frame may be shrunk to fit the screen, while the last argument keeps the
                  // full size in points for zoom 1.
                  if (isOn(r.pin))
                      m_host->pin(run->image, placeOnScreen(run->image.size(), run->scale, area), run->scale,
                                  QSizeF(run->image.width() / run->scale, run->image.height() / run->scale));
                  if (isOn(r.history))
                      m_host->keepInHistory(run->image, run->scale);
                  // The desk gets the undrawn crop plus the annotations; passing the finished
                  // image would show every mark twice.
                  if (isOn(r.openEditor))
                      m_host->openDesk(run->cropped, run->scale, placeOnScreen(run->cropped.size(), run->scale, area),
                                       run->annotations);
                  run->reply.width = run->image.width();
                  run->reply.height = run->image.height();
                  run->reply.pixelsPerPoint = run->scale;
                  // The effects above stay in place if this throws; only the encoding of the reply
                  // is saved.
                  requireUnstopped(run->session);
                  return withImage(run->reply, run->image, run->scale, isOn(run->request.image), run->request.preview);
              })
        .unwrap();
}
