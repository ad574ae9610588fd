// The text road: a selection's text, recognised and copied.
#include "Capture/CaptureCoordinator.h"

#include "Glass/Toast.h"
#include "Localization/Localization.h"
#include "Output/ImageOutput.h"
#include "Recognition/TextRecognition.h"
#include "TextWindow/RecognizedTextWindow.h"

// Reads the text in a picture and either opens it in a window or copies it and reports the line
// count in a toast. recognizeAndCopy does that work and leaves failures in its future.
// recognizeShot surrounds it with the delivery of the picture and the handling of errors, and
// recognizeCapture reaches it through the common shot road.
int CaptureCoordinator::copiedLineCount(const QString &text)
{
    int lines = 0;
    // Blank lines don't count: "a", an empty line, "b" and a closing line break give 2.
    for (const QStringView piece : QStringView(text).split(QLatin1Char('\n')))
        if (!piece.isEmpty())
            ++lines;
    return lines;
}

QFuture<void> CaptureCoordinator::recognizeAndCopy(const QImage &image)
{
    // The continuation takes the text itself, so it is skipped when recognition fails and the
    // exception passes to the caller.
    return TextRecognition::recognize(image).then(this, [this](const QString &text) {
        if (text.isEmpty()) {
            m_host->toast().show(L("没有识别到文字"), QStringLiteral("circle-alert"));
            return;
        }
        // Opening the window replaces the copying: nothing is put on the clipboard on this path.
        if (m_host->opensRecognizedText()) {
            RecognizedTextWindow::showText(text);
            return;
        }
        ImageOutput::copyText(text);
        m_host->toast().show(L("已复制识别出的 %ld 行文字", copiedLineCount(text)), QStringLiteral("circle-check"));
    });
}

void CaptureCoordinator::recognizeCapture(const SelectionResult &result)
{
    // The returned future keeps the one-shot open until the text has been handled.
    runShotRoad(result, [this](const SelectionShot &picture, const std::optional<RunningApplication> &app) {
        return recognizeShot(picture.image, picture.scale, picture.region, app);
    });
}

QFuture<void> CaptureCoordinator::recognizeShot(const QImage &image, double scale, std::optional<QRectF> region,
                                                const std::optional<RunningApplication> &app)
{
    // The sound and the history entry come with the picture, before the text is read.
    finishDelivery(image, {}, scale, region, app);
    return recognizeAndCopy(image)
        .then(this,
              [this, app](QFuture<void> done) -> QFuture<void> {
                  try {
                      done.waitForFinished();
                  } catch (const std::exception &e) {
                      // The focus goes back before the error is shown, and the returned future
                      // lasts as long as that message. The failure counts as handled here and
                      // isn't passed on.
                      giveFocusBack(app);
                      return m_host->showError(e);
                  }
                  return QtFuture::makeReadyFuture();
              })
        .unwrap();
}
