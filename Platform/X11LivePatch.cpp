#include "X11LivePatch.h"

#include "Logging/Logging.h"
#include "X11Connection.h"
#include "X11Displays.h"
#include "X11Pixels.h"
#include "X11Reply.h"
#include "X11WindowList.h"

#include <cstring>
#include <optional>
#include <QPainter>

namespace {

// Depth-24 pixels keep whatever the server left in their unused byte, which turns into alpha once
// they are drawn onto a picture that has one.
QImage opaque(QImage image)
{
    if (image.format() != QImage::Format_RGB32)
        return image;
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] |= 0xff000000u;
    }
    return image;
}

} // namespace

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
    // Never the earlier picture where no window is now: it may still show one that has moved away.
    // Without a published desktop picture, the mid grey compositors paint the bare root in.
    patch.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&patch);
    if (QImage background = desktop(*x, root); !background.isNull())
        p.drawImage(0, 0, opaque(std::move(background)));
    const QList<WindowInfo> windows = X11WindowList::list(*x);
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        const WindowInfo &w = windows.at(i);
        if (!w.onScreen || skipped.contains(w.id) || skipped.contains(w.topLevel))
            continue;
        const QRect part = w.pixels.intersected(root);
        if (part.isEmpty())
            continue;
        // A window nothing keeps (not redirected) stays as the earlier picture shows its place.
        QImage pixels = m_pixels->grabRedirected(w.topLevel, part);
        if (!pixels.isNull())
            p.drawImage(part.topLeft() - root.topLeft(), opaque(std::move(pixels)));
        else if (under.size() == area.size())
            p.drawImage(part.topLeft() - root.topLeft(), under, part.translated(-root.topLeft()));
    }
    return patch;
}

QImage X11LivePatch::desktop(X11Connection &x, const QRect &root)
{
    xcb_connection_t *c = x.get();
    // The properties desktop-background setters publish, and compositors paint from.
    const char *names[] = {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"};
    for (const char *name : names) {
        const X11Reply<xcb_intern_atom_reply_t> atom =
            x11Reply(xcb_intern_atom_reply, c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name));
        if (!atom || atom->atom == XCB_ATOM_NONE)
            continue;
        const std::optional<uint32_t> pixmap =
            X11PropertyRequest(c, x.root(), atom->atom, XCB_ATOM_PIXMAP, 1).cardinal();
        if (!pixmap || !*pixmap)
            continue;
        X11Error error;
        const X11Reply<xcb_get_geometry_reply_t> g =
            x11Reply(xcb_get_geometry_reply, c, xcb_get_geometry(c, *pixmap), &error);
        // A stale id, or the one-bit placeholder some setters leave: not a picture.
        if (!g || g->depth != x.screen()->root_depth || !g->width || !g->height)
            continue;
        const QRect whole(0, 0, g->width, g->height);
        if (whole.contains(root))
            return m_pixels->grab(*pixmap, root, g->depth);
        // A smaller picture is tiled from the root's corner.
        if (qint64(g->width) * g->height > qint64(1024) * 1024)
            continue;
        const QImage tile = m_pixels->grab(*pixmap, whole, g->depth);
        if (tile.isNull())
            continue;
        QImage tiled(root.size(), tile.format());
        QPainter p(&tiled);
        const int x0 = root.x() - root.x() % g->width - (root.x() < 0 ? g->width : 0);
        const int y0 = root.y() - root.y() % g->height - (root.y() < 0 ? g->height : 0);
        for (int y = y0; y < root.bottom() + 1; y += g->height) {
            for (int xx = x0; xx < root.right() + 1; xx += g->width)
                p.drawImage(xx - root.x(), y - root.y(), tile);
        }
        return tiled;
    }
    return {};
}
