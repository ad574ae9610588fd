#include "X11LivePatch.h"

#include "Logging/Logging.h"
#include "X11Connection.h"
#include "X11Displays.h"
#include "X11Pixels.h"
#include "X11WindowList.h"

#include <optional>
#include <QPainter>

X11LivePatch::X11LivePatch() = default;
X11LivePatch::~X11LivePatch() = default;

QImage X11LivePatch::read(uint32_t displayID, const QRect &area, const QSet<uint32_t> &skipped, const QImage &under)
{
    const std::shared_ptr<X11Connection> x = X11Connection::shared();
    if (!x || area.isEmpty())
        return {};
    if (!m_pixels || &m_pixels->connection() != x.get())
        m_pixels = std::make_shared<X11Pixels>(x);
    // Without a compositor nothing keeps the windows' pixels; the screen then shows the overlay.
    if (!x->hasComposite() || !x->compositorRunning())
        return {};
    std::optional<QPoint> origin;
    for (const DisplayInfo &d : X11Displays::list(*x)) {
        if (d.id == displayID)
            origin = d.pixels.topLeft();
    }
    if (!origin) {
        qCDebug(lcPlatform) << "display" << displayID << "is gone; no live pixels";
        return {};
    }
    const QRect root = area.translated(*origin);

    QImage patch(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (patch.isNull())
        return {};
    patch.fill(Qt::black);
    QPainter p(&patch);
    if (under.size() == area.size())
        p.drawImage(0, 0, under);
    const QList<WindowInfo> windows = X11WindowList::list(*x);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        const WindowInfo &w = *it;
        if (!w.onScreen || skipped.contains(w.id) || skipped.contains(w.topLevel))
            continue;
        const QRect part = w.pixels.intersected(root);
        if (part.isEmpty())
            continue;
        // A window nothing keeps (not redirected) stays as the earlier picture shows it.
        const QImage pixels = m_pixels->grabRedirected(w.topLevel, part);
        if (!pixels.isNull())
            p.drawImage(part.topLeft() - root.topLeft(), pixels);
    }
    return patch;
}
