/*
 * Takes pictures of a display, a region or a window while keeping the app's own windows out of
 * them. A capture waits for its turn on the GUI thread, then reads the screen on a worker pool. If
 * own windows lie over the area, the GUI thread hides them, the pool reads again until they have
 * gone, and the GUI thread puts them back before the turn passes on. Setups hold measurements
 * only: the display or window is looked up again at each read, and a missing one becomes a
 * failure. The window listing and the blocking screenshots skip the queue.
 */
#include "Capture/CaptureEngine.h"

#include "Common/WorkPools.h"
#include "Geometry/ScreenGeometry.h"
#include "Logging/Logging.h"
#include "ScreenAccess.h"
#include "WindowServer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <QCoreApplication>
#include <QFutureWatcher>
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
    // Entries must be lower case, because windowCandidates lowers a window's class before looking
    // it up here.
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

// The pointers are shared so that a capture under way keeps the server and access it began with,
// even if usePlatform swaps them meanwhile.
struct Platform {
    std::shared_ptr<WindowServer> server;
    std::shared_ptr<ScreenAccess> access;
};

std::mutex platformLock;
Platform injected;

Platform platform()
{
    std::lock_guard lock(platformLock);
    // Each half falls back on its own, so an injected server can work with the system's screen
    // access and the other way round.
    return {injected.server ? injected.server : WindowServer::system(),
            injected.access ? injected.access : ScreenAccess::system()};
}

std::mutex &ownWindowsLock()
{
    static std::mutex lock;
    return lock;
}

// Hands out a bare reference: hold ownWindowsLock for as long as the set is read or changed.
QSet<uint32_t> &ownWindowsState()
{
    static QSet<uint32_t> windows;
    return windows;
}

// A window that reports no process id counts as another application's, so it can cover a target
// and is not hidden.
bool isOwn(const WindowInfo &w) { return w.pid && *w.pid == QCoreApplication::applicationPid(); }

// The result points into the caller's list, which must therefore outlive it and stay unchanged
// while it is used.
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
    // Starting below zero lets the first display win even with no overlap, so an area off every
    // display still gets one. Null comes back only for an empty list, and on a tie the earlier
    // display stays.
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

// Converts with the scale of one display, even for a window that straddles two. With a display at
// pixel x 1920, frame x 960 and scale 2, a window at pixel x 2120 and 800 wide lands at 960 + 200
// / 2 = 1060, 400 wide. Without displays the pixels are taken as points.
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
    // Subtracting the union of all displays lets a window span two adjoining ones and still count
    // as inside.
    if (!QRegion(window.pixels).subtracted(screen).isEmpty())
        return true;
    for (const WindowInfo &w : windows) {
        // The list runs front to back, so whatever follows the window lies beneath it and cannot
        // cover it.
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
    if (image.isNull()) {
        qCDebug(lcCapture) << "Window" << window.id << "could not be probed: counted as showing content";
        return true;
    }
    // Smooth scaling averages the image into 24 × 24 cells, so each cell stands for a patch of the
    // window and stray pixels hardly count. ARGB32 gives one QRgb per cell with its alpha readable
    // directly.
    const QImage probe =
        image.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < 24; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(probe.constScanLine(y));
        for (int x = 0; x < 24; ++x)
            count += qAlpha(line[x]) >= 25;
    }
    // Of 576 cells at least 12 must have alpha 25 or more: 12 × 50 = 600 passes, 11 × 50 = 550
    // does not. That is about two percent of the window.
    return count * 50 >= 577;
}

// Compares raw bytes, so both images must share size and format and `r` must lie inside them;
// readWhenGone checks the first and read clips the spots. At 32 bits a spot at x 10, 20 wide,
// compares 80 bytes from byte 40 of each row.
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

QSet<uint32_t> idsOnScreen(const QList<WindowInfo> &windows)
{
    QSet<uint32_t> ids;
    for (const WindowInfo &w : windows) {
        if (w.onScreen)
            ids.insert(w.id);
    }
    return ids;
}

