/*
 * Opens and shares one X connection, learns at connect time which atoms and extensions the server
 * offers, and reads window properties in batches. shared() hands out the current connection under
 * a lock and replaces it once it has broken; holders of the old one keep it until they let go. The
 * constructor sends its atom and version requests first and collects the answers afterwards, and
 * property requests are split into sending and reading in the same way. screenGeneration() drains
 * the event queue, so display changes are noticed only when it is called.
 */
#include "X11Connection.h"

#include "Logging/Logging.h"
#include "X11Reply.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/shm.h>

namespace {

// Indexed by X11Connection::Atom, so both lists must keep the same order. If the list were too
// short, the missing entries would be null and be interned as the compositor selection without any
// complaint.
const char *const atomNames[X11Connection::AtomCount] = {
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_CURRENT_DESKTOP",
    "_NET_FRAME_EXTENTS",
    "_NET_WM_DESKTOP",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_USER_TIME",
    "_NET_WM_USER_TIME_WINDOW",
    "_NET_WM_WINDOW_OPACITY",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DND",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "UTF8_STRING",
    nullptr, // per screen, filled in at connect
};

std::mutex sharedLock;
std::shared_ptr<X11Connection> sharedConnection;
bool reportedUnreachable = false; // under sharedLock: said once, not on every request

} // namespace

void X11Replies::logDropped(const xcb_generic_error_t &error)
{
    qCDebug(lcPlatform) << "X request failed: error" << error.error_code << "of request" << error.major_code << "/"
                        << error.minor_code;
}

std::shared_ptr<X11Connection> X11Connection::shared()
{
    std::lock_guard lock(sharedLock);
    if (sharedConnection && !sharedConnection->broken())
        return sharedConnection;
    if (sharedConnection)
        qCWarning(lcPlatform) << "The connection to the X server broke; connecting again";
    // Dropped before connecting, so that a failed attempt leaves null behind and the next call
    // tries again.
    sharedConnection.reset();
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (!reportedUnreachable)
            qCWarning(lcPlatform) << "No X server answers at" << qgetenv("DISPLAY");
        reportedUnreachable = true;
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    reportedUnreachable = false;
    // The constructor is private, which rules out std::make_shared.
    sharedConnection.reset(new X11Connection(c, screenNumber));
    // root() dereferences m_screen without a check, so a connection without a screen must not be
    // handed out.
    if (!sharedConnection->m_screen) {
        qCWarning(lcPlatform) << "The X server has no screen" << screenNumber;
        sharedConnection.reset();
    }
    return sharedConnection;
}

X11Connection::X11Connection(xcb_connection_t *c, int screenNumber) : m_connection(c), m_screenNumber(screenNumber)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return;
    m_screen = it.data;

    const std::string cmName = "_NET_WM_CM_S" + std::to_string(screenNumber);
    // Sending all 30 requests before reading the first reply costs about one wait instead of 30.
    xcb_intern_atom_cookie_t cookies[AtomCount];
    for (int i = 0; i < AtomCount; ++i) {
        const char *name = atomNames[i] ? atomNames[i] : cmName.c_str();
        // The 0 makes the server create a name it does not know yet, so a valid atom does not
        // prove that the window manager supports it.
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    }
    // These pointers belong to the connection's own cache and must not be freed.
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(c, &xcb_shm_id);
    const xcb_query_extension_reply_t *composite = xcb_get_extension_data(c, &xcb_composite_id);
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(c, &xcb_randr_id);
    xcb_shm_query_version_cookie_t shmCookie{};
    xcb_composite_query_version_cookie_t compositeCookie{};
    xcb_randr_query_version_cookie_t randrCookie{};
    // Using an extension the server lacks makes xcb shut down the whole connection, so each query
    // depends on the presence flag. The replies are read under the same conditions, or a blank
    // cookie would be waited for.
    if (shm && shm->present)
        shmCookie = xcb_shm_query_version(c);
    if (composite && composite->present)
        compositeCookie = xcb_composite_query_version(c, 0, 2);
    if (randr && randr->present)
        randrCookie = xcb_randr_query_version(c, 1, 5);

    for (int i = 0; i < AtomCount; ++i) {
        const X11Reply<xcb_intern_atom_reply_t> r = x11Reply(xcb_intern_atom_reply, c, cookies[i]);
        m_atoms[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        if (!r)
            qCWarning(lcPlatform) << "The X server did not name atom" << (atomNames[i] ? atomNames[i] : cmName.c_str());
    }
    if (shm && shm->present) {
        m_hasShm = x11Reply(xcb_shm_query_version_reply, c, shmCookie) != nullptr;
        if (!m_hasShm)
            qCWarning(lcPlatform) << "MIT-SHM did not answer; pixels come through plain GetImage";
    }
    if (composite && composite->present) {
        const X11Reply<xcb_composite_query_version_reply_t> r =
            x11Reply(xcb_composite_query_version_reply, c, compositeCookie);
        // Composite 0.2 brought named window pixmaps: 0.1 fails this test, 0.4 and 1.0 pass.
        m_hasComposite = r && (r->major_version > 0 || r->minor_version >= 2);
    }
    if (!m_hasComposite)
        qCInfo(lcPlatform) << "No Composite 0.2: covered windows cannot be captured whole";
    if (randr && randr->present) {
        const X11Reply<xcb_randr_query_version_reply_t> r = x11Reply(xcb_randr_query_version_reply, c, randrCookie);
        // Monitor objects arrived with RandR 1.5: 1.4 fails this test, 1.5 and 2.0 pass.
        m_hasRandr15 = r && (r->major_version > 1 || r->minor_version >= 5);
        m_randrFirstEvent = randr->first_event;
        // The only events this connection asks for.
        xcb_randr_select_input(c, m_screen->root,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE
                                   | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        // Selecting events has no reply to wait for, so without a flush the request could stay in
        // the output buffer.
        xcb_flush(c);
    }
    if (!m_hasRandr15)
        qCInfo(lcPlatform) << "No RandR 1.5: the whole root window is one display";
    static std::atomic<uint64_t> serials{0};
    // Numbers start at 1, so a cache can use 0 for "no connection yet".
    m_serial = ++serials;
}

X11Connection::~X11Connection() { xcb_disconnect(m_connection); }

int X11Connection::bitsPerPixel(uint8_t depth) const
{
    // Depth and storage size differ: images of depth 24 are commonly stored in 32 bits per pixel.
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup);
    for (; it.rem; xcb_format_next(&it)) {
        if (it.data->depth == depth)
            return it.data->bits_per_pixel;
    }
    return 0;
}

