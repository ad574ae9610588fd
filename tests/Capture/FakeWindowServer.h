#pragma once

#include "ScreenAccess.h"
#include "WindowServer.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <QCoreApplication>
#include <QHash>
#include <QScreen>
#include <QStringList>
#include <QThread>

// A window server whose displays, windows and pixels the test sets. The screen image is one
// QImage of the root; hidden windows disappear from it as soon as `pause` is called as often as
// `repaintAfter` says. It counts breaches of the thread rule: windows hidden or restored off the
// GUI thread, waits on it.
class FakeWindowServer : public WindowServer {
public:
    QList<DisplayInfo> displayList;
    QList<WindowInfo> windowList;
    QImage root; // what the screen shows, our windows included
    QImage beneath; // what it shows once our windows are hidden
    QHash<uint32_t, QImage> ownPixels; // what a compositor keeps per window
    int repaintAfter = 1; // pauses until hidden windows leave the screen
    bool compositor = true;
    std::function<void(FakeWindowServer &)> onPause; // lets a test change things while waiting
    std::function<void()> onGrab; // lets a test make reading slow

    int pauses = 0;
    QList<QList<uint32_t>> hidden, restored;
    QList<QRect> grabs;
    QStringList calls; // "list", "hide" and "restore", in order
    std::atomic<int> offGuiChanges{0}, guiWaits{0};

    QList<DisplayInfo> displays() override { return displayList; }
    std::optional<uint32_t> displayID(const QScreen *screen) override
    {
        for (const DisplayInfo &d : displayList)
            if (screen && d.name == screen->name())
                return d.id;
        return std::nullopt;
    }
    QList<WindowInfo> windows() override { return windowList; }
    QList<WindowInfo> windowsOf(qint64 pid) override
    {
        note(QStringLiteral("list"));
        QList<WindowInfo> own;
        for (const WindowInfo &w : windowList) {
            if (w.pid == pid)
                own.append(w);
        }
        return own;
    }
    QSet<uint32_t> shownTopLevels(const QSet<uint32_t> &ids) override { return ids; }

    QImage grab(const QRect &pixels) override
    {
        if (onGrab)
            onGrab();
        grabs.append(pixels);
        const bool gone = !hidden.isEmpty() && hidden.size() > restored.size() && pausesSinceHide >= repaintAfter;
        return (gone ? beneath : root).copy(pixels);
    }
    QImage grabWindow(const WindowInfo &window) override { return ownPixels.value(window.id); }
    bool keepsPixels(const WindowInfo &window) override { return ownPixels.contains(window.id); }
    bool composited() override { return compositor; }

    void hide(const QList<uint32_t> &ids) override
    {
        offGuiChanges += !onGuiThread();
        note(QStringLiteral("hide"));
        hidden.append(ids);
        pausesSinceHide = 0;
    }
    void restore(const QList<uint32_t> &ids) override
    {
        offGuiChanges += !onGuiThread();
        note(QStringLiteral("restore"));
        restored.append(ids);
    }
    void pause(std::chrono::milliseconds) override
    {
        guiWaits += onGuiThread();
        ++pauses;
        ++pausesSinceHide;
        if (onPause)
            onPause(*this);
    }

private:
    static bool onGuiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
    void note(const QString &call)
    {
        std::lock_guard lock(callsLock);
        calls.append(call);
    }

    std::mutex callsLock;
    int pausesSinceHide = 0;
};

class FakeScreenAccess : public ScreenAccess {
public:
    bool refuses = false; // every capture comes back refused
    bool preflight() override { return !refuses; }
    bool declines(const QImage &) override { return refuses; }
};

inline DisplayInfo fakeDisplay(uint32_t id, QRect pixels, double scale)
{
    DisplayInfo d;
    d.id = id;
    d.pixels = pixels;
    d.scale = scale;
    d.frame = QRectF(pixels.x() / scale, pixels.y() / scale, pixels.width() / scale, pixels.height() / scale);
    return d;
}

inline WindowInfo fakeWindow(uint32_t id, QRect pixels, int layer = WindowLayer::normal)
{
    WindowInfo w;
    w.id = id;
    w.topLevel = id;
    w.pixels = pixels;
    w.layer = layer;
    w.onScreen = true;
    w.pid = 4242;
    w.app = QStringLiteral("Other");
    w.windowClass = QStringLiteral("Other");
    w.title = QStringLiteral("Window %1").arg(id);
    return w;
}

inline WindowInfo ownWindow(uint32_t id, QRect pixels)
{
    WindowInfo w = fakeWindow(id, pixels);
    w.pid = QCoreApplication::applicationPid();
    return w;
}
