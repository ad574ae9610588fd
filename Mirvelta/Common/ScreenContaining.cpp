/*
 * Lists the screens' frames in screen order, lets ScreenGeometry::containing choose an index, and
 * maps that index back to the screen.
 */
#include "Common/ScreenContaining.h"

#include "Geometry/ScreenGeometry.h"

#include <QGuiApplication>
#include <QScreen>

QScreen *screenContaining(QPointF global)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<QRectF> frames;
    for (QScreen *s : screens)
        frames << QRectF(s->geometry());
    // indexOf gives -1 for a primary screen not in the list, passed on as nullopt.
    const qsizetype main = screens.indexOf(QGuiApplication::primaryScreen());
    const auto index =
        ScreenGeometry::containing(global, frames, main >= 0 ? std::optional<qsizetype>(main) : std::nullopt);
    return index ? screens.at(*index) : nullptr;
}