uint64_t X11Connection::screenGeneration()
{
    // One thread at a time drains the queue, because the loop changes a plain counter.
    std::lock_guard lock(m_eventLock);
    // Errors of requests sent without waiting for an answer arrive here too.
    while (const X11Reply<xcb_generic_event_t> e{xcb_poll_for_event(m_connection)}) {
        // The top bit marks events that a client sent with SendEvent. With it masked off, 0 is an
        // error and other values are event codes.
        const uint8_t type = e->response_type & 0x7F;
        if (type == 0)
            X11Replies::logDropped(*reinterpret_cast<const xcb_generic_error_t *>(e.get()));
        else if (m_randrFirstEvent
                 && (type == m_randrFirstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY
                     || type == m_randrFirstEvent + XCB_RANDR_NOTIFY))
            ++m_screenGeneration;
    }
    // One change of the displays may raise several events, so compare values for equality and do
    // not count changes with them.
    return m_screenGeneration;
}

bool X11Connection::lsbFirst() const
{
    return xcb_get_setup(m_connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
}

bool X11Connection::compositorRunning() const
{
    // Asks the server on every call, since a compositor can start or stop at any time. A failed
    // request counts as none running.
    const X11Reply<xcb_get_selection_owner_reply_t> r = x11Reply(
        xcb_get_selection_owner_reply, m_connection, xcb_get_selection_owner(m_connection, atom(NetWmCmSelection)));
    return r && r->owner != XCB_WINDOW_NONE;
}

// Only queues the request. The first 0 is the delete flag, so the property stays on the window;
// the default of 64 words admits 256 bytes. The connection is held as a bare pointer and must
// outlive this object.
X11PropertyRequest::X11PropertyRequest(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                       uint32_t maxWords)
    : m_connection(c), m_cookie(xcb_get_property(c, 0, window, property, type, 0, maxWords)), m_pending(true)
{}

X11PropertyRequest::X11PropertyRequest(X11PropertyRequest &&other) noexcept
    : m_connection(other.m_connection), m_cookie(other.m_cookie), m_pending(other.m_pending)
{
    // Just one object may claim the reply, or it would be fetched or discarded twice.
    other.m_pending = false;
}

X11PropertyRequest &X11PropertyRequest::operator=(X11PropertyRequest &&other) noexcept
{
    if (this != &other) {
        // The reply still owed to this object is given up before its cookie is overwritten; xcb
        // would otherwise keep it queued with no one to collect it.
        if (m_pending)
            xcb_discard_reply(m_connection, m_cookie.sequence);
        m_connection = other.m_connection;
        m_cookie = other.m_cookie;
        m_pending = other.m_pending;
        other.m_pending = false;
    }
    return *this;
}

X11PropertyRequest::~X11PropertyRequest()
{
    if (m_pending)
        xcb_discard_reply(m_connection, m_cookie.sequence);
}

bool X11PropertyRequest::read(uint8_t format, QByteArray *data, xcb_atom_t *type)
{
    if (!m_pending)
        return false;
    // A reply can be fetched once, so a second read() returns false and the destructor has nothing
    // left to discard.
    m_pending = false;
    // Refused for a window that is gone: a race with its client, logged at debug level.
    const X11Reply<xcb_get_property_reply_t> r = x11Reply(xcb_get_property_reply, m_connection, m_cookie);
    if (!r)
        return false;
    // An absent property is answered with type None, not with an error. On failure the caller's
    // data and type keep their old contents.
    const bool ok = r->type != XCB_ATOM_NONE && r->format == format;
    if (ok && type)
        *type = r->type;
    // The value lies inside the reply, so its bytes are copied out before r ends.
    if (ok)
        *data = QByteArray(static_cast<const char *>(xcb_get_property_value(r.get())),
                           xcb_get_property_value_length(r.get()));
    return ok;
}

QList<uint32_t> X11PropertyRequest::cardinals()
{
    QByteArray data;
    QList<uint32_t> values;
    if (!read(32, &data))
        return values;
    // Values of format 32 take 4 bytes each here: 12 bytes make 3 values.
    values.resize(data.size() / 4);
    if (!values.isEmpty())
        std::memcpy(values.data(), data.constData(), size_t(values.size()) * 4);
    return values;
}

std::optional<uint32_t> X11PropertyRequest::cardinal()
{
    const QList<uint32_t> values = cardinals();
    // An empty result lets callers tell an absent property from a stored 0.
    if (values.isEmpty())
        return std::nullopt;
    return values.first();
}
