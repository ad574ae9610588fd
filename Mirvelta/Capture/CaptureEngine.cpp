#include "Capture/CaptureEngine.h"

#include "Geometry/ScreenGeometry.h"
#include "ScreenAccess.h"
#include "WindowServer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegion>
#include <QtConcurrent/QtConcurrentMap>
#include <QThread>
#include <QWindow>

namespace CaptureEngine {

namespace {

// Desktop shells, panels and notification daemons (by WM_CLASS class, lower case): their windows
// at or above the dock layer are the desktop's own furniture, never a capture target.
const QSet<QString> &systemChrome()
{
    static const QSet<QString> classes = {
        QStringLiteral("xfce4-panel"), QStringLiteral("xfdesktop"),   QStringLiteral("xfce4-notifyd"),
        QStringLiteral("plank"),       QStringLiteral("polybar"),     QStringLiteral("tint2"),
        QStringLiteral("lxpanel"),     QStringLiteral("lxqt-panel"),  QStringLiteral("mate-panel"),
        QStringLiteral("gnome-shell"), QStringLiteral("plasmashell"), QStringLiteral("budgie-panel"),
        QStringLiteral("cairo-dock"),  QStringLiteral("dunst"),       QStringLiteral("notify-osd"),
        QStringLiteral("stalonetray"), QStringLiteral("trayer"),
    };
    return classes;
}

struct Platform {
    std::shared_ptr<WindowServer> server;
    std::shared_ptr<ScreenAccess> access;
};

std::mutex platformLock;
Platform injected;

Platform platform()
{
    std::lock_guard lock(platformLock);
    return {injected.server ? injected.server : WindowServer::system(),
            injected.access ? injected.access : ScreenAccess::system()};
}

std::mutex &ownWindowsLock()
{
    static std::mutex lock;
    return lock;
}

QSet<uint32_t> &ownWindowsState()
{
    static QSet<uint32_t> windows;
    return windows;
}

// Hiding our windows for one capture and showing them again must not interleave with another.
std::mutex hidingLock;

bool isOwn(const WindowInfo &w) { return w.pid && *w.pid == QCoreApplication::applicationPid(); }

const DisplayInfo *findDisplay(uint32_t id, const QList<DisplayInfo> &displays)
{
    for (const DisplayInfo &d : displays) {
        if (d.id == id)
            return &d;
    }
    return nullptr;
}

const WindowInfo *findWindow(uint32_t id, const QList<WindowInfo> &windows)
{
    for (const WindowInfo &w : windows) {
        if (w.id == id)
            return &w;
    }
    return nullptr;
}

// The display that shows most of an area of root pixels.
const DisplayInfo *displayShowing(const QRect &pixels, const QList<DisplayInfo> &displays)
{
    const DisplayInfo *best = displays.isEmpty() ? nullptr : &displays.first();
    qint64 bestArea = -1;
    for (const DisplayInfo &d : displays) {
        const QRect overlap = d.pixels.intersected(pixels);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = &d;
        }
    }
    return best;
}

QRectF toPoints(const QRect &pixels, const QList<DisplayInfo> &displays)
{
    const DisplayInfo *d = displayShowing(pixels, displays);
    if (!d)
        return QRectF(pixels);
    const double s = d->scale;
    return QRectF(d->frame.x() + (pixels.x() - d->pixels.x()) / s, d->frame.y() + (pixels.y() - d->pixels.y()) / s,
                  pixels.width() / s, pixels.height() / s);
}

double area(const QRectF &r) { return r.width() * r.height(); }

// Something of another application lies over the window, or part of it is off every display:
// the screen does not show it whole.
bool coveredOrOutside(const WindowInfo &window, const QList<WindowInfo> &windows, const QList<DisplayInfo> &displays)
{
    QRegion screen;
    for (const DisplayInfo &d : displays)
        screen += d.pixels;
    if (!QRegion(window.pixels).subtracted(screen).isEmpty())
        return true;
    for (const WindowInfo &w : windows) {
        if (w.id == window.id)
            return false;
        // Our own windows are taken away for the capture.
        if (w.onScreen && !isOwn(w) && w.alpha > 0 && w.pixels.intersects(window.pixels))
            return true;
    }
    return false;
}

bool showsContent(WindowServer &server, const WindowInfo &window)
{
    // An opaque visual cannot draw transparent pixels, and without a compositing manager the
    // screen shows them black; a failed probe counts as content too.
    if (!window.translucent || !server.composited())
        return true;
    const QImage image = server.grabWindow(window);
    if (image.isNull())
        return true;
    const QImage probe =
        image.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < 24; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(probe.constScanLine(y));
        for (int x = 0; x < 24; ++x)
            count += qAlpha(line[x]) >= 25;
    }
    return count * 50 >= 577;
}

