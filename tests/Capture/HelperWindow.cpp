/*
 * Runs the window helper and xcompmgr as child processes and asks the X server, over one shared
 * xcb connection separate from Qt's, what became of them. Children start and stop asynchronously,
 * so constructors and destructors poll with a time limit before they return, and a start that
 * takes too long throws. The free functions work on windows by id and turn a missing reply into 0,
 * false or an empty rectangle. OnX11 waits for the window manager before it sets up the capture
 * engine.
 */
#include "HelperWindow.h"

#include "Capture/CaptureEngine.h"
#include "X11Reply.h"

#include <cstring>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QThread>
#include <stdexcept>
#include <xcb/composite.h>
#include <xcb/xcb.h>

namespace {

xcb_connection_t *connection()
{
    static xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    return c;
}

xcb_atom_t atom(const char *name)
{
    xcb_connection_t *c = connection();
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

bool compositorOwned()
{
    xcb_connection_t *c = connection();
    xcb_get_selection_owner_reply_t *r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom("_NET_WM_CM_S0")), nullptr);
    const bool owned = r && r->owner != XCB_WINDOW_NONE;
    free(r);
    return owned;
}

// A window counts as known while the server still has it or the window manager still lists it. The
// two end at different times: the server drops the window when its client goes, and the manager
// updates _NET_CLIENT_LIST only afterwards.
bool windowKnown(uint32_t window)
{
    xcb_connection_t *c = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_window_attributes_reply_t *a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool exists = a != nullptr;
    free(a);
    xcb_get_property_reply_t *list = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096), nullptr);
    bool listed = false;
    if (list) {
        const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(list));
        for (int i = 0; i < xcb_get_property_value_length(list) / 4; ++i)
            listed = listed || ids[i] == window;
    }
    free(list);
    return exists || listed;
}

// xcompmgr takes its selection before it redirects the windows; a mapped child of the root
// becomes redirected only then.
bool windowsRedirected()
{
    xcb_connection_t *c = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return false;
    bool redirected = false, found = false;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    // Children come in stacking order, bottom first, so this walks down from the top and stops at
    // the first viewable input-output window.
    for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && !found; --i) {
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        found = a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        free(a);
        if (found) {
            const xcb_pixmap_t pixmap = xcb_generate_id(c);
            // Naming a window's pixmap is an error unless the window is redirected, so the checked
            // request is itself the test.
            xcb_generic_error_t *e =
                xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, children[i], pixmap));
            redirected = !e;
            free(e);
            if (redirected)
                xcb_free_pixmap(c, pixmap);
        }
    }
    free(tree);
    // With no viewable window there is nothing to test; answering false would make Compositor time
    // out on an empty screen.
    return redirected || !found;
}

} // namespace

HelperWindow::HelperWindow(const QRect &g, const QStringList &options) : m_process(std::make_unique<QProcess>())
{
    QStringList args{QStringLiteral("--geometry"),
                     QStringLiteral("%1x%2+%3+%4").arg(g.width()).arg(g.height()).arg(g.x()).arg(g.y())};
    args += options;
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral(CAPTURE_WINDOW_HELPER), args);
    if (!m_process->waitForStarted(5000))
        throw std::runtime_error("helper did not start");
    // The helper prints its id only after the window is mapped, so a full line also means the
    // window is up. If this throws, the destructor does not run, but m_process is still destroyed
    // and QProcess then kills the child.
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(5000))
            throw std::runtime_error("helper did not map its window");
    }
    m_id = m_process->readLine().trimmed().toUInt();
}

HelperWindow::~HelperWindow()
{
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(3000))
        m_process->kill();
    m_process->waitForFinished(1000);
    // The next helper may get the same window id; by then the window manager must have let go of
    // this one, or it takes the new window for the old.
    QElapsedTimer timer;
    timer.start();
    while (windowKnown(m_id) && timer.elapsed() < 3000)
        QThread::msleep(2);
}

Compositor::Compositor() : m_process(std::make_unique<QProcess>())
{
    m_process->start(QStringLiteral("xcompmgr"), {});
    QElapsedTimer timer;
    timer.start();
    while (!compositorOwned() || !windowsRedirected()) {
        if (timer.elapsed() > 5000)
            throw std::runtime_error("xcompmgr did not start");
        QThread::msleep(10);
    }
}

Compositor::~Compositor()
{
    m_process->terminate();
    m_process->waitForFinished(3000);
    QElapsedTimer timer;
    timer.start();
    // The selection must fall free too, or a Compositor made next could mistake the old owner for
    // its own.
    while (compositorOwned() && timer.elapsed() < 3000)
        QThread::msleep(10);
}

void setWindowCardinal(uint32_t window, const char *property, std::optional<uint32_t> value)
{
    xcb_connection_t *c = connection();
    if (value)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_CARDINAL, 32, 1, &*value);
    else
        xcb_delete_property(c, window, atom(property));
    // xcb only queues the request; this round trip makes sure the server has applied it before the
    // test goes on.
    waitForServer();
}

uint32_t activeWindow()
{
    xcb_connection_t *c = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr);
    uint32_t window = 0;
    if (r && xcb_get_property_value_length(r) == 4)
        std::memcpy(&window, xcb_get_property_value(r), 4);
    free(r);
    return window;
}

QRect clientGeometry(uint32_t window)
{
    xcb_connection_t *c = connection();
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    // The geometry's position is relative to the parent, which is a frame once a window manager
    // has reparented the window, so the client's own origin (0, 0) is translated to the root
    // instead.
    xcb_translate_coordinates_reply_t *t = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0, 0), nullptr);
    QRect r;
    if (g && t)
        r = QRect(t->dst_x, t->dst_y, g->width, g->height);
    free(g);
    free(t);
    return r;
}

bool isViewable(uint32_t window)
{
    xcb_connection_t *c = connection();
    const X11Reply<xcb_get_window_attributes_reply_t> a =
        x11Reply(xcb_get_window_attributes_reply, c, xcb_get_window_attributes(c, window));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

void waitForServer()
{
    xcb_connection_t *c = connection();
    // The server handles one connection's requests in order, so this reply, whose content is of no
    // interest, proves that requests sent earlier through it are done.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void waitForWindowManager()
{
    static bool ready = false;
    // The probe lives only for this statement: its constructor returns once the window is mapped,
    // and its destructor waits for it to go. If it throws, ready stays false and the next call
    // tries again.
    if (!ready)
        HelperWindow probe(QRect(0, 0, 10, 10), {QStringLiteral("--undecorated")});
    ready = true;
}

void OnX11::SetUp()
{
    waitForWindowManager();
    CaptureEngine::usePlatform(nullptr, nullptr);
    CaptureEngine::setCapturableOwnWindows({});
}
