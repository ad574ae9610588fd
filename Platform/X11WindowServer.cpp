#include "WindowServer.h"

#include "X11Connection.h"
#include "X11Displays.h"
#include "X11Pixels.h"
#include "X11WindowList.h"

#include <mutex>
#include <QHash>
#include <thread>

namespace {

class X11WindowServer : public WindowServer {
public:
    QList<DisplayInfo> displays() override { return X11Displays::list(*connection()); }

    QList<WindowInfo> windows() override { return X11WindowList::list(*connection()); }

    QList<WindowInfo> windowsOf(qint64 pid) override { return X11WindowList::list(*connection(), pid); }

    QSet<uint32_t> shownTopLevels(const QSet<uint32_t> &ids) override
    {
        return X11WindowList::shownTopLevels(*connection(), ids);
    }

    QImage grab(const QRect &pixels) override
    {
        const std::shared_ptr<X11Pixels> p = this->pixels();
        const X11Connection &x = p->connection();
        const QRect area = pixels.intersected(QRect(0, 0, x.screen()->width_in_pixels, x.screen()->height_in_pixels));
        return p->grab(x.root(), area, x.screen()->root_depth);
    }

    QImage grabWindow(const WindowInfo &window) override
    {
        return pixels()->grabRedirected(window.topLevel, window.pixels);
    }

    bool keepsPixels(const WindowInfo &window) override { return pixels()->isRedirected(window.topLevel); }

    bool composited() override { return connection()->compositorRunning(); }

    void hide(const QList<uint32_t> &ids) override
    {
        const std::shared_ptr<X11Connection> x = connection();
        xcb_connection_t *c = x->get();
        // With a compositing manager a transparent window is gone from the screen at once and the
        // window manager is not involved; without one only unmapping takes it away.
        const bool composited = x->compositorRunning();
        std::lock_guard lock(m_hiddenLock);
        for (uint32_t id : ids) {
            if (m_hidden.contains(id))
                continue;
            Hidden h;
            if (composited) {
                h.topLevel = X11WindowList::topLevelOf(*x, id);
                h.opacity = opacity(*x, id);
                if (h.topLevel && h.topLevel != id)
                    h.topLevelOpacity = opacity(*x, h.topLevel);
                setOpacity(*x, id, 0);
                if (h.topLevel && h.topLevel != id)
                    setOpacity(*x, h.topLevel, 0);
            } else {
                h.unmapped = true;
                xcb_unmap_window(c, id);
            }
            m_hidden.insert(id, h);
        }
        sync(*x);
    }

    void restore(const QList<uint32_t> &ids) override
    {
        const std::shared_ptr<X11Connection> x = connection();
        std::lock_guard lock(m_hiddenLock);
        for (uint32_t id : ids) {
            if (!m_hidden.contains(id))
                continue;
            const Hidden h = m_hidden.take(id);
            if (h.unmapped) {
                // Mapped again, a managed window is new to the window manager, which would give it
                // the focus; a user time of 0 asks it not to (EWMH).
                const uint32_t zero = 0;
                const std::optional<uint32_t> timeWindow =
                    X11PropertyRequest(x->get(), id, x->atom(X11Connection::NetWmUserTimeWindow), XCB_ATOM_WINDOW, 1)
                        .cardinal();
                xcb_change_property(x->get(), XCB_PROP_MODE_REPLACE, timeWindow.value_or(id),
                                    x->atom(X11Connection::NetWmUserTime), XCB_ATOM_CARDINAL, 32, 1, &zero);
                xcb_map_window(x->get(), id);
                continue;
            }
            setOpacity(*x, id, h.opacity);
            if (h.topLevel && h.topLevel != id)
                setOpacity(*x, h.topLevel, h.topLevelOpacity);
        }
        sync(*x);
    }

    void pause(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }

private:
    struct Hidden {
        bool unmapped = false;
        uint32_t topLevel = 0;
        std::optional<uint32_t> opacity;
        std::optional<uint32_t> topLevelOpacity;
    };

    std::shared_ptr<X11Connection> connection()
    {
        std::shared_ptr<X11Connection> x = X11Connection::shared();
        if (!x)
            throw WindowServerUnavailable();
        return x;
    }

    std::shared_ptr<X11Pixels> pixels()
    {
        const std::shared_ptr<X11Connection> x = connection();
        std::lock_guard lock(m_pixelsLock);
        if (!m_pixels || &m_pixels->connection() != x.get())
            m_pixels = std::make_shared<X11Pixels>(x);
        return m_pixels;
    }

    static std::optional<uint32_t> opacity(X11Connection &x, uint32_t window)
    {
        return X11PropertyRequest(x.get(), window, x.atom(X11Connection::NetWmWindowOpacity), XCB_ATOM_CARDINAL, 1)
            .cardinal();
    }

    static void setOpacity(X11Connection &x, uint32_t window, std::optional<uint32_t> value)
    {
        const xcb_atom_t property = x.atom(X11Connection::NetWmWindowOpacity);
        if (value)
            xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 32, 1, &*value);
        else
            xcb_delete_property(x.get(), window, property);
    }

    // Returns once the server has carried out everything sent so far.
    static void sync(X11Connection &x)
    {
        free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
    }

    std::mutex m_pixelsLock;
    std::shared_ptr<X11Pixels> m_pixels;
    std::mutex m_hiddenLock;
    QHash<uint32_t, Hidden> m_hidden;
};

} // namespace

std::shared_ptr<WindowServer> WindowServer::system()
{
    static const std::shared_ptr<WindowServer> server = std::make_shared<X11WindowServer>();
    return server;
}
