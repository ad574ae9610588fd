/*
 * Collects the facts in two steps: productName() and outputs() read the machine, then inputs()
 * works on those plain values alone to pick the built-in panel and tell whether it is mirrored.
 * Nothing here fails outright: an unreadable name comes back empty, a missing X connection or
 * RandR reply gives no outputs, and builtIn then stays unset.
 */
#include "MachineProbe.h"

#include "Logging/Logging.h"
#include "X11Connection.h"
#include "X11Reply.h"

#include <QFile>
#include <xcb/randr.h>

namespace MachineProbe {

namespace {

// The prefix decides, in either case and whatever follows: "eDP-1" and "edp2" match, "DP-1" does
// not.
bool isBuiltIn(const QString &connector)
{
    for (const char *prefix : {"eDP", "LVDS", "DSI"})
        if (connector.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

QString productName()
{
    QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (!file.open(QIODevice::ReadOnly)) {
        // Machines without DMI (many ARM boards) are simply not recognised.
        qCInfo(lcPlatform) << "no DMI product name:" << file.errorString();
        return {};
    }
    // The kernel ends the value with a newline, which trimmed() takes off.
    return QString::fromUtf8(file.read(256)).trimmed();
}

QList<Output> outputs()
{
    QList<Output> list;
    const auto x = X11Connection::shared();
    if (!x)
        return list;
    xcb_connection_t *c = x->get();
    // The "current" request returns what the server already knows; the plain one may probe the
    // connectors again, which can be slow.
    const X11Reply<xcb_randr_get_screen_resources_current_reply_t> res =
        x11Reply(xcb_randr_get_screen_resources_current_reply, c, xcb_randr_get_screen_resources_current(c, x->root()));
    if (!res) {
        qCWarning(lcPlatform) << "RandR screen resources unreadable: no built-in display known";
        return list;
    }
    const xcb_randr_output_t *ids = xcb_randr_get_screen_resources_current_outputs(res.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(res.get());
    for (int i = 0; i < count; ++i) {
        const X11Reply<xcb_randr_get_output_info_reply_t> o =
            x11Reply(xcb_randr_get_output_info_reply, c, xcb_randr_get_output_info(c, ids[i], res->config_timestamp));
        if (!o || o->connection != XCB_RANDR_CONNECTION_CONNECTED)
            continue;
        Output out;
        out.name = QString::fromUtf8(reinterpret_cast<const char *>(xcb_randr_get_output_info_name(o.get())),
                                     xcb_randr_get_output_info_name_length(o.get()));
        out.millimetres = QSizeF(o->mm_width, o->mm_height);
        out.crtc = o->crtc;
        // A connected output without a CRTC is still listed, but its empty `pixels` make inputs()
        // pass over it.
        if (o->crtc != XCB_NONE) {
            const X11Reply<xcb_randr_get_crtc_info_reply_t> crtc =
                x11Reply(xcb_randr_get_crtc_info_reply, c, xcb_randr_get_crtc_info(c, o->crtc, res->config_timestamp));
            if (crtc && crtc->mode != XCB_NONE)
                out.pixels = QRect(crtc->x, crtc->y, crtc->width, crtc->height);
        }
        list.append(out);
    }
    return list;
}

} // namespace

MacBookModel::Inputs inputs(const QString &productName, const QList<Output> &outputs)
{
    MacBookModel::Inputs in{productName, std::nullopt};
    for (const Output &o : outputs) {
        if (!isBuiltIn(o.name) || o.pixels.isEmpty())
            continue;
        MacBookModel::BuiltInScreen screen;
        screen.physicalMillimetres = o.millimetres;
        screen.frame = QSizeF(o.pixels.size());
        // The address test keeps the panel from matching itself. Equal areas need the same corner
        // too: two 1920×1080 outputs at x = 0 and x = 1920 sit side by side and are not mirrored.
        for (const Output &other : outputs)
            if (&other != &o && !other.pixels.isEmpty() && (other.crtc == o.crtc || other.pixels == o.pixels))
                screen.mirrored = true;
        in.builtIn = screen;
        break;
    }
    return in;
}

MacBookModel::Inputs read() { return inputs(productName(), outputs()); }

} // namespace MachineProbe
