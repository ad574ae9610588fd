#pragma once
// Drives the real app from outside, as a person does: a tray host, the app's icon in it, its menu.
#include "TestEnvironment.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <utility>
#include <xcb/xcb.h>

namespace TrayDriver {

inline QByteArray run(const QString &program, const QStringList &args, int timeoutMs = 5000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    return p.readAllStandardOutput();
}

inline void xdotool(const QStringList &args) { run(QStringLiteral("xdotool"), args); }

inline bool trayPanelShown()
{
    return run("xwininfo", {"-root", "-tree"}).contains(QByteArrayLiteral("(\"panel\" \"trayer\")"));
}

// The app's icon as embedded in the tray, on the root window.
inline std::optional<QRect> trayIconFrame()
{
    static const QRegularExpression line(
        QStringLiteral(
            R"re(^\s{6,}0x[0-9a-f]+ "Mirvelta": \("Mirvelta" "Mirvelta"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))re"),
        QRegularExpression::MultilineOption);
    const auto m = line.match(QString::fromUtf8(run("xwininfo", {"-root", "-tree"})));
    if (!m.hasMatch())
        return std::nullopt;
    return QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
}

inline std::optional<QPoint> trayIconCentre()
{
    const std::optional<QRect> icon = trayIconFrame();
    if (!icon)
        return std::nullopt;
    return icon->topLeft() + QPoint(icon->width() / 2, icon->height() / 2);
}

// Whether some client holds the keyboard, as a menu or the overlay does once it takes keys. Asked
// with a grab on a window that is never mapped: the server answers "already grabbed" before it
// looks at the window, and otherwise refuses it as unviewable, so asking takes the keyboard from
// nobody.
inline bool keyboardHeld()
{
    static xcb_connection_t *const x = xcb_connect(nullptr, nullptr);
    static const xcb_window_t unmapped = [] {
        const xcb_window_t w = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, w, xcb_setup_roots_iterator(xcb_get_setup(x)).data->root, 0, 0, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    }();
    const std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
        xcb_grab_keyboard_reply(
            x, xcb_grab_keyboard(x, 0, unmapped, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr),
        &std::free);
    if (!reply) {
        ADD_FAILURE() << "the X server did not answer a keyboard grab";
        return false;
    }
    if (reply->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(x, XCB_CURRENT_TIME);
        xcb_flush(x);
        ADD_FAILURE() << "the probe took the keyboard";
    }
    return reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

// The visible windows an xdotool search finds. A search gives up with an X error when a window it
// looks at goes away meanwhile (a menu closing, a pin being replaced): it is asked again.
inline QStringList visibleWindows(const QStringList &search)
{
    QByteArray found;
    for (int attempt = 0; attempt < 10; ++attempt) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), QStringList{"search", "--onlyvisible"} + search);
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished();
        }
        found = p.readAllStandardOutput();
        if (!p.readAllStandardError().contains("X Error"))
            break;
    }
    return QString::fromUtf8(found).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline QStringList appWindows() { return visibleWindows({"--class", "Mirvelta"}); }

inline qsizetype visibleAppWindows() { return appWindows().size(); }

// What the screen shows in `area` now.
inline QImage screenPixels(const QRect &area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Waits until `area` has stopped changing: three looks 50 ms apart alike.
inline bool screenSettles(const QRect &area, int timeoutMs = 10000)
{
    QImage last = screenPixels(area);
    int alike = 0;
    return QTest::qWaitFor(
        [&] {
            QImage now = screenPixels(area);
            alike = now == last ? alike + 1 : 0;
            last = std::move(now);
            return alike >= 3;
        },
        timeoutMs);
}

// Waits until `area` shows something other than `before`, then until it stops changing, as when a
// panel has come up and finished fading in: a loaded machine takes longer, never a fixed time.
inline bool screenChangesAndSettles(const QRect &area, const QImage &before, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&] { return screenPixels(area) != before; }, timeoutMs) && screenSettles(area, timeoutMs);
}

// The top-level window that has the keyboard focus, as the X server has it: with or without a
// window manager.
inline QString focusedWindow()
{
    return QString::fromUtf8(run("xdotool", {"getwindowfocus"})).trimmed();
}

// Whether one of the app's windows that were not up among `before` has the input focus, as a
// question that has come up and takes keys.
inline bool aNewAppWindowHasTheFocus(const QStringList &before)
{
    const QString active = focusedWindow();
    return !active.isEmpty() && !before.contains(active) && appWindows().contains(active);
}

// A key held down until release() or the end of the scope: a key left down by a failed test would
// spoil every later test on the display.
class HeldKey {
public:
    explicit HeldKey(const char *key) : m_key(key) { xdotool({"keydown", m_key}); }
    ~HeldKey() { release(); }
    HeldKey(const HeldKey &) = delete;
    HeldKey &operator=(const HeldKey &) = delete;
    void release()
    {
        if (std::exchange(m_down, false))
            xdotool({"keyup", m_key});
    }

private:
    const char *m_key;
    bool m_down = true;
};

