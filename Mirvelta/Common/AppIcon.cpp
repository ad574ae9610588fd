#include "Common/AppIcon.h"

#include "Files/FileToolkit.h"
#include "Logging/Logging.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace AppIcon {

namespace {
const QString source = QStringLiteral(":/app-icon/mirvelta.svg");

QString write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("could not make %1").arg(folder);
    // Icon themes are read by the desktop's own processes: the files are world-readable.
    const FileToolkit::Status written =
        FileToolkit::writeAtomically(folder + u'/' + name, bytes, FileToolkit::Existing::replace, 0644);
    return written ? QString() : written.description();
}
} // namespace

QList<int> themeSizes() { return {16, 22, 24, 32, 48, 64, 128, 256, 512}; }

void paint(QPainter &painter, const QRectF &target)
{
    QSvgRenderer renderer(source);
    if (!renderer.isValid()) {
        qCWarning(lcShell) << "the app's icon" << source << "could not be read";
        return;
    }
    renderer.render(&painter, target);
}

QImage image(int pixels)
{
    QImage drawn(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    paint(painter, QRectF(0, 0, pixels, pixels));
    return drawn;
}

QIcon icon()
{
    // Every window of the app carries these pixels to the X server as it is made (overlays and
    // pins too): the theme's large sizes would add over a megabyte to each.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(image(size)));
    return icon;
}

QString install(const QString &themeFolder)
{
    for (int size : themeSizes()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image(size).save(&buffer, "PNG"))
            return QStringLiteral("could not draw the icon at %1 pixels").arg(size);
        const QString folder = themeFolder + QStringLiteral("/%1x%1/apps").arg(size);
        if (QString failed = write(folder, QLatin1String(themeName) + QStringLiteral(".png"), png); !failed.isEmpty())
            return failed;
    }
    QFile svg(source);
    if (!svg.open(QIODevice::ReadOnly))
        return svg.errorString();
    return write(themeFolder + QStringLiteral("/scalable/apps"), QLatin1String(themeName) + QStringLiteral(".svg"),
                 svg.readAll());
}

} // namespace AppIcon