QList<WindowInfo> ownOf(const QList<WindowInfo> &windows)
{
    QList<WindowInfo> own;
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(own), isOwn);
    return own;
}

// Turns the pixels read into the shot, or throws.
using Finish = std::function<Shot(const QImage &)>;

// Our windows in the way of a read, and what the read shows with them.
struct Hiding {
    QRect area; // root pixels
    QList<uint32_t> ids;
    QList<QRect> spots; // where they are, in area coordinates
    // Taken with our windows still in place; readWhenGone compares later reads with it to see that
    // they have left.
    QImage before;
    // Carried along so that the second read goes through the same checks and scaling as a first
    // one would.
    Finish finish;
};

// The first part of a capture: the shot itself, or the windows to take off the screen first.
struct Prepared {
    // Set when nothing had to be hidden. Otherwise `hiding` is filled in and its `finish` has yet
    // to run.
    std::optional<Shot> shot;
    Hiding hiding;
};

// Reads `area`, unless windows of `own` but `kept` lie over it: then leaves them to be hidden.
Prepared read(WindowServer &server, const QRect &area, const QList<WindowInfo> &own, const QSet<uint32_t> &kept,
              Finish finish)
{
    Prepared prepared;
    Hiding &h = prepared.hiding;
    for (const WindowInfo &w : own) {
        if (w.onScreen && !kept.contains(w.id) && w.pixels.intersects(area)) {
            h.ids.append(w.id);
            // Clips to the area and moves to its origin. For an area at (1920, 0) of 1920 × 1080,
            // a window at (3740, 100) of 200 × 50 gives the spot (1820, 100) of 100 × 50.
            h.spots.append(w.pixels.intersected(area).translated(-area.topLeft()));
        }
    }
    // One read serves both outcomes: it is the picture itself when nothing is in the way, and the
    // `before` image when something is.
    const QImage image = server.grab(area);
    // A failed read goes to `finish` as well, which throws, so no window is hidden for a capture
    // that cannot succeed.
    if (h.ids.isEmpty() || image.isNull()) {
        prepared.shot = finish(image);
        return prepared;
    }
    h.area = area;
    h.before = image;
    h.finish = std::move(finish);
    return prepared;
}

// Reads the area once our windows have left it: the spots they covered differ from before and have
// settled. Waits boundedly; a window that never seems to leave is logged and the last read kept.
QImage readWhenGone(WindowServer &server, const Hiding &h)
{
    QImage previous, latest;
    // Sixteen steps of 25 ms make 400 ms of pauses at most. Settling needs two reads to compare,
    // so the earliest success comes after 50 ms.
    for (int i = 0; i < ownWindowWaits; ++i) {
        server.pause(ownWindowWaitStep);
        latest = server.grab(h.area);
        // A failed read, or one whose size or format has changed, cannot be compared byte for byte
        // with `before`; it is handed back for `finish` to judge.
        if (latest.isNull() || latest.size() != h.before.size() || latest.format() != h.before.format())
            return latest;
        // Every spot must differ somewhere. A spot that looks the same with and without our window
        // never counts as gone, and the loop then runs to its limit.
        const bool gone =
            std::all_of(h.spots.begin(), h.spots.end(), [&](const QRect &r) { return !sameIn(latest, h.before, r); });
        // Differing from `before` is not enough: a window fading out differs at once, yet is still
        // partly visible. Two equal reads in a row show that the change is over.
        const bool settled = !previous.isNull() && std::all_of(h.spots.begin(), h.spots.end(), [&](const QRect &r) {
            return sameIn(latest, previous, r);
        });
        if (gone && settled)
            return latest;
        previous = latest;
    }
    qCWarning(lcCapture) << "Windows" << h.ids << "did not visibly leave" << h.area << "within"
                         << ownWindowWaits * ownWindowWaitStep.count() << "ms; captured as the screen is";
    return latest;
}

Finish checked(const Platform &p, double scale)
{
    // Holds the access object by value, since this may run in a later pool task. Refusal is tested
    // only on an image that exists; a missing or empty one is reported as an empty frame.
    return [access = p.access, scale](const QImage &image) {
        if (!image.isNull() && access->declines(image))
            throw ScreenCaptureDeclined();
        if (image.isNull() || image.width() < 1 || image.height() < 1)
            throw CaptureFailure(CaptureFailure::emptyFrame);
        return Shot{image, scale};
    };
}

