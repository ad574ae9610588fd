#include "X11WindowServer.h"

#include "X11Connection.h"
#include "X11Displays.h"
#include "X11Pixels.h"
#include "X11Reply.h"
#include "X11WindowList.h"

#include "Logging/Logging.h"

#include <mutex>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>
#include <QThread>
#include <QWindow>
#include <thread>

namespace {

class X11WindowServer : public WindowServer {
public:
    QList<DisplayInfo> displays() override { return X11Displays::list(*connection()); }

    std::optional<uint32_t> displayID(const QScreen *screen) override { return X11Displays::captureDisplayID(screen); }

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
        if (!onGuiThread("hide"))
            return;
        const std::shared_ptr<X11Connection> x = connection();
        // With a compositing manager a transparent window is gone from the screen at once and the
        // window manager is not involved; without one only unmapping takes it away. Qt's own
        // windows change through Qt, so that Qt's idea of them stays the server's.
        const bool composited = x->compositorRunning();
        for (uint32_t id : ids) {
            if (m_hidden.contains(id))
                continue;
            Hidden h;
            h.window = qtWindow(id);
            if (composited) {
                if (h.window) {
                    h.how = Hidden::qtOpacity;
                    h.windowOpacity = h.window->opacity();
                    h.window->setOpacity(0);
                } else {
                    h.how = Hidden::propertyOpacity;
                    h.opacity = opacity(*x, id);
                    setOpacity(*x, id, 0);
                }
                // The manager's frame is not Qt's: its transparency is set here.
                h.topLevel = X11WindowList::topLevelOf(*x, id);
                if (h.topLevel && h.topLevel != id) {
                    h.topLevelOpacity = opacity(*x, h.topLevel);
                    setOpacity(*x, h.topLevel, 0);
                }
            } else if (h.window) {
                h.how = Hidden::qtVisibility;
                h.window->setVisible(false);
            } else {
                // Ours, yet not Qt's (a dialog a platform theme drew): only the server can take it away.
                qCInfo(lcPlatform) << "Window" << id << "of this process is not Qt's: unmapped directly";
                h.how = Hidden::unmapped;
                xcb_unmap_window(x->get(), id);
            }
            m_hidden.insert(id, h);
        }
        flushQt();
        sync(*x);
    }

    void restore(const QList<uint32_t> &ids) override
    {
        if (!onGuiThread("restore"))
            return;
        const std::shared_ptr<X11Connection> x = connection();
        for (uint32_t id : ids) {
            if (!m_hidden.contains(id))
                continue;
            const Hidden h = m_hidden.take(id);
            switch (h.how) {
            case Hidden::qtOpacity:
                if (h.window)
                    h.window->setOpacity(h.windowOpacity);
                break;
            case Hidden::propertyOpacity: setOpacity(*x, id, h.opacity); break;
            case Hidden::qtVisibility:
                if (h.window)
                    showWithoutFocus(*h.window);
                break;
            case Hidden::unmapped: mapWithoutFocus(*x, id); break;
            }
            if (h.topLevel && h.topLevel != id)
                setOpacity(*x, h.topLevel, h.topLevelOpacity);
        }
        flushQt();
        sync(*x);
    }

    void pause(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }

private:
    struct Hidden {
        enum How { qtOpacity, propertyOpacity, qtVisibility, unmapped } how = qtOpacity;
        QPointer<QWindow> window; // Qt's window of this id, when it is one
        double windowOpacity = 1;
        std::optional<uint32_t> opacity; // the property, when set past Qt
        uint32_t topLevel = 0; // the manager's frame, made transparent with the window
        std::optional<uint32_t> topLevelOpacity;
    };

    static bool onGuiThread(const char *what)
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            return true;
        qCWarning(lcPlatform) << "Windows left as they are:" << what << "was asked off the GUI thread";
        return false;
    }

    static QWindow *qtWindow(uint32_t id)
    {
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w->handle() && uint32_t(w->winId()) == id)
                return w;
        }
        return nullptr;
    }

    // Shown again, a managed window is new to the window manager, which would give it the focus.
    static void showWithoutFocus(QWindow &window)
    {
        // What Qt's widgets set for a window that shows without activating: a user time of 0.
        static const char property[] = "_q_showWithoutActivating";
        const QVariant asked = window.property(property);
        window.setProperty(property, true);
        window.setVisible(true);
        window.setProperty(property, asked);
    }

    static void mapWithoutFocus(X11Connection &x, uint32_t id)
    {
        // A user time of 0 asks the window manager not to focus the window (EWMH).
        const uint32_t zero = 0;
        const std::optional<uint32_t> timeWindow =
            X11PropertyRequest(x.get(), id, x.atom(X11Connection::NetWmUserTimeWindow), XCB_ATOM_WINDOW, 1).cardinal();
        xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, timeWindow.value_or(id),
                            x.atom(X11Connection::NetWmUserTime), XCB_ATOM_CARDINAL, 32, 1, &zero);
        xcb_map_window(x.get(), id);
    }

    static void flushQt()
    {
        if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            xcb_flush(x11->connection());
    }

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
    static void sync(X11Connection &x) { x11Reply(xcb_get_input_focus_reply, x.get(), xcb_get_input_focus(x.get())); }

    std::mutex m_pixelsLock;
    std::shared_ptr<X11Pixels> m_pixels;
    QHash<uint32_t, Hidden> m_hidden; // GUI thread only
};

} // namespace

std::shared_ptr<WindowServer> makeX11WindowServer() { return std::make_shared<X11WindowServer>(); }
