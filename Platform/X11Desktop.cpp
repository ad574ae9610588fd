/*
 * Connects the Desktop interface to the X11 classes that do the work. Hot keys, watchers, live
 * patches and recorders are made new on each call, while one window server is shared. The calls
 * that set window hints or take the keyboard report success when Qt does not run on X, since there
 * is nothing to do.
 */
#include "X11Desktop.h"

#include "X11ButtonGrab.h"
#include "X11ClientListWatcher.h"
#include "X11Focus.h"
#include "X11HotKeys.h"
#include "X11Keyboard.h"
#include "X11LivePatch.h"
#include "X11ScreenRecorder.h"
#include "X11WindowHints.h"
#include "X11WindowPlace.h"
#include "X11WindowServer.h"
#include "X11WindowShape.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

// Qt's window on the X server, when Qt runs on X and the window has a native one; else 0, and there
// is nothing to ask of the window manager.
uint32_t onServer(const QWindow *window)
{
    // winId() would create a native window where none exists, so the handle is tested first.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window || !window->handle())
        return 0;
    return uint32_t(window->winId());
}

// The keyboard's modifier map and layout come and go with the hot keys that need them.
struct KeyboardOwner {
    X11Keyboard keyboard;
};

// Base classes are built in the order listed, so the keyboard exists before X11HotKeys is given it
// and is destroyed after it. As a member of this class it would be built too late.
class KeyboardHotKeys : private KeyboardOwner, public X11HotKeys {
public:
    KeyboardHotKeys() : X11HotKeys(keyboard) {}
};

} // namespace

std::shared_ptr<WindowServer> X11Desktop::windowServer()
{
    // Built on the first call and shared by every X11Desktop until the program ends.
    static const std::shared_ptr<WindowServer> server = makeX11WindowServer();
    return server;
}

std::unique_ptr<GlobalHotKeys> X11Desktop::makeHotKeys() { return std::make_unique<KeyboardHotKeys>(); }

std::unique_ptr<ButtonGrab> X11Desktop::grabButtons(ButtonGrab::Decide decide, ButtonGrab::Lost lost, QString *error)
{
    return X11ButtonGrab::install(std::move(decide), std::move(lost), error);
}

std::unique_ptr<WindowListWatcher> X11Desktop::makeWindowListWatcher()
{
    return std::make_unique<X11ClientListWatcher>();
}

std::shared_ptr<LivePatch> X11Desktop::makeLivePatch() { return std::make_shared<X11LivePatch>(); }

std::unique_ptr<ScreenRecorder> X11Desktop::makeScreenRecorder(ScreenRecorder::ErrorHandler onError)
{
    return std::make_unique<X11ScreenRecorder>(std::move(onError));
}

std::optional<RunningApplication> X11Desktop::frontmost() { return X11Focus::frontmost(); }

std::optional<RunningApplication> X11Desktop::activeApplication() { return X11Focus::activeApplication(); }

bool X11Desktop::activate(const RunningApplication &app) { return X11Focus::activate(app.window); }

bool X11Desktop::canBeTranslucent()
{
    // Without a compositor nothing blends a window's alpha with what lies beneath. The platform
    // test comes first, so the compositor question is skipped when Qt runs elsewhere.
    return QGuiApplication::platformName() == QLatin1String("xcb") && X11Focus::compositorRunning();
}

bool X11Desktop::makeSticky(QWindow *window)
{
    const uint32_t id = onServer(window);
    return !id || X11WindowHints::makeSticky(id);
}

bool X11Desktop::setListedInTaskbar(QWindow *window, bool listed)
{
    const uint32_t id = onServer(window);
    return !id || X11WindowHints::setListedInTaskbar(id, listed);
}

std::optional<QPoint> X11Desktop::origin(const QWindow *window)
{
    const uint32_t id = onServer(window);
    // Unlike the hints, a position has no harmless default, so an id of 0 gives an empty result.
    return id ? X11WindowPlace::rootOrigin(id) : std::nullopt;
}

bool X11Desktop::cutHole(QWindow *window, QRect hole, QString *why)
{
    return X11WindowShape::cutHole(window, hole, why);
}

bool X11Desktop::takeKeyboard(QWindow *window)
{
    // A window that has no native one yet is not excused here: the result of the grab decides.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window)
        return true;
    return window->setKeyboardGrabEnabled(true);
}