struct Configured {
    Setup setup;
    // Lets a capture that configures and reads in one turn use the same listing. It stays empty
    // for a window target, because prepare lists the windows again itself.
    QList<WindowInfo> own; // our windows as listed for it
};

// `shownByApp`: our windows that Qt shows, which the server may not list yet.
Configured configure(WindowServer &server, const CaptureTarget &target, bool showsOwnWindows,
                     const QSet<uint32_t> &shownByApp)
{
    if (const CaptureTarget::Window *t = target.asWindow()) {
        const QList<WindowInfo> windows = server.windows();
        const WindowInfo *w = findWindow(t->windowID, windows);
        if (!w || !w->onScreen)
            throw CaptureFailure(CaptureFailure::windowGone);
        if (w->pixels.isEmpty())
            throw CaptureFailure(CaptureFailure::emptyFrame);
        // The list must outlive the pointer into it.
        const QList<DisplayInfo> displays = server.displays();
        // A window takes the scale of the display showing most of it, or 1 when there are no
        // displays.
        const DisplayInfo *d = displayShowing(w->pixels, displays);
        return {{target, w->pixels.size(), std::nullopt, d ? d->scale : 1.0, {}}, {}};
    }

    const CaptureTarget::Display *t = target.asDisplay();
    QList<DisplayInfo> displays = server.displays();
    // Fails at once for a display that is already gone, before any waiting for windows.
    if (!findDisplay(t->displayID, displays))
        throw CaptureFailure(CaptureFailure::displayGone);
    const QSet<uint32_t> capturable = capturableOwnWindows();
    QList<WindowInfo> own = server.windowsOf(QCoreApplication::applicationPid());
    QSet<uint32_t> listed = idsOnScreen(own);

    // A window the app has just shown may not be mapped yet; wait for it a little.
    QSet<uint32_t> expected;
    // Waiting is worthwhile only if none of our windows is listed yet, or if capturable ones are
    // to be kept. Otherwise nothing is expected and the loop below does not run.
    if (listed.isEmpty() || (showsOwnWindows && !capturable.isEmpty()))
        expected = shownByApp;
    QSet<uint32_t> missing = expected - listed;
    for (int waits = 0; !missing.isEmpty() && waits < ownWindowWaits; ++waits) {
        server.pause(ownWindowWaitStep);
        // Displays and windows are listed again together, so the geometry used below is as recent
        // as the window list.
        displays = server.displays();
        own = server.windowsOf(QCoreApplication::applicationPid());
        listed = idsOnScreen(own);
        missing = expected - listed;
    }
    if (!missing.isEmpty())
        qCInfo(lcCapture) << "Windows" << missing << "were not mapped in time: none of ours is kept";
    // Looked up anew because the loop may have replaced the list, and the display may have gone
    // during the wait.
    const DisplayInfo *d = findDisplay(t->displayID, displays);
    if (!d)
        throw CaptureFailure(CaptureFailure::displayGone);

    Setup setup{target, d->pixels.size(), std::nullopt, d->scale, {}};
    // All or nothing: one expected window still missing means that none is kept. Only ids both
    // capturable and on screen get in.
    if (showsOwnWindows && missing.isEmpty())
        setup.keptOwnWindows = capturable & listed;
    if (t->rect) {
        // The crop is relative to the display's own corner, and `size` stays that of the whole
        // display; prepare adds the display's position.
        setup.crop = ScreenGeometry::toPixels(*t->rect, d->scale, setup.size);
        if (!setup.crop)
            throw CaptureFailure(CaptureFailure::emptyFrame);
    }
    if (setup.size.isEmpty())
        throw CaptureFailure(CaptureFailure::emptyFrame);
    return {setup, own};
}