QSet<uint32_t> ownWindowsShownFromAnyThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication *>(app))
        return {};
    if (QThread::currentThread() == app->thread())
        return ownWindowsShown();
    QSet<uint32_t> shown;
    QMetaObject::invokeMethod(
        app, [&shown] { shown = ownWindowsShown(); }, Qt::BlockingQueuedConnection);
    return shown;
}

bool sameIn(const QImage &a, const QImage &b, const QRect &r)
{
    const int bytes = r.width() * a.depth() / 8;
    const int offset = r.x() * a.depth() / 8;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        if (std::memcmp(a.constScanLine(y) + offset, b.constScanLine(y) + offset, size_t(bytes)) != 0)
            return false;
    }
    return true;
}

// Our windows on screen, as listed while no capture had any of them hidden: a listing made while
// windows are away would miss them.
struct OwnListing {
    QList<WindowInfo> windows;
    uint64_t generation = 1; // odd: not known to be clean
};

// Odd while a capture has windows of ours hidden; grows with every hide and every restore.
std::atomic<uint64_t> hidingGeneration{0};

OwnListing listOwnWindows(WindowServer &server)
{
    const uint64_t before = hidingGeneration.load();
    OwnListing listing{server.windowsOf(QCoreApplication::applicationPid()), before};
    if (hidingGeneration.load() != before)
        listing.generation = 1;
    return listing;
}

QSet<uint32_t> idsOnScreen(const QList<WindowInfo> &windows)
{
    QSet<uint32_t> ids;
    for (const WindowInfo &w : windows) {
        if (w.onScreen)
            ids.insert(w.id);
    }
    return ids;
}

// Puts the hidden windows back however the capture ends.
struct Restorer {
    WindowServer &server;
    QList<uint32_t> ids;
    ~Restorer()
    {
        server.restore(ids);
        ++hidingGeneration;
    }
};

// Root pixels of `area` without the app's own windows, except `kept`. X11 shows our windows like
// any other, so those over the area are taken off the screen for the capture, and the capture
// waits (boundedly) until the screen shows what lies beneath them.
QImage grabLeavingOut(WindowServer &server, const QRect &area, const QSet<uint32_t> &kept,
                      const OwnListing *listed = nullptr)
{
    std::lock_guard lock(hidingLock);
    const OwnListing own = listed && listed->generation % 2 == 0 && listed->generation == hidingGeneration.load()
                               ? *listed
                               : listOwnWindows(server);
    QList<uint32_t> hidden;
    QList<QRect> spots; // in image coordinates
    for (const WindowInfo &w : own.windows) {
        if (w.onScreen && !kept.contains(w.id) && w.pixels.intersects(area)) {
            hidden.append(w.id);
            spots.append(w.pixels.intersected(area).translated(-area.topLeft()));
        }
    }
    const QImage before = server.grab(area);
    if (hidden.isEmpty() || before.isNull())
        return before;

    ++hidingGeneration;
    server.hide(hidden);
    const Restorer restorer{server, hidden};
    QImage previous, latest;
    for (int i = 0; i < ownWindowWaits; ++i) {
        server.pause(ownWindowWaitStep);
        latest = server.grab(area);
        if (latest.isNull() || latest.size() != before.size() || latest.format() != before.format())
            return latest;
        const bool gone =
            std::all_of(spots.begin(), spots.end(), [&](const QRect &r) { return !sameIn(latest, before, r); });
        const bool settled = !previous.isNull() && std::all_of(spots.begin(), spots.end(), [&](const QRect &r) {
            return sameIn(latest, previous, r);
        });
        if (gone && settled)
            break;
        previous = latest;
    }
    return latest;
}

