#include "Output/ImageOutput.h"

#include "Common/WorkPools.h"
#include "Geometry/CaptureTarget.h"
#include "Output/ClipboardImage.h"

#include <QBuffer>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QThread>
#include <QThreadPool>

namespace {

[[noreturn]] void unavailable() { throw CaptureFailure(CaptureFailure::clipboardUnavailable); }

// Hands the data to the clipboard and checks that the app now serves it: under X11 another client
// can refuse us the selection, and QClipboard says nothing about it.
void replaceClipboard(QMimeData *data)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        delete data;
        unavailable();
    }
    clipboard->setMimeData(data, QClipboard::Clipboard);
    if (clipboard->mimeData(QClipboard::Clipboard) != data)
        unavailable();
}

} // namespace

namespace ImageOutput {

void put(const QByteArray &png, double scale)
{
    if (png.isEmpty())
        unavailable();
    replaceClipboard(new ClipboardImage(png, scale));
}

void copyText(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    replaceClipboard(data);
}

QFuture<QByteArray> copy(const QImage &image, double scale)
{
    // A failed encode throws through the future; the clipboard is touched only after a success.
    return runTask(WorkPools::encoding(), [image, scale] { return encode(image, scale, ContentType::png); })
        .then(qApp, [scale](const QByteArray &png) {
            put(png, scale);
            return png;
        });
}

QFuture<void> copy(const QByteArray &png, double scale)
{
    return runTask(WorkPools::encoding(),
                   [png] {
                       // The header is enough: the pixels are read only if a program asks for TIFF.
                       QBuffer buffer;
                       buffer.setData(png);
                       QImageReader reader(&buffer, "png");
                       if (!reader.canRead() || !reader.size().isValid())
                           throw CaptureFailure(CaptureFailure::encodingFailed);
                   })
        .then(qApp, [png, scale] { put(png, scale); });
}

} // namespace ImageOutput