// `own`: our windows to leave out of the picture, null to read the screen as it is.
Prepared prepare(const Platform &p, const Setup &setup, const QList<WindowInfo> *own)
{
    WindowServer &server = *p.server;
    if (const CaptureTarget::Window *t = setup.target.asWindow()) {
        const QList<WindowInfo> windows = server.windows();
        const WindowInfo *w = findWindow(t->windowID, windows);
        if (!w || !w->onScreen)
            throw CaptureFailure(CaptureFailure::windowGone);
        // The window's own pixels are tried first: when the server can deliver them, it does not
        // matter what lies over the window and nothing has to be hidden.
        const QImage image = server.grabWindow(*w);
        if (!image.isNull())
            return {Shot{image, setup.scale}, {}};
        // Without a compositing manager only the screen holds the window's pixels.
        if (coveredOrOutside(*w, windows, server.displays()))
            throw CaptureFailure(CaptureFailure::windowGone);
        // Here `own` only says whether to leave our windows out; which they are comes from the
        // fresh list. The target is kept by id, since it may be one of ours and must not be
        // hidden.
        return read(server, w->pixels, own ? ownOf(windows) : QList<WindowInfo>(), {w->id}, checked(p, setup.scale));
    }
    const QList<DisplayInfo> displays = server.displays();
    const DisplayInfo *d = findDisplay(setup.target.asDisplay()->displayID, displays);
    if (!d)
        throw CaptureFailure(CaptureFailure::displayGone);
    QRect area = d->pixels;
    // On a display at (1920, 0), a crop at (100, 50) reads from root pixel (2020, 50). Clipping to
    // the display as it is now covers one that has shrunk since the setup was made.
    if (setup.crop)
        area = setup.crop->translated(d->pixels.topLeft()).intersected(d->pixels);
    if (area.isEmpty())
        throw CaptureFailure(CaptureFailure::emptyFrame);
    return read(server, area, own ? *own : QList<WindowInfo>(), setup.keptOwnWindows, checked(p, setup.scale));
}