Setup configure(WindowServer &server, const CaptureTarget &target, bool showsOwnWindows, OwnListing *ownOut = nullptr)
{
    if (const CaptureTarget::Window *t = target.asWindow()) {
        const QList<WindowInfo> windows = server.windows();
        const WindowInfo *w = findWindow(t->windowID, windows);
        if (!w || !w->onScreen)
            throw CaptureFailure(CaptureFailure::windowGone);
        if (w->pixels.isEmpty())
            throw CaptureFailure(CaptureFailure::emptyFrame);
        const DisplayInfo *d = displayShowing(w->pixels, server.displays());
        return {target, w->pixels.size(), std::nullopt, d ? d->scale : 1.0, {}};
    }

    const CaptureTarget::Display *t = target.asDisplay();
    QList<DisplayInfo> displays = server.displays();
    if (!findDisplay(t->displayID, displays))
        throw CaptureFailure(CaptureFailure::displayGone);
    const QSet<uint32_t> capturable = capturableOwnWindows();
    OwnListing own = listOwnWindows(server);
    QSet<uint32_t> listed = idsOnScreen(own.windows);

    // A window the app has just shown may not be mapped yet; wait for it a little.
    QSet<uint32_t> expected;
    if (listed.isEmpty() || (showsOwnWindows && !capturable.isEmpty()))
        expected = ownWindowsShownFromAnyThread();
    QSet<uint32_t> missing = expected - listed;
    for (int waits = 0; !missing.isEmpty() && waits < ownWindowWaits; ++waits) {
        server.pause(ownWindowWaitStep);
        displays = server.displays();
        own = listOwnWindows(server);
        listed = idsOnScreen(own.windows);
        missing = expected - listed;
    }
    const DisplayInfo *d = findDisplay(t->displayID, displays);
    if (!d)
        throw CaptureFailure(CaptureFailure::displayGone);

    Setup setup{target, d->pixels.size(), std::nullopt, d->scale, {}};
    if (showsOwnWindows && missing.isEmpty())
        setup.keptOwnWindows = capturable & listed;
    if (t->rect) {
        setup.crop = ScreenGeometry::toPixels(*t->rect, d->scale, setup.size);
        if (!setup.crop)
            throw CaptureFailure(CaptureFailure::emptyFrame);
    }
    if (setup.size.isEmpty())
        throw CaptureFailure(CaptureFailure::emptyFrame);
    if (ownOut)
        *ownOut = std::move(own);
    return setup;
}

Shot capture(const Platform &p, const Setup &setup, const OwnListing *own = nullptr)
{
    WindowServer &server = *p.server;
    QImage image;
    if (const CaptureTarget::Window *t = setup.target.asWindow()) {
        const QList<WindowInfo> windows = server.windows();
        const WindowInfo *w = findWindow(t->windowID, windows);
        if (!w || !w->onScreen)
            throw CaptureFailure(CaptureFailure::windowGone);
        image = server.grabWindow(*w);
        if (image.isNull()) {
            // Without a compositing manager only the screen holds the window's pixels.
            if (coveredOrOutside(*w, windows, server.displays()))
                throw CaptureFailure(CaptureFailure::windowGone);
            image = grabLeavingOut(server, w->pixels, {w->id});
            if (!image.isNull() && p.access->declines(image))
                throw ScreenCaptureDeclined();
        }
    } else {
        const QList<DisplayInfo> displays = server.displays();
        const DisplayInfo *d = findDisplay(setup.target.asDisplay()->displayID, displays);
        if (!d)
            throw CaptureFailure(CaptureFailure::displayGone);
        QRect area = d->pixels;
        if (setup.crop)
            area = setup.crop->translated(d->pixels.topLeft()).intersected(d->pixels);
        if (area.isEmpty())
            throw CaptureFailure(CaptureFailure::emptyFrame);
        image = grabLeavingOut(server, area, setup.keptOwnWindows, own);
        if (!image.isNull() && p.access->declines(image))
            throw ScreenCaptureDeclined();
    }
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        throw CaptureFailure(CaptureFailure::emptyFrame);
    return {image, setup.scale};
}

} // namespace

