/*
 * Takes a snapshot of the windows on the X screen and tells which root child holds a window.
 * list() gathers candidates from the manager's stacking list and the root's children, finds the
 * top level of each, sorts them by its place in the stack and turns their properties into
 * WindowInfo records. Requests go out in batches before their replies are read, so a batch costs
 * about one round trip instead of one per window. Windows can vanish between two steps, so a
 * missing reply drops that window and the rest goes on.
 */
#include "X11WindowList.h"

#include "X11Connection.h"

#include "Logging/Logging.h"
#include "X11Reply.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <QFile>
#include <QHash>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace X11WindowList {

namespace {

// Longest title and class read from another client: enough for any sensible title.
constexpr uint32_t titleWords = 1024;
constexpr uint32_t classWords = 64;
constexpr uint32_t listWords = 16384;
// Frame extents past this are not believed.
constexpr uint32_t maxExtent = 4096;

QString hostName()
{
    // The last byte is not offered to gethostname(), so the name ends in a zero even when it is
    // cut short.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

// The kernel's short name for the process; the file ends in a newline, which trimmed() takes off.
// Empty when the process is gone.
QString processName(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(64)).trimmed();
}

WindowInfo::Type typeOf(const X11Connection &x, const QList<uint32_t> &atoms, bool overrideRedirect)
{
    using A = X11Connection;
    const std::pair<A::Atom, WindowInfo::Type> table[] = {
        {A::NetWmWindowTypeDesktop, WindowInfo::desktop}, {A::NetWmWindowTypeDock, WindowInfo::dock},
        {A::NetWmWindowTypeToolbar, WindowInfo::toolbar}, {A::NetWmWindowTypeMenu, WindowInfo::menu},
        {A::NetWmWindowTypeUtility, WindowInfo::utility}, {A::NetWmWindowTypeSplash, WindowInfo::splash},
        {A::NetWmWindowTypeDialog, WindowInfo::dialog},   {A::NetWmWindowTypeDropdownMenu, WindowInfo::popup},
        {A::NetWmWindowTypePopupMenu, WindowInfo::popup}, {A::NetWmWindowTypeCombo, WindowInfo::popup},
        {A::NetWmWindowTypeTooltip, WindowInfo::tooltip}, {A::NetWmWindowTypeNotification, WindowInfo::notification},
        {A::NetWmWindowTypeDnd, WindowInfo::dnd},         {A::NetWmWindowTypeNormal, WindowInfo::normal},
    };
    // The first type the list names that we know, as EWMH asks.
    for (uint32_t atom : atoms) {
        for (const auto &[name, type] : table) {
            if (x.atom(name) == atom)
                return type;
        }
    }
    // Without a known type the override-redirect flag decides: menus and the like bypass the
    // manager, so such a window counts as a popup and a managed one as normal.
    return overrideRedirect ? WindowInfo::popup : WindowInfo::normal;
}

// WM_NAME comes as Latin-1, UTF-8 or compound text; the last is read as Latin-1.
QString latin1OrUtf8(xcb_atom_t type, const QByteArray &bytes, const X11Connection &x)
{
    return type == x.atom(X11Connection::Utf8String) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

// The process of a window's client, when it runs on this host.
std::optional<qint64> ownerPid(X11PropertyRequest &pidRequest, X11PropertyRequest &machineRequest)
{
    // Read once, on the first call, and kept for the life of the process.
    static const QString localHost = hostName();
    QByteArray bytes;
    QString machine;
    if (machineRequest.read(8, &bytes))
        machine = QString::fromLatin1(bytes).section(QChar(0), 0, 0);
    const std::optional<uint32_t> pid = pidRequest.cardinal();
    // A process number means something only on its own host, so one from another machine is
    // refused; a window that names no machine counts as local. The upper bound keeps the number
    // within a positive int.
    if (pid && *pid > 0 && *pid <= uint32_t(INT_MAX) && (machine.isEmpty() || machine == localHost))
        return qint64(*pid);
    return std::nullopt;
}

// A window on its way into the list. topLevel 0 means not looked up yet: managed clients start
// that way, while root children are their own top level from the start.
struct Entry {
    xcb_window_t client;
    xcb_window_t topLevel;
    bool overrideRedirect;
};

// The root child that holds each window, found by walking up the tree level by level.
QHash<xcb_window_t, xcb_window_t> topLevelsOf(X11Connection &x, const QList<xcb_window_t> &windows)
{
    xcb_connection_t *c = x.get();
    QHash<xcb_window_t, xcb_window_t> result;
    QHash<xcb_window_t, xcb_window_t> current; // window -> ancestor looked at now
    for (xcb_window_t w : windows)
        current.insert(w, w);
    // Each round asks for the parents of all windows still climbing. For a client in a frame below
    // the root, round one moves it up to the frame, and round two finds the root above and records
    // client -> frame. After 8 rounds the climb ends; a window nested deeper is left out of the
    // result, as is one whose query failed.
    for (int depth = 0; depth < 8 && !current.isEmpty(); ++depth) {
        QList<std::pair<xcb_window_t, xcb_query_tree_cookie_t>> cookies;
        for (auto it = current.cbegin(); it != current.cend(); ++it)
            cookies.append({it.key(), xcb_query_tree(c, it.value())});
        // The loop runs over the cookies because it changes `current` as it goes.
        for (const auto &[w, cookie] : cookies) {
            const X11Reply<xcb_query_tree_reply_t> r = x11Reply(xcb_query_tree_reply, c, cookie);
            if (!r) {
                current.remove(w);
            } else if (r->parent == x.root() || r->parent == XCB_WINDOW_NONE) {
                // The ancestor reached is the root child itself. The root has no parent and so
                // maps to itself.
                result.insert(w, current.value(w));
                current.remove(w);
            } else {
                current[w] = r->parent;
            }
        }
    }
    return result;
}

} // namespace

int layerFor(WindowInfo::Type type, bool keepsAbove)
{
    int layer = WindowLayer::normal;
    switch (type) {
    case WindowInfo::normal:
    case WindowInfo::dialog: layer = WindowLayer::normal; break;
    case WindowInfo::utility:
    case WindowInfo::toolbar:
    case WindowInfo::menu:
    case WindowInfo::splash: layer = WindowLayer::floating; break;
    case WindowInfo::dock: layer = WindowLayer::dock; break;
    case WindowInfo::desktop: layer = WindowLayer::desktop; break;
    case WindowInfo::notification: layer = WindowLayer::status; break;
    case WindowInfo::popup: layer = WindowLayer::popUpMenu; break;
    case WindowInfo::tooltip: layer = WindowLayer::tooltip; break;
    case WindowInfo::dnd: layer = WindowLayer::dragging; break;
    }
    // Keeping above sets a minimum: max() lifts a normal window to floating, leaves a layer
    // already higher as it is, and a layer below normal is not touched.
    if (keepsAbove && layer >= WindowLayer::normal)
        layer = std::max(layer, WindowLayer::floating);
    return layer;
}

// Without `process` the windows of all processes are listed; with it, just those whose owner is
// known to be that process on this host.
QList<WindowInfo> list(X11Connection &x, std::optional<qint64> process)
{
    xcb_connection_t *c = x.get();
    const xcb_window_t root = x.root();
    const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(c, root);
    X11PropertyRequest stackingRequest(c, root, x.atom(X11Connection::NetClientListStacking), XCB_ATOM_WINDOW,
                                       listWords);
    X11PropertyRequest desktopRequest(c, root, x.atom(X11Connection::NetCurrentDesktop), XCB_ATOM_CARDINAL, 1);

    QList<xcb_window_t> rootChildren; // bottom to top
    if (const X11Reply<xcb_query_tree_reply_t> r = x11Reply(xcb_query_tree_reply, c, treeCookie)) {
        const xcb_window_t *children = xcb_query_tree_children(r.get());
        rootChildren = QList<xcb_window_t>(children, children + xcb_query_tree_children_length(r.get()));
    } else {
        qCWarning(lcPlatform) << "The root window's children are unreadable: only managed windows are listed";
    }
    QByteArray stackingBytes;
    // Also tells whether a manager keeps a client list. This decides below which root children
    // count as windows.
    const bool managed = stackingRequest.read(32, &stackingBytes);
    // Window ids take four bytes each, so 12 bytes make 3 clients.
    QList<xcb_window_t> clients(stackingBytes.size() / 4);
    if (!clients.isEmpty())
        std::memcpy(clients.data(), stackingBytes.constData(), size_t(clients.size()) * 4);
    const std::optional<uint32_t> currentDesktop = desktopRequest.cardinal();

    // Override-redirect windows are never managed; without a manager every mapped child is a window.
    QList<xcb_get_window_attributes_cookie_t> childCookies;
    for (xcb_window_t w : rootChildren)
        childCookies.append(xcb_get_window_attributes(c, w));
    // For one process's windows, their owner is asked first, in the same round trip.
    std::unordered_map<xcb_window_t, std::pair<X11PropertyRequest, X11PropertyRequest>> ownerRequests;
    if (process) {
        // A window can be in both lists; emplace() keeps the first pair of requests for it.
        for (const QList<xcb_window_t> *list : {&clients, &rootChildren}) {
            for (xcb_window_t w : *list)
                ownerRequests.emplace(
                    w, std::pair(X11PropertyRequest(c, w, x.atom(X11Connection::NetWmPid), XCB_ATOM_CARDINAL, 1),
                                 X11PropertyRequest(c, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, classWords)));
        }
    }
    QList<Entry> entries;
    for (xcb_window_t client : clients)
        entries.append({client, 0, false});
    for (qsizetype i = 0; i < rootChildren.size(); ++i) {
        const X11Reply<xcb_get_window_attributes_reply_t> a =
            x11Reply(xcb_get_window_attributes_reply, c, childCookies[i]);
        // Input-only windows have nothing to show. With a manager, a child that is not
        // override-redirect is typically a frame, and its client is in the list already; without
        // one, each viewable child is taken. The last test keeps a window from being listed twice.
        if (a && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && a->map_state == XCB_MAP_STATE_VIEWABLE
            && (a->override_redirect || !managed) && !clients.contains(rootChildren[i]))
            entries.append({rootChildren[i], rootChildren[i], a->override_redirect != 0});
    }
    if (process) {
        // Each entry came from one of the two lists, so its requests are there. An unknown owner
        // is an empty optional, which never equals the process asked for. Filtering here spares
        // the tree walk and the property batch for foreign windows.
        entries.removeIf([&](const Entry &e) {
            auto &[pid, machine] = ownerRequests[e.client];
            return ownerPid(pid, machine) != process;
        });
    }

    QList<xcb_window_t> managedClients;
    for (const Entry &e : entries) {
        if (!e.topLevel)
            managedClients.append(e.client);
    }
    const QHash<xcb_window_t, xcb_window_t> clientTops = topLevelsOf(x, managedClients);
    for (Entry &e : entries) {
        if (!e.topLevel)
            e.topLevel = clientTops.value(e.client, 0);
    }
    // Clients whose top level was not found have no place in the stack and go.
    entries.removeIf([](const Entry &e) { return !e.topLevel; });

    QHash<xcb_window_t, qsizetype> stackIndex;
    for (qsizetype i = 0; i < rootChildren.size(); ++i)
        stackIndex.insert(rootChildren[i], i);
    // Root children run bottom to top, so the larger index comes first: for children A, B, C the
    // order is C, B, A. A top level missing from the index gets -1 and sorts last, and the stable
    // sort keeps the earlier order among equals.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        return stackIndex.value(a.topLevel, -1) > stackIndex.value(b.topLevel, -1);
    });

    // All that is asked about one window, sent together and read later.
    struct Requests {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        X11PropertyRequest extents, type, state, opacity, pid, wmClass, netName, name, machine, desktop;
    };
    // requests[i] belongs to entries[i]: from here on entries must not be sorted or filtered.
    std::vector<Requests> requests;
    requests.reserve(size_t(entries.size()));
    for (const Entry &e : entries) {
        const xcb_window_t w = e.client;
        // The geometry's own x and y are relative to the parent, which for a framed client is the
        // frame, so the client's origin is translated to root coordinates.
        requests.push_back(
            {xcb_get_window_attributes(c, w), xcb_get_geometry(c, w), xcb_translate_coordinates(c, w, root, 0, 0),
             X11PropertyRequest(c, w, x.atom(X11Connection::NetFrameExtents), XCB_ATOM_CARDINAL, 4),
             X11PropertyRequest(c, w, x.atom(X11Connection::NetWmWindowType), XCB_ATOM_ATOM, 16),
             X11PropertyRequest(c, w, x.atom(X11Connection::NetWmState), XCB_ATOM_ATOM, 32),
             X11PropertyRequest(c, w, x.atom(X11Connection::NetWmWindowOpacity), XCB_ATOM_CARDINAL, 1),
             X11PropertyRequest(c, w, x.atom(X11Connection::NetWmPid), XCB_ATOM_CARDINAL, 1),
             X11PropertyRequest(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, classWords),
             X11PropertyRequest(c, w, x.atom(X11Connection::NetWmName), x.atom(X11Connection::Utf8String), titleWords),
             X11PropertyRequest(c, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, titleWords),
             X11PropertyRequest(c, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, classWords),
             X11PropertyRequest(c, w, x.atom(X11Connection::NetWmDesktop), XCB_ATOM_CARDINAL, 1)});
    }

    QList<WindowInfo> result;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        Requests &r = requests[size_t(i)];
        const X11Reply<xcb_get_window_attributes_reply_t> attributes =
            x11Reply(xcb_get_window_attributes_reply, c, r.attributes);
        const X11Reply<xcb_get_geometry_reply_t> geometry = x11Reply(xcb_get_geometry_reply, c, r.geometry);
        const X11Reply<xcb_translate_coordinates_reply_t> position =
            x11Reply(xcb_translate_coordinates_reply, c, r.position);
        if (!attributes || !geometry || !position) {
            // Gone while we listed it. The property replies are discarded with their requests.
            qCDebug(lcPlatform) << "Window" << e.client << "went away while it was listed";
            continue;
        }
        WindowInfo w;
        w.id = e.client;
        w.topLevel = e.topLevel;
        w.pixels = QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
        // A depth of 32 bits leaves room for an alpha channel beside the colours.
        w.translucent = geometry->depth == 32;
        bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;

        const QList<uint32_t> extents = r.extents.cardinals();
        // The property's order is left, right, top, bottom, while adjust() takes left, top, right,
        // bottom, hence the indices 0, 2, 1, 3. An 800x600 client at 100,100 with extents 2, 2,
        // 30, 2 becomes 804x632 at 98,70. A wrong count or an oversized value leaves the client's
        // own area.
        if (extents.size() == 4
            && std::all_of(extents.begin(), extents.end(), [](uint32_t v) { return v <= maxExtent; }))
            w.pixels.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));

        bool keepsAbove = false;
        for (uint32_t s : r.state.cardinals()) {
            // A manager may keep a minimized window mapped, so the hidden state overrules the map
            // state.
            if (s == x.atom(X11Connection::NetWmStateHidden))
                viewable = false;
            if (s == x.atom(X11Connection::NetWmStateAbove))
                keepsAbove = true;
        }
        w.type = typeOf(x, r.type.cardinals(), e.overrideRedirect);
        w.layer = layerFor(w.type, keepsAbove);
        const std::optional<uint32_t> desktop = r.desktop.cardinal();
        // With desktop 1 current, a window on desktop 0 is off screen; one on 0xFFFFFFFF, meaning
        // all desktops, or with no desktop set is on screen if viewable. An unknown current
        // desktop rules nothing out.
        w.onScreen =
            viewable && (!desktop || !currentDesktop || *desktop == 0xFFFFFFFFu || *desktop == *currentDesktop);
        // The property scales opacity to the full 32-bit range: 0x7FFFFFFF gives about 0.5.
        // Without it, alpha keeps its initial value.
        if (const std::optional<uint32_t> opacity = r.opacity.cardinal())
            w.alpha = double(*opacity) / double(0xFFFFFFFFu);

        w.pid = ownerPid(r.pid, r.machine);

        QByteArray bytes;
        if (r.wmClass.read(8, &bytes)) {
            // WM_CLASS holds an instance name and a class name, each ended by a zero: "foo\0Foo\0"
            // splits into foo, Foo and an empty part, and the second is used.
            const QList<QByteArray> parts = bytes.split('\0');
            const QString cls = parts.size() > 1 ? QString::fromLatin1(parts[1]) : QString();
            if (!cls.isEmpty()) {
                w.app = cls;
                w.windowClass = cls;
            }
        }
        // The pid is set just for clients on this host, so /proc is not asked about another
        // machine's process.
        if (w.app.isEmpty() && w.pid)
            w.app = processName(*w.pid);

        xcb_atom_t nameType = XCB_ATOM_NONE;
        // The EWMH name is UTF-8 by definition and goes first; the older WM_NAME may have several
        // encodings, so its type is fetched with it.
        if (r.netName.read(8, &bytes))
            w.title = QString::fromUtf8(bytes);
        else if (r.name.read(8, &bytes, &nameType))
            w.title = latin1OrUtf8(nameType, bytes, x);
        result.append(w);
    }
    return result;
}

