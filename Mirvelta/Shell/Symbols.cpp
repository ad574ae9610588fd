/*
 * Turns an interface symbol name into a one-colour raster image. The name is looked up in a fixed
 * table of SVG file names, the SVG is rendered from the built-in resources and recoloured, and a
 * name or file that cannot be used ends in a drawn question mark. Icons are built from the same
 * images, and the resources are registered on the first table lookup.
 */
#include "Shell/Symbols.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

// The resources live in a static library, so nothing registers them unless asked.
static void initResources() { Q_INIT_RESOURCE(resources); }

namespace {

const QHash<QString, QString> &table()
{
    // The comma expression ties the registration to a static's initialiser, so it runs once, on
    // the first call.
    static const bool registered = (initResources(), true);
    Q_UNUSED(registered);
    static const QHash<QString, QString> files{
        {"record.circle", "circle-dot"},
        {"record.circle.fill", "circle-dot"},
        {"xmark.circle", "circle-x"},
        {"stop.circle", "circle-stop"},
        {"clock.arrow.circlepath", "history"},
        {"keyboard", "keyboard"},
        {"exclamationmark.circle", "circle-alert"},
        {"exclamationmark.triangle", "triangle-alert"},
        {"exclamationmark.triangle.fill", "triangle-alert"},
        {"checkmark.circle", "circle-check"},
        {"text.viewfinder", "scan-text"},
        {"arrow.down.square", "square-arrow-down"},
        {"terminal", "terminal"},
        {"doc.on.clipboard", "clipboard-copy"},
        {"macwindow", "app-window-mac"},
        {"display", "monitor"},
        {"viewfinder", "scan"},
        {"lock.shield", "shield-check"},
        {"mic.slash", "mic-off"},
    };
    return files;
}

void drawFallback(QPainter &p, int size, QColor color)
{
    // A boxed question mark: plainly a missing symbol, never an empty space.
    p.setPen(QPen(color, std::max(1.0, size / 12.0)));
    p.drawRect(QRectF(1, 1, size - 2, size - 2));
    QFont f = p.font();
    // Two thirds of the box but at least 6 pixels: size 16 gives 10, size 6 would give 4 and is
    // raised to 6.
    f.setPixelSize(std::max(6, size * 2 / 3));
    p.setFont(f);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("?"));
}

} // namespace

namespace Symbols {

bool isKnown(const QString &name) { return table().contains(name); }

QImage image(const QString &name, int size, QColor color, qreal scale)
{
    // Device pixels, at least one so the painter has an image to open: 16 at scale 1.5 gives 24.
    const int px = qMax(1, qRound(size * scale));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // Set before the painter opens, so the drawing below is in logical units and uses size, not
    // px.
    img.setDevicePixelRatio(scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QString file = table().value(name);
    QSvgRenderer svg(QStringLiteral(":/icons/%1.svg").arg(file));
    if (file.isEmpty() || !svg.isValid()) {
        drawFallback(p, size, color);
        return img;
    }
    svg.render(&p, QRectF(0, 0, size, size));
    // The set draws with currentColor (black here); recolour what was drawn.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn takes the new colour but keeps the alpha already drawn, so smooth edges survive and
    // the background stays transparent.
    p.fillRect(QRectF(0, 0, size, size), color);
    return img;
}

QIcon icon(const QString &name, QColor color)
{
    // An invalid colour means the palette's text colour at the time of the call; an icon made
    // earlier keeps its colour when the palette changes.
    if (!color.isValid())
        color = QGuiApplication::palette().color(QPalette::WindowText);
    QIcon icon;
    // Pixmaps of 16 and 32 device pixels, so a display at scale 2 need not enlarge the small one.
    for (qreal scale : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(image(name, 16, color, scale)));
    return icon;
}

} // namespace Symbols