// --- windows ---

QList<WindowCandidate> windowCandidates()
{
    const Platform p = platform();
    const QSet<uint32_t> capturable = capturableOwnWindows();
    const QList<DisplayInfo> displays = p.server->displays();
    const QList<WindowInfo> windows = p.server->windows();

    struct Accepted {
        WindowInfo window;
        QRectF bounds;
    };
    QList<Accepted> accepted;
    for (const WindowInfo &w : windows) {
        if (!w.hasOwner())
            continue;
        if (isOwn(w) && !capturable.contains(w.id))
            continue;
        if (!w.onScreen)
            continue;
        const QRectF bounds = toPoints(w.pixels, displays);
        if (bounds.width() < 45 || bounds.height() < 30)
            continue;
        if (w.layer < WindowLayer::normal)
            continue;
        if (w.layer >= WindowLayer::dock) {
            const bool chrome = w.type == WindowInfo::dock || w.type == WindowInfo::desktop
                                || (w.bundleID && systemChrome().contains(w.bundleID->toLower()));
            if (w.layer >= WindowLayer::screenSaver || !w.bundleID || w.bundleID->isEmpty() || chrome
                || bounds.width() < 120 || bounds.height() < 80)
                continue;
            const bool coversDisplay = std::any_of(displays.begin(), displays.end(), [&](const DisplayInfo &d) {
                const QRectF overlap = bounds.intersected(d.frame);
                return !overlap.isEmpty() && area(overlap) > 0.8 * area(d.frame);
            });
            if (coversDisplay)
                continue;
        }
        if (w.alpha <= 0)
            continue;
        accepted.append({w, bounds});
    }

    QList<WindowInfo> probed;
    for (const Accepted &a : accepted) {
        if (a.window.layer > WindowLayer::normal)
            probed.append(a.window);
    }
    const std::shared_ptr<WindowServer> server = p.server;
    const QList<bool> shows = QtConcurrent::blockingMapped<QList<bool>>(
        probed, [server](const WindowInfo &w) { return showsContent(*server, w); });
    QSet<uint32_t> empty;
    for (qsizetype i = 0; i < probed.size(); ++i) {
        if (!shows[i])
            empty.insert(probed[i].id);
    }

    QList<WindowCandidate> candidates;
    for (const Accepted &a : accepted) {
        if (empty.contains(a.window.id))
            continue;
        const QString title = a.window.title.trimmed();
        candidates.append(WindowCandidate(a.window.id, title.isEmpty() ? a.window.app : title, a.bounds, a.window.app,
                                          a.window.bundleID, a.window.alpha));
    }
    return candidates;
}

bool isFullyShown(uint32_t windowID, double listedAlpha)
{
    const Platform p = platform();
    const QList<WindowInfo> windows = p.server->windows();
    const WindowInfo *w = findWindow(windowID, windows);
    if (!w || !w->onScreen)
        return false;
    if (w->alpha < std::min(listedAlpha, 1.0) - 0.01)
        return false;
    return p.server->keepsPixels(*w) || !coveredOrOutside(*w, windows, p.server->displays());
}

