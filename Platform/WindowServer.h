#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QString>
#include <stdexcept>

class QScreen;

// Window layers, ordered as the capture rules compare them. The window server has no numeric
// levels; the backend maps window types and states onto these.
namespace WindowLayer {
constexpr int desktop = -2147483623;
constexpr int normal = 0;
constexpr int floating = 3;
constexpr int dock = 20;
constexpr int status = 25;
constexpr int popUpMenu = 101;
constexpr int tooltip = 200;
constexpr int dragging = 500;
constexpr int screenSaver = 1000;
} // namespace WindowLayer

// The records live in a namespace of their own: the command vocabulary has records of the same
// names, and two classes of one name in one program would share their inline members.
namespace WindowServerRecords {

// One display: a RandR monitor seen through the Qt screen that shows it.
struct DisplayInfo {
    uint32_t id = 0; // the monitor's first output, or its name atom when it has no output
    QString name; // RandR monitor name (the Qt screen's name)
    QRect pixels; // root-window pixels
    QRectF frame; // Qt global logical points
    double scale = 1; // device pixels per point
    double refreshRate = 0; // Hz, 0 when unknown
    bool primary = false;
};

// One top-level window as the window server lists it.
struct WindowInfo {
    enum Type { normal, dialog, utility, toolbar, menu, splash, dock, desktop, notification, popup, tooltip, dnd };

    uint32_t id = 0; // the client window: what WindowCandidate and CaptureTarget carry
    uint32_t topLevel = 0; // the root child that shows it (the window manager's frame, or itself)
    QRect pixels; // frame in root pixels, window-manager decorations included
    Type type = normal;
    int layer = WindowLayer::normal;
    double alpha = 1; // _NET_WM_WINDOW_OPACITY, 1 when unset
    bool onScreen = false; // viewable, on the current desktop, not minimised
    bool translucent = false; // 32-bit visual: can draw transparent pixels
    std::optional<qint64> pid; // only for clients on this host
    QString title;
    QString app;
    std::optional<QString> windowClass;

    bool hasOwner() const { return pid.has_value() || windowClass.has_value(); }
};

} // namespace WindowServerRecords

using WindowServerRecords::DisplayInfo;
using WindowServerRecords::WindowInfo;

// The window server cannot be reached (no X server, or the connection broke).
class WindowServerUnavailable : public std::runtime_error {
public:
    WindowServerUnavailable() : std::runtime_error("X server unavailable") {}
};

// What the capture engine asks of the desktop. WindowServer::system() is the one of the session's
// Desktop; tests put fakes in its place. Every member may be called from any thread but hide and restore,
// which change the app's own windows and so belong to the GUI thread.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    // Displays in the server's order. Throws WindowServerUnavailable.
    virtual QList<DisplayInfo> displays() = 0;
    // The identifier of the display a Qt screen shows; none when no display matches it.
    virtual std::optional<uint32_t> displayID(const QScreen *screen) = 0;
    // Top-level windows, front to back: managed clients and override-redirect windows that are
    // mapped. Throws WindowServerUnavailable.
    virtual QList<WindowInfo> windows() = 0;
    // The same, only the windows of one local process: cheaper when few are its.
    virtual QList<WindowInfo> windowsOf(qint64 pid) = 0;
    // Of these window ids, the ones that are top-level on the server (not embedded in another
    // client, as a tray icon is) and not on another desktop.
    virtual QSet<uint32_t> shownTopLevels(const QSet<uint32_t> &ids) = 0;

    // Root pixels as they are on screen; null on failure.
    virtual QImage grab(const QRect &pixels) = 0;
    // The window's own pixels, kept by a compositing manager, whatever covers the window; null
    // when nothing keeps them.
    virtual QImage grabWindow(const WindowInfo &window) = 0;
    virtual bool keepsPixels(const WindowInfo &window) = 0;

    // A compositing manager runs: windows' transparency shows on screen. Without one a
    // transparent pixel shows black.
    virtual bool composited() = 0;

    // Takes the windows off the screen, and puts them back as they were. GUI thread only: Qt's
    // windows change through Qt, so that what Qt believes of them stays true.
    virtual void hide(const QList<uint32_t> &ids) = 0;
    virtual void restore(const QList<uint32_t> &ids) = 0;

    virtual void pause(std::chrono::milliseconds duration) = 0;

    static std::shared_ptr<WindowServer> system();
};
