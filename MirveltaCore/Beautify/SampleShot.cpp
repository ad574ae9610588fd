/*
 * Paints a fixed window mock-up from plain shapes, back to front, so each later shape covers what
 * lies under it: window and sidebar, then sidebar rows and text, then the cards. Positions count
 * up from the bottom edge and are flipped into Qt's top-down coordinates just before drawing.
 */
#include "Beautify/SampleShot.h"

#include "Beautify/Beautifier.h"

#include <QColorSpace>
#include <QPainter>
#include <QPainterPath>

namespace SampleShot {

namespace {

constexpr int width = 1320, height = 860;

QColor rgba(float r, float g, float b, float a = 1) { return QColor::fromRgbF(r, g, b, a); }

// The layout is given bottom-up: y is measured from the bottom edge to a shape's lower edge.
QRectF box(double x, double y, double w, double h) { return QRectF(x, height - y - h, w, h); }

// Takes its colour as an argument and ignores the painter's brush, so the brush left over from the
// dots has no effect here.
void rounded(QPainter &p, const QRectF &r, double radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, color);
}

} // namespace

QImage make()
{
    QImage image = Beautifier::context(width, height, QColorSpace());
    if (image.isNull())
        return {};
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.fillRect(box(0, 0, width, height), rgba(0.98f, 0.98f, 0.99f));
    p.fillRect(box(0, 0, 300, height), rgba(0.93f, 0.94f, 0.96f));
    const QColor dots[] = {rgba(1.0f, 0.37f, 0.34f), rgba(1.0f, 0.74f, 0.18f), rgba(0.16f, 0.79f, 0.25f)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(dots[i]);
        // Flipped, the top is 860 − 814 − 18 = 28, equal to the first dot's left margin.
        p.drawEllipse(box(28 + 30 * i, 814, 18, 18));
    }
    const QColor row = rgba(0.8f, 0.82f, 0.86f, 0.6f);
    // Rows run downwards from 740 to 404; a step of 56 with a height of 40 leaves gaps of 16. The
    // second row is tinted instead of grey.
    for (int i = 0; i < 7; ++i)
        rounded(p, box(22, 740 - 56 * i, 256, 40), 10, i == 1 ? rgba(0.27f, 0.78f, 0.62f, 0.25f) : row);
    rounded(p, box(360, 740, 420, 34), 8, rgba(0.16f, 0.17f, 0.2f));
    const QColor text = rgba(0.6f, 0.62f, 0.67f, 0.55f);
    rounded(p, box(360, 680, 860, 16), 8, text);
    rounded(p, box(360, 646, 780, 16), 8, text);
    rounded(p, box(360, 612, 620, 16), 8, text);

    const QColor accents[] = {rgba(0.46f, 0.94f, 0.75f), rgba(0.45f, 0.66f, 1.0f), rgba(0.78f, 0.6f, 1.0f)};
    for (int i = 0; i < 3; ++i) {
        // Cards start at 360, 660 and 960; being 270 wide, they leave gaps of 30.
        const double x = 360 + 300 * i;
        const QRectF card = box(x, 90, 270, 470);
        // The card's soft shadow: offset 4 down, blur 18.
        Beautifier::drawShadow(p, QImage(), card, 18, 18, rgba(0, 0, 0, 0.08f), 4);
        rounded(p, card, 18, Qt::white);
        QColor block = accents[i];
        block.setAlphaF(0.55f);
        rounded(p, box(x + 18, 360, 234, 182), 12, block);
        rounded(p, box(x + 18, 320, 180, 14), 7, rgba(0.6f, 0.62f, 0.67f, 0.8f));
        const QColor line = rgba(0.6f, 0.62f, 0.67f, 0.4f);
        rounded(p, box(x + 18, 290, 200, 14), 7, line);
        rounded(p, box(x + 18, 260, 170, 14), 7, line);
        rounded(p, box(x + 18, 230, 140, 14), 7, line);
    }
    // The painter is still in scope at the return, so it is ended here to let go of the image
    // first.
    p.end();
    return image;
}

} // namespace SampleShot
