#include "Output/ImageOutput.h"

#include "Geometry/CaptureTarget.h"
#include "Shell/WorkPools.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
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

void put(const QByteArray &png, const QByteArray &tiff)
{
    if (png.isEmpty() || tiff.isEmpty())
        unavailable();
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    data->setData(QStringLiteral("image/tiff"), tiff);
    replaceClipboard(data);
}

void copyText(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    replaceClipboard(data);
}

QFuture<QByteArray> copy(const QImage &image, double scale)
{
    QThreadPool &pool = WorkPools::encoding();
    QList<QFuture<QByteArray>> encodes{
        runTask(pool, [image, scale] { return encode(image, scale, ContentType::png); }),
        runTask(pool, [image, scale] { return encode(image, scale, ContentType::tiff); }),
    };
    return QtFuture::whenAll(encodes.begin(), encodes.end()).then(qApp, [](const QList<QFuture<QByteArray>> &done) {
        // result() throws what the encode threw; the clipboard is touched only when both succeeded.
        const QByteArray png = done[0].result();
        const QByteArray tiff = done[1].result();
        put(png, tiff);
        return png;
    });
}

QFuture<void> copy(const QByteArray &png, double scale)
{
    return runTask(WorkPools::encoding(),
                   [png, scale] {
                       const QImage image = QImage::fromData(png, "PNG");
                       if (image.isNull())
                           throw CaptureFailure(CaptureFailure::encodingFailed);
                       return encode(image, scale, ContentType::tiff);
                   })
        .then(qApp, [png](const QByteArray &tiff) { put(png, tiff); });
}

} // namespace ImageOutput