QSet<uint32_t> ownWindowsShown()
{
    QSet<uint32_t> ids;
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        if (w->isVisible() && w->opacity() > 0 && w->handle() && !(w->windowStates() & Qt::WindowMinimized)
            && w->winId() > 0)
            ids.insert(uint32_t(w->winId()));
    }
    if (ids.isEmpty())
        return ids;
    return platform().server->shownTopLevels(ids);
}

QSet<uint32_t> capturableOwnWindows()
{
    std::lock_guard lock(ownWindowsLock());
    return ownWindowsState();
}

void setCapturableOwnWindows(const QSet<uint32_t> &windows)
{
    std::lock_guard lock(ownWindowsLock());
    ownWindowsState() = windows;
}

void modifyCapturableOwnWindows(const std::function<void(QSet<uint32_t> &)> &change)
{
    std::lock_guard lock(ownWindowsLock());
    change(ownWindowsState());
}

// --- capture ---

Setup configuration(const CaptureTarget &target, bool showsOwnWindows)
{
    return configure(*platform().server, target, showsOwnWindows);
}

Shot screenshot(const Setup &setup) { return capture(platform(), setup); }

Shot screenshot(const CaptureTarget &target)
{
    const Platform p = platform();
    OwnListing own;
    const Setup setup = configure(*p.server, target, true, &own);
    return capture(p, setup, &own);
}

Shot screenshot(const Setup &setup, const QRectF &selection)
{
    const Platform p = platform();
    const CaptureTarget::Display *t = setup.target.asDisplay();
    if (!t)
        throw CaptureFailure(CaptureFailure::emptyFrame);
    const QList<DisplayInfo> displays = p.server->displays();
    const DisplayInfo *d = findDisplay(t->displayID, displays);
    if (!d)
        throw CaptureFailure(CaptureFailure::displayGone);
    const double s = setup.scale;
    const QSize size(std::max(1L, std::lround(selection.width() * s)),
                     std::max(1L, std::lround(selection.height() * s)));
    const QRect outward(QPoint(int(std::floor(selection.left() * s)), int(std::floor(selection.top() * s))),
                        QPoint(int(std::ceil(selection.right() * s)) - 1, int(std::ceil(selection.bottom() * s)) - 1));
    const QRect inside = outward.intersected(QRect(QPoint(0, 0), d->pixels.size()));
    if (inside.isEmpty())
        throw CaptureFailure(CaptureFailure::emptyFrame);
    QImage image = grabLeavingOut(*p.server, inside.translated(d->pixels.topLeft()), setup.keptOwnWindows);
    if (image.isNull())
        throw CaptureFailure(CaptureFailure::emptyFrame);
    if (p.access->declines(image))
        throw ScreenCaptureDeclined();
    if (inside != outward) {
        // Beyond the display there is nothing to show: black.
        QImage whole(outward.size(), image.format());
        whole.fill(Qt::black);
        const QPoint at = inside.topLeft() - outward.topLeft();
        const int bytesPerPixel = image.depth() / 8;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(whole.scanLine(at.y() + y) + at.x() * bytesPerPixel, image.constScanLine(y),
                        size_t(image.width()) * size_t(bytesPerPixel));
        image = whole;
    }
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {image, s};
}

std::optional<QImage> crop(const QImage &image, const QRectF &rect, double scale)
{
    const std::optional<QRect> pixels = ScreenGeometry::toPixels(rect, scale, image.size());
    if (!pixels)
        return std::nullopt;
    QImage copy = image.copy(*pixels);
    if (copy.isNull())
        return std::nullopt;
    return copy;
}

bool isUserDeclined(const std::exception &error)
{
    return dynamic_cast<const ScreenCaptureDeclined *>(&error) != nullptr;
}

bool isUserDeclined(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return isUserDeclined(e);
    } catch (...) {
        return false;
    }
}

void usePlatform(std::shared_ptr<WindowServer> server, std::shared_ptr<ScreenAccess> access)
{
    std::lock_guard lock(platformLock);
    injected = {std::move(server), std::move(access)};
}

} // namespace CaptureEngine