// 0 when the window is gone or nested too deep. Waits for one round trip per tree level.
uint32_t topLevelOf(X11Connection &x, uint32_t window) { return topLevelsOf(x, {window}).value(window, 0); }

// Picks from `ids` the top-level windows that belong to the current desktop or to all of them. The
// map state is not consulted.
QSet<uint32_t> shownTopLevels(X11Connection &x, const QSet<uint32_t> &ids)
{
    xcb_connection_t *c = x.get();
    X11PropertyRequest clientRequest(c, x.root(), x.atom(X11Connection::NetClientList), XCB_ATOM_WINDOW, listWords);
    X11PropertyRequest currentRequest(c, x.root(), x.atom(X11Connection::NetCurrentDesktop), XCB_ATOM_CARDINAL, 1);
    struct Requests {
        uint32_t id;
        xcb_query_tree_cookie_t tree;
        X11PropertyRequest desktop;
    };
    std::vector<Requests> requests;
    for (uint32_t id : ids)
        requests.push_back({id, xcb_query_tree(c, id),
                            X11PropertyRequest(c, id, x.atom(X11Connection::NetWmDesktop), XCB_ATOM_CARDINAL, 1)});
    const QList<uint32_t> clients = clientRequest.cardinals();
    const std::optional<uint32_t> current = currentRequest.cardinal();
    QSet<uint32_t> result;
    for (Requests &r : requests) {
        const X11Reply<xcb_query_tree_reply_t> tree = x11Reply(xcb_query_tree_reply, c, r.tree);
        // A reparenting manager puts a client inside a frame, so its parent is not the root and
        // the client list has to vouch for it. A window without a tree reply is dropped even if
        // the list still names it.
        const bool topLevel = tree && (tree->parent == x.root() || clients.contains(r.id));
        // A window not managed yet has no desktop: it is about to show on the current one.
        const std::optional<uint32_t> desktop = r.desktop.cardinal();
        if (topLevel && (!desktop || !current || *desktop == 0xFFFFFFFFu || *desktop == *current))
            result.insert(r.id);
    }
    return result;
}

} // namespace X11WindowList