// The selection counts from the display's corner and the setup's crop plays no part. Setups of a
// window are refused as an empty frame.
Prepared prepareSelection(const Platform &p, const Setup &setup, const QRectF &selection, const QList<WindowInfo> *own)
{
    const CaptureTarget::Display *t = setup.target.asDisplay();
    if (!t)
        throw CaptureFailure(CaptureFailure::emptyFrame);
    const QList<DisplayInfo> displays = p.server->displays();
    const DisplayInfo *d = findDisplay(t->displayID, displays);
    if (!d)
        throw CaptureFailure(CaptureFailure::displayGone);
    const double s = setup.scale;
    // The promised size of the result, at least one pixel each way; the area actually read may be
    // slightly larger.
    const QSize size(std::max(1L, std::lround(selection.width() * s)),
                     std::max(1L, std::lround(selection.height() * s)));
    // Rounds outward so that partly covered pixels are read too; the -1 is there because QRect's
    // corner is inclusive. At scale 1.5, points 10.5 to 30.7 become 15.75 to 46.05, so pixels 15
    // to 46 are read: 32 wide, against a promised round(30.3) = 30.
    const QRect outward(QPoint(int(std::floor(selection.left() * s)), int(std::floor(selection.top() * s))),
                        QPoint(int(std::ceil(selection.right() * s)) - 1, int(std::ceil(selection.bottom() * s)) - 1));
    const QRect inside = outward.intersected(QRect(QPoint(0, 0), d->pixels.size()));
    if (inside.isEmpty())
        throw CaptureFailure(CaptureFailure::emptyFrame);
    // Everything is captured by value, because with windows to hide this runs only after
    // prepareSelection has returned.
    const Finish finish = [access = p.access, inside, outward, size, s](const QImage &read) {
        if (read.isNull())
            throw CaptureFailure(CaptureFailure::emptyFrame);
        if (access->declines(read))
            throw ScreenCaptureDeclined();
        QImage image = read;
        if (inside != outward) {
            // Beyond the display there is nothing to show: black.
            QImage whole(outward.size(), image.format());
            whole.fill(Qt::black);
            // Where the read part belongs in the full selection: one that starts 10 pixels left of
            // the display puts it at x 10.
            const QPoint at = inside.topLeft() - outward.topLeft();
            const int bytesPerPixel = image.depth() / 8;
            // Copied row by row, since the two images differ in width and so in bytes per line.
            // The bytes fit because `whole` was given the same format.
            for (int y = 0; y < image.height(); ++y)
                std::memcpy(whole.scanLine(at.y() + y) + at.x() * bytesPerPixel, image.constScanLine(y),
                            size_t(image.width()) * size_t(bytesPerPixel));
            image = whole;
        }
        // Brings the outward-rounded read to the promised size, in the example above from 32 to 30
        // pixels wide.
        if (image.size() != size)
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return Shot{image, s};
    };
    return read(*p.server, inside.translated(d->pixels.topLeft()), own ? *own : QList<WindowInfo>(),
                setup.keptOwnWindows, finish);
}

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Captures on the GUI thread, one at a time: a capture's listing of our windows, their hiding and
// their restoring never interleave with another's.
class Turns : public QObject {
public:
    // `start` runs on the GUI thread when the turn comes; the turn passes on when its future ends.
    // GUI thread state only: m_waiting and m_busy.
    template <typename T> QFuture<T> add(std::function<QFuture<T>()> start)
    {
        // Shared because the job is stored in a std::function, which needs copyable contents, and
        // a QPromise can only be moved.
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        QFuture<T> future = promise->future();
        auto job = [this, promise, start = std::move(start)] {
            QFuture<T> running;
            try {
                running = start();
            } catch (...) {
                // An exception from `start` becomes a failed future, so the turn ends the usual
                // way; otherwise m_busy would stay set and no later capture would run.
                running = failedTask<T>(std::current_exception());
            }
            auto *watcher = new QFutureWatcher<T>(this);
            // The outcome is handed over first and only then does the next turn begin. The watcher
            // is still emitting its signal here, hence deleteLater.
            connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, promise] {
                watcher->deleteLater();
                settle(watcher->future(), *promise);
                m_busy = false;
                next();
            });
            // Set after the connection is made, so that even a future already finished is noticed.
            watcher->setFuture(running);
        };
        // Asked from another thread, the turn is taken on the GUI thread all the same.
        QMetaObject::invokeMethod(
            this,
            [this, job = std::move(job)]() mutable {
                // The queue needs no lock because it is touched only on the GUI thread. When
                // called from there, this runs before `add` returns, and an idle queue starts the
                // job at once.
                m_waiting.push_back(std::move(job));
                next();
            },
            onGuiThread() ? Qt::DirectConnection : Qt::QueuedConnection);
        return future;
    }

    static Turns &instance()
    {
        // Never deleted: a capture may still be under way when the application object goes.
        static Turns *turns = [] {
            auto *t = new Turns;
            // The first caller may be on a worker thread, while the queue's callbacks must run on
            // the GUI thread. The application object has to exist by then.
            t->moveToThread(QCoreApplication::instance()->thread());
            return t;
        }();
        return *turns;
    }

private:
    void next()
    {
        if (m_busy || m_waiting.empty())
            return;
        // Set before the job runs, so that a capture added from within it is only queued.
        m_busy = true;
        const std::function<void()> job = std::move(m_waiting.front());
        m_waiting.pop_front();
        job();
    }

    template <typename T> static void settle(QFuture<T> done, QPromise<T> &promise)
    {
        try {
            done.waitForFinished(); // rethrows what the capture threw
            if (done.resultCount() > 0)
                promise.addResult(done.result());
            else
                promise.future().cancel();
        } catch (...) {
            promise.setException(std::current_exception());
        }
        // Reached on every path, so whoever waits on the future learns that it has ended.
        promise.finish();
    }

    std::deque<std::function<void()>> m_waiting;
    // Stays true until the running capture's future has ended, not just while its start function
    // runs.
    bool m_busy = false;
};

