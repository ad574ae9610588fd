#include "Common/Symbols.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

// The resources live in a static library, so nothing registers them unless asked.
static void initResources() { Q_INIT_RESOURCE(resources); }

namespace {

QString fileOf(const QString &name)
{
    static const bool registered = (initResources(), true);
    Q_UNUSED(registered);
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

void drawFallback(QPainter &p, int size, QColor color)
{
    // A boxed question mark: plainly a missing symbol, never an empty space.
    p.setPen(QPen(color, std::max(1.0, size / 12.0)));
    p.drawRect(QRectF(1, 1, size - 2, size - 2));
    QFont f = p.font();
    f.setPixelSize(std::max(6, size * 2 / 3));
    p.setFont(f);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("?"));
}

} // namespace

namespace Symbols {

bool isKnown(const QString &name)
{
    // A name with a path in it never reaches another resource.
    return !name.isEmpty() && !name.contains(u'/') && QFile::exists(fileOf(name));
}

QImage image(const QString &name, int size, QColor color, qreal scale)
{
    const int px = qMax(1, qRound(size * scale));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer svg;
    if (!isKnown(name) || !svg.load(fileOf(name))) {
        drawFallback(p, size, color);
        return img;
    }
    svg.render(&p, QRectF(0, 0, size, size));
    // The set draws with currentColor (black here); recolour what was drawn.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(0, 0, size, size), color);
    return img;
}

QIcon icon(const QString &name, QColor color)
{
    if (!color.isValid())
        color = QGuiApplication::palette().color(QPalette::WindowText);
    QIcon icon;
    for (qreal scale : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(image(name, 16, color, scale)));
    return icon;
}

} // namespace Symbols