// A tray host for the life of the object; the app finds its host at start, so the host comes first.
// Starts the app in Chinese with the private folders of `xdg`; its errors go to the test's output
// unless `channels` keeps them for the test to read.
inline void startMirvelta(QProcess &app, const PrivateXdg &xdg,
                          QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
{
    QProcessEnvironment env = xdg.environment();
    env.insert("LANGUAGE", "zh_CN");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(channels);
    app.start(QStringLiteral(MIRVELTA_BINARY_DIR "/Mirvelta/Mirvelta"), {});
    ASSERT_TRUE(app.waitForStarted());
}

// Ends the app as the session does, and waits for it to go.
inline void stopMirvelta(QProcess &app)
{
    ::kill(pid_t(app.processId()), SIGTERM);
    if (!app.waitForFinished(5000)) {
        app.kill();
        app.waitForFinished();
    }
}

// A press at `from`, a move through the middle and a release at `to`, as a hand drags.
inline void dragPointer(QPoint from, QPoint to)
{
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    const QPoint mid = (from + to) / 2;
    xdotool({"mousemove", QString::number(mid.x()), QString::number(mid.y())});
    xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
    xdotool({"mouseup", "1"});
}

class TrayHost {
public:
    TrayHost()
    {
        m_process.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                                   "--SetDockType", "true"});
        m_started = m_process.waitForStarted() && QTest::qWaitFor(trayPanelShown, 10000);
    }
    ~TrayHost()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool started() const { return m_started; }

private:
    QProcess m_process;
    bool m_started = false;
};

// A known line for text recognition: large black letters on white in a borderless window at `frame`.
inline void showKnownLine(QLabel &shown, const QRect &frame)
{
    shown.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    shown.setStyleSheet("background: white; color: black; padding-left: 20px;");
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(48);
    shown.setFont(font);
    shown.setGeometry(frame);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
}

// The pin on screen, if one is up.
inline QString pinWindow() { return visibleWindows({"--name", "^钉图$"}).value(0); }

inline QRect geometryOf(const QString &window)
{
    QRect r;
    for (const QString &line :
         QString::fromUtf8(run("xdotool", {"getwindowgeometry", "--shell", window})).split('\n')) {
        const QStringList kv = line.split('=');
        if (kv.size() != 2)
            continue;
        const int v = kv[1].toInt();
        if (kv[0] == "X")
            r.moveLeft(v);
        else if (kv[0] == "Y")
            r.moveTop(v);
        else if (kv[0] == "WIDTH")
            r.setWidth(v);
        else if (kv[0] == "HEIGHT")
            r.setHeight(v);
    }
    return r;
}

// Whether the selection overlay is up and takes input: one of the app's windows covers the whole
// screen (pins and menus are app windows too, so a count of them cannot tell the overlay has come)
// and the keyboard is held, which the overlay does once it is revealed.
inline bool overlayShown()
{
    if (!keyboardHeld())
        return false;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const QString &w : appWindows())
        if (geometryOf(w).contains(screen))
            return true;
    return false;
}

// The clipboard's text once another client can paste some, or empty after `waitMs`.
inline QString pastedText(int waitMs)
{
    QString pasted;
    (void)QTest::qWaitFor(
        [&] {
            pasted = QString::fromUtf8(run("xclip", {"-selection", "clipboard", "-t", "UTF8_STRING", "-o"}, 2000));
            return !pasted.isEmpty();
        },
        waitMs);
    return pasted;
}

// The status menu's enabled rows, counted in Down presses from the top (disabled rows are
// skipped). A row added above another moves it: change them here, once.
namespace MenuRow {
constexpr int copy = 1, save = 2, edit = 3, pin = 4, text = 5, scrollCopy = 6, scrollSave = 7, record = 8,
              wholeScreen = 9, history = 10, recent = 11;
// Shown only while two pins or more are up.
constexpr int arrangePins = 12;
// In the whole-screen submenu.
constexpr int wholeScreenRecord = 2;
} // namespace MenuRow

// `row` Down presses, then `then`.
inline QStringList downTo(int row, const QStringList &then)
{
    QStringList keys;
    for (int i = 0; i < row; ++i)
        keys << QStringLiteral("Down");
    return keys + then;
}

// The app's popup menus on screen: the status menu and its submenus. A notice or a pin's bar that
// shows meanwhile is an app window too; menus alone bypass the window manager as plain windows.
inline QStringList appMenus()
{
    QStringList menus;
    for (const QString &w : appWindows())
        if (run("xprop", {"-id", w, "_NET_WM_WINDOW_TYPE"}).trimmed()
                == "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL"
            && run("xwininfo", {"-id", w, "-all"}).contains("Override Redirect State: yes"))
            menus << w;
    return menus;
}

// Clicks the app's tray icon until its menu shows and holds the keyboard, then presses `keys` in
// the menu. The tray may still be settling the icon in, and a menu mapped a moment before it holds
// the keyboard loses the keys typed in between; one that never takes it is closed and opened anew.
inline void openMenuAndPress(const QStringList &keys)
{
    bool ready = false;
    for (int attempt = 0; attempt < 5 && !ready; ++attempt) {
        if (!appMenus().isEmpty()) {
            // A click on the bare backdrop, far from the tray and the tests' windows, closes it.
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            xdotool({"mousemove", QString::number(screen.left() + 2), QString::number(screen.bottom() - 2), "click",
                     "1"});
            if (!QTest::qWaitFor([] { return appMenus().isEmpty(); }, 2000))
                xdotool({"key", "Escape"});
        }
        std::optional<QPoint> icon;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (icon = trayIconCentre()).has_value(); }, 10000))
            << "the app's icon never appeared in the tray";
        xdotool({"mousemove", QString::number(icon->x()), QString::number(icon->y()), "click", "1"});
        ready = QTest::qWaitFor([] { return !appMenus().isEmpty(); }, 2000) && QTest::qWaitFor(keyboardHeld, 3000);
    }
    ASSERT_TRUE(ready) << "no menu popped up and took the keyboard";
    xdotool(QStringList{"key"} + keys);
}

} // namespace TrayDriver