// Runs on the GUI thread, in the capture's turn: `prepare` on the capture pool, then, when our
// windows are in the way, their hiding here, the read there once they are gone, and their restoring
// here again, whatever became of the read.
QFuture<Shot> captureInTurn(const std::function<Prepared(const Platform &, const QSet<uint32_t> &)> &prepare,
                            bool asksForShownWindows)
{
    return Turns::instance().add<Shot>([prepare, asksForShownWindows] {
        // Fetched once per turn, so windows are restored by the same server that hid them.
        const Platform p = platform();
        // Has to be asked here, before the work moves to the pool, because Qt's windows may be
        // queried on the GUI thread only.
        const QSet<uint32_t> shown = asksForShownWindows ? ownWindowsShown() : QSet<uint32_t>();
        // The inner futures are unwrapped at the end, so the turn lasts until the windows are back
        // and the next capture lists them in place.
        return runTask(WorkPools::capture(), [p, prepare, shown] { return prepare(p, shown); })
            .then(qApp,
                  [p](const Prepared &prepared) {
                      if (prepared.shot)
                          return QtFuture::makeReadyFuture(*prepared.shot);
                      const Hiding h = prepared.hiding;
                      p.server->hide(h.ids);
                      return runTask(WorkPools::capture(), [p, h] { return h.finish(readWhenGone(*p.server, h)); })
                          .then(qApp, [p, ids = h.ids](QFuture<Shot> read) {
                              // This step receives the future rather than its value, so it runs
                              // even if the read threw. A failed restore is logged and does not
                              // cost the caller the picture.
                              try {
                                  p.server->restore(ids);
                              } catch (const std::exception &e) {
                                  qCWarning(lcCapture) << "Windows" << ids << "not put back:" << e.what();
                              }
                              // Rethrows here, after the restoring, whatever the read threw.
                              return read.result();
                          });
                  })
            .unwrap();
    });
}

} // namespace

// --- windows ---

QList<WindowCandidate> windowCandidates()
{
    const Platform p = platform();
    const QSet<uint32_t> capturable = capturableOwnWindows();
    const QList<DisplayInfo> displays = p.server->displays();
    const QList<WindowInfo> windows = p.server->windows();

    // Keeps the listed window, needed for the probe, beside its bounds in points, which go to the
    // candidate.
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
        // The limits are in points, so they mean the same on scaled displays: 80 pixels at scale 2
        // are 40 points, too narrow.
        if (bounds.width() < 45 || bounds.height() < 30)
            continue;
        if (w.layer < WindowLayer::normal)
            continue;
        if (w.layer >= WindowLayer::dock) {
            const bool chrome = w.type == WindowInfo::dock || w.type == WindowInfo::desktop
                                || (w.windowClass && systemChrome().contains(w.windowClass->toLower()));
            // From the dock layer up the rules are stricter: the window must name its class, lie
            // below the screen saver layer, not be desktop furniture and measure at least 120 × 80
            // points.
            if (w.layer >= WindowLayer::screenSaver || !w.windowClass || w.windowClass->isEmpty() || chrome
                || bounds.width() < 120 || bounds.height() < 80)
                continue;
            const bool coversDisplay = std::any_of(displays.begin(), displays.end(), [&](const DisplayInfo &d) {
                const QRectF overlap = bounds.intersected(d.frame);
                // On a 1920 × 1080 display the limit is 1,658,880 square points: a raised window
                // of 1920 × 900 is dropped as a full-screen overlay, one of 1600 × 900 stays.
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
        // Only windows above the normal layer are probed for visible content; the others are
        // accepted without the cost of a grab.
        if (a.window.layer > WindowLayer::normal)
            probed.append(a.window);
    }
    const std::shared_ptr<WindowServer> server = p.server;
    // Blocks the caller until all probes are done. Results come in the order of the input, so
    // shows[i] belongs to probed[i].
    const QList<bool> shows = QtConcurrent::blockingMapped<QList<bool>>(
        &WorkPools::capture(), probed, [server](const WindowInfo &w) { return showsContent(*server, w); });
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
                                          a.window.windowClass, a.window.alpha));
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
    // Allows 0.01 for rounding: a window listed at 0.8 passes at 0.795 and fails at 0.78. Listed
    // values above 1 count as 1.
    if (w->alpha < std::min(listedAlpha, 1.0) - 0.01)
        return false;
    // A window whose pixels the server keeps may be covered; the check against other windows and
    // displays is made only for the rest.
    return p.server->keepsPixels(*w) || !coveredOrOutside(*w, windows, p.server->displays());
}

QSet<uint32_t> ownWindowsShown()
{
    QSet<uint32_t> ids;
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        // The handle is tested before winId, which would otherwise create a native window for one
        // that has none yet.
        if (w->isVisible() && w->opacity() > 0 && w->handle() && !(w->windowStates() & Qt::WindowMinimized)
            && w->winId() > 0)
            ids.insert(uint32_t(w->winId()));
    }
    if (ids.isEmpty())
        return ids;
    // Qt's own state is only a first sieve; the server's answer for these ids is what counts.
    return platform().server->shownTopLevels(ids);
}

QSet<uint32_t> capturableOwnWindows()
{
    std::lock_guard lock(ownWindowsLock());
    // Returns a copy made under the lock, so later changes do not reach the caller.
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
    // Runs with the lock held, and the mutex is not recursive: `change` must not call the other
    // functions for capturable windows, or it would deadlock.
    change(ownWindowsState());
}

// --- capture ---

QFuture<Setup> configuration(const CaptureTarget &target, bool showsOwnWindows)
{
    // Measuring takes a turn too, so it never sees our windows while a capture has them hidden.
    return Turns::instance().add<Setup>([target, showsOwnWindows] {
        const Platform p = platform();
        const QSet<uint32_t> shown = target.isDisplay() ? ownWindowsShown() : QSet<uint32_t>();
        return runTask(WorkPools::capture(), [p, target, showsOwnWindows, shown] {
            return configure(*p.server, target, showsOwnWindows, shown).setup;
        });
    });
}

QFuture<Shot> capture(const Setup &setup)
{
    return captureInTurn(
        [setup](const Platform &p, const QSet<uint32_t> &) {
            // Listed now and not when the setup was made, since our windows may have moved or
            // opened since. For a window target the empty list still tells prepare to leave ours
            // out.
            const QList<WindowInfo> own = setup.target.isDisplay()
                                              ? p.server->windowsOf(QCoreApplication::applicationPid())
                                              : QList<WindowInfo>();
            return prepare(p, setup, &own);
        },
        false);
}

QFuture<Shot> capture(const CaptureTarget &target)
{
    return captureInTurn(
        [target](const Platform &p, const QSet<uint32_t> &shown) {
            // Configures and reads within one turn, so the windows waited for and listed here are
            // the ones the read goes by.
            const Configured c = configure(*p.server, target, true, shown);
            return prepare(p, c.setup, &c.own);
        },
        target.isDisplay());
}

QFuture<Shot> capture(const Setup &setup, const QRectF &selection)
{
    return captureInTurn(
        [setup, selection](const Platform &p, const QSet<uint32_t> &) {
            const QList<WindowInfo> own = p.server->windowsOf(QCoreApplication::applicationPid());
            return prepareSelection(p, setup, selection, &own);
        },
        false);
}

// With null for `own` nothing is ever to be hidden, so prepare either throws or sets the shot, and
// the dereference holds.
Shot screenshot(const Setup &setup) { return *prepare(platform(), setup, nullptr).shot; }

Shot screenshot(const Setup &setup, const QRectF &selection)
{
    return *prepareSelection(platform(), setup, selection, nullptr).shot;
}

std::optional<QImage> crop(const QImage &image, const QRectF &rect, double scale)
{
    const std::optional<QRect> pixels = ScreenGeometry::toPixels(rect, scale, image.size());
    if (!pixels)
        return std::nullopt;
    // A deep copy, so the result does not keep the larger image's memory alive.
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
    // An exception_ptr can be examined only by rethrowing it; anything not derived from
    // std::exception is not a refusal.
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
    // Both halves are replaced together, so passing null for one drops an earlier injection of it.
    injected = {std::move(server), std::move(access)};
}

} // namespace CaptureEngine
