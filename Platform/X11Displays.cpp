/*
 * Describes each monitor by joining two sources: the X server gives its pixel area, id and refresh
 * rate, and Qt gives its logical frame and scale. list() takes the server's part from a
 * short-lived cache and pairs each monitor with a screen through matchScreen(). Qt's part comes
 * from a table that the GUI thread fills and other threads only copy. captureDisplayID() goes the
 * other way, from a Qt screen to the id of its monitor.
 */
#include "X11Displays.h"

#include "X11Connection.h"

#include "Logging/Logging.h"
#include "X11Reply.h"

#include <cmath>
#include <mutex>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMutex>
#include <QScreen>
#include <QThread>
#include <xcb/randr.h>

namespace X11Displays {

namespace {

// Worker threads must not touch QScreen objects (the GUI thread may delete them). The GUI thread
// copies what they report here at start and whenever Qt reports a screen change (Qt follows the
// server's RandR notifications); workers only read the copy and never wait for the GUI thread.
class ScreenTable : public QObject {
public:
    // Returns null while no application object exists, and a later call tries again. The table is
    // never deleted, so workers may keep the pointer.
    static ScreenTable *instance()
    {
        static ScreenTable *table = nullptr;
        static QMutex creation;
        QMutexLocker lock(&creation);
        QCoreApplication *app = QCoreApplication::instance();
        if (!table && app) {
            table = new ScreenTable;
            // A worker that comes first must not read QScreen objects, so it only moves the table
            // to the application's thread. The table then stays empty until watch() or a
            // GUI-thread call fills it.
            if (QThread::currentThread() == app->thread())
                table->refresh();
            else
                table->moveToThread(app->thread());
            // The application may still be under construction: the signals are joined from its loop.
            QMetaObject::invokeMethod(
                table, [] { instance()->watch(); }, Qt::QueuedConnection);
        }
        return table;
    }

    QList<ScreenEntry> entries()
    {
        // On the GUI thread the answer is read afresh; elsewhere it is the last copy. refresh()
        // takes m_lock itself, so it has to run before the lock below.
        if (QThread::currentThread() == thread())
            refresh();
        QMutexLocker lock(&m_lock);
        if (!m_filled && !m_reportedEmpty) {
            m_reportedEmpty = true;
            qCWarning(lcPlatform) << "Displays read before the GUI thread listed its screens: scale 1 assumed";
        }
        return m_entries;
    }

private:
    void watch()
    {
        // Without a QGuiApplication there are no screens to follow, and a second call would
        // connect every signal twice.
        if (m_watching || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        m_watching = true;
        // A new screen needs its own connections, or later changes of its geometry or scale would
        // go unnoticed.
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *s) {
            watchScreen(s);
            refresh();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { refresh(); });
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { refresh(); });
        for (QScreen *s : QGuiApplication::screens())
            watchScreen(s);
        refresh();
    }

    void watchScreen(QScreen *s)
    {
        // QScreen has no separate signal for devicePixelRatio; its change is announced through
        // physicalDotsPerInchChanged.
        connect(s, &QScreen::geometryChanged, this, [this] { refresh(); });
        connect(s, &QScreen::physicalDotsPerInchChanged, this, [this] { refresh(); });
        connect(s, &QScreen::logicalDotsPerInchChanged, this, [this] { refresh(); });
    }

    // GUI thread only.
    void refresh()
    {
        // Built before the lock is taken, so workers wait only for the assignment and not for the
        // walk over the screens.
        QList<ScreenEntry> list;
        for (QScreen *s : QGuiApplication::screens())
            list.append({s->name(), QRectF(s->geometry()), s->devicePixelRatio()});
        QMutexLocker lock(&m_lock);
        // Stays true once a screen has been seen, so a moment without screens later does not bring
        // up the start-up warning.
        m_filled = m_filled || !list.isEmpty();
        m_entries = list;
    }

    QMutex m_lock;
    QList<ScreenEntry> m_entries;
    bool m_filled = false;
    bool m_reportedEmpty = false;
    bool m_watching = false;
};

// Created with the application, on its thread, so that the table is filled before any worker reads it.
void createScreenTable() { ScreenTable::instance(); }
Q_COREAPP_STARTUP_FUNCTION(createScreenTable)

double refreshRateOf(const xcb_randr_mode_info_t &mode)
{
    // The rate is the pixel clock divided by the pixels of one pass, blanking included. With 148.5
    // MHz, 2200 by 1125 gives 60 Hz. Interlaced modes draw half the lines per pass: 74.25 MHz over
    // 2200 by 562.5 gives 60 fields a second. A mode without usable totals gives 0, meaning
    // unknown.
    double lines = mode.vtotal;
    if (mode.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN)
        lines *= 2;
    if (mode.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE)
        lines /= 2;
    if (mode.htotal == 0 || lines <= 0)
        return 0;
    return double(mode.dot_clock) / (double(mode.htotal) * lines);
}

struct Monitor {
    // The first output's id where there is one, else the atom of the monitor's name, or the root
    // window's id when the whole root stands in for a monitor.
    uint32_t id;
    QString name;
    QRect pixels;
    bool primary;
    // XCB_NONE when the monitor has no output; its refresh rate then stays 0.
    xcb_randr_output_t output;
};

// Never returns an empty list: without RandR 1.5, after a failed request or with no monitors
// reported, the root window becomes the single primary display.
QList<Monitor> monitors(X11Connection &x)
{
    xcb_connection_t *c = x.get();
    QList<Monitor> list;
    if (x.hasRandr15()) {
        X11Error error;
        const X11Reply<xcb_randr_get_monitors_reply_t> r =
            x11Reply(xcb_randr_get_monitors_reply, c, xcb_randr_get_monitors(c, x.root(), 1), &error);
        if (!r)
            qCWarning(lcPlatform) << "RandR did not list the monitors (error" << (error ? error->error_code : 0)
                                  << "): the whole root window is one display";
        if (r) {
            QList<xcb_get_atom_name_cookie_t> names;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t *m = it.data;
                const xcb_randr_output_t *outputs = xcb_randr_monitor_info_outputs(m);
                const xcb_randr_output_t output = m->nOutput > 0 ? outputs[0] : XCB_NONE;
                list.append({output != XCB_NONE ? output : m->name,
                             {},
                             QRect(m->x, m->y, m->width, m->height),
                             m->primary != 0,
                             output});
                // Appended together with the monitor, so names[i] belongs to list[i]. All names
                // are requested before the first is read, which saves a wait per monitor.
                names.append(xcb_get_atom_name(c, m->name));
            }
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (const X11Reply<xcb_get_atom_name_reply_t> n = x11Reply(xcb_get_atom_name_reply, c, names[i]))
                    list[i].name =
                        QString::fromUtf8(xcb_get_atom_name_name(n.get()), xcb_get_atom_name_name_length(n.get()));
                else
                    qCWarning(lcPlatform) << "RandR monitor" << list[i].id << "has no name: matched by its area";
            }
        }
    }
    if (list.isEmpty()) {
        const xcb_screen_t *s = x.screen();
        // The name stays empty, so matchScreen() has to go by area.
        list.append({x.root(), {}, QRect(0, 0, s->width_in_pixels, s->height_in_pixels), true, XCB_NONE});
    }
    return list;
}

// Refresh rates of the monitors' first outputs, in one batch of requests.
QList<double> refreshRates(X11Connection &x, const QList<Monitor> &list)
{
    // Goes from output to CRTC to mode, sending the requests of each stage together, so the number
    // of waits does not grow with the number of monitors. The result has one entry per monitor in
    // the same order, and 0 where any step fails.
    xcb_connection_t *c = x.get();
    QList<double> rates(list.size(), 0.0);
    if (!x.hasRandr15())
        return rates;
    // The "current" request returns what the server already knows, whereas the plain one may probe
    // the hardware and take far longer.
    const X11Reply<xcb_randr_get_screen_resources_current_reply_t> res =
        x11Reply(xcb_randr_get_screen_resources_current_reply, c, xcb_randr_get_screen_resources_current(c, x.root()));
    if (!res) {
        qCWarning(lcPlatform) << "RandR screen resources unreadable: refresh rates unknown";
        return rates;
    }
    QList<xcb_randr_get_output_info_cookie_t> outputCookies;
    // Monitors without an output get a request as well, which keeps cookies and monitors at the
    // same index.
    for (const Monitor &m : list)
        outputCookies.append(xcb_randr_get_output_info(c, m.output, res->config_timestamp));
    QList<xcb_randr_crtc_t> crtcs;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // A monitor without an output has no rate to read; its request fails by design.
        const X11Reply<xcb_randr_get_output_info_reply_t> o =
            x11Reply(xcb_randr_get_output_info_reply, c, outputCookies[i]);
        // An output that is switched off has no CRTC. The next request then fails for it and its
        // rate stays 0.
        crtcs.append(o ? o->crtc : XCB_NONE);
    }
    QList<xcb_randr_get_crtc_info_cookie_t> crtcCookies;
    for (xcb_randr_crtc_t crtc : crtcs)
        crtcCookies.append(xcb_randr_get_crtc_info(c, crtc, res->config_timestamp));
    // Points into res, which must therefore live until the loop below is done.
    const xcb_randr_mode_info_t *modes = xcb_randr_get_screen_resources_current_modes(res.get());
    const int modeCount = xcb_randr_get_screen_resources_current_modes_length(res.get());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const X11Reply<xcb_randr_get_crtc_info_reply_t> crtc =
            x11Reply(xcb_randr_get_crtc_info_reply, c, crtcCookies[i]);
        if (crtc && crtc->mode != XCB_NONE) {
            for (int m = 0; m < modeCount; ++m) {
                if (modes[m].id == crtc->mode)
                    rates[i] = refreshRateOf(modes[m]);
            }
        }
    }
    return rates;
}

} // namespace

QList<ScreenEntry> screens()
{
    ScreenTable *table = ScreenTable::instance();
    return table ? table->entries() : QList<ScreenEntry>();
}

// Tries the name first, then the area, and finally works out a frame from an assumed scale, so the
// caller always gets a usable result. The id, primary flag and refresh rate are left for the
// caller to fill in.
DisplayInfo matchScreen(const QString &name, const QRect &pixels, const QList<ScreenEntry> &screens)
{
    DisplayInfo d;
    d.name = name;
    d.pixels = pixels;
    const ScreenEntry *match = nullptr;
    for (const ScreenEntry &s : screens) {
        // The empty test keeps an unnamed monitor from being paired with an unnamed screen merely
        // because both names are blank.
        if (!name.isEmpty() && s.name == name) {
            match = &s;
            break;
        }
    }
    // Qt places screens either at their native origin (per-screen factors) or scales the whole
    // desktop from the origin (one global factor); a screen matching either way is the one.
    for (qsizetype i = 0; !match && i < screens.size(); ++i) {
        const ScreenEntry &s = screens[i];
        const double r = s.devicePixelRatio;
        const QSize size(qRound(s.geometry.width() * r), qRound(s.geometry.height() * r));
        const QPoint scaledOrigin(qRound(s.geometry.x() * r), qRound(s.geometry.y() * r));
        // Take a screen of 1920 by 1080 at (1920, 0) with ratio 2. Its size becomes 3840 by 2160,
        // and it matches a monitor of that size at (1920, 0), its native origin, or at (3840, 0),
        // its scaled origin.
        if (size == pixels.size()
            && (s.geometry.topLeft().toPoint() == pixels.topLeft() || scaledOrigin == pixels.topLeft()))
            match = &s;
    }
    if (match) {
        d.frame = match->geometry;
        d.scale = match->devicePixelRatio;
    } else {
        // With no match the first screen's ratio is assumed, or 1 when none is known. At ratio 2,
        // a monitor of 3840 by 2160 at (3840, 0) gets a frame of 1920 by 1080 at (1920, 0).
        d.scale = screens.isEmpty() ? 1.0 : screens.first().devicePixelRatio;
        d.frame =
            QRectF(pixels.x() / d.scale, pixels.y() / d.scale, pixels.width() / d.scale, pixels.height() / d.scale);
    }
    return d;
}

// The monitors as last read, while the server reports no change. Not every monitor change is
// announced by an event, so the reading is also renewed once it is a second old.
struct MonitorCache {
    std::mutex lock;
    // Connection serials start at 1, so the initial 0 forces a reading on the first call.
    uint64_t serial = 0;
    uint64_t generation = 0;
    QDeadlineTimer expiry;
    QList<Monitor> monitors;
    QList<double> rates;
};

QList<DisplayInfo> list(X11Connection &x)
{
    static MonitorCache cache;
    QList<Monitor> found;
    QList<double> rates;
    {
        // Held during the requests too, so threads that arrive together share one reading instead
        // of each asking the server.
        std::lock_guard lock(cache.lock);
        // Taken before the monitors are read: a change that arrives during the reading raises the
        // number later, and the next call reads again.
        const uint64_t generation = x.screenGeneration();
        if (cache.serial != x.serial() || cache.generation != generation || cache.expiry.hasExpired()) {
            cache.monitors = monitors(x);
            cache.rates = refreshRates(x, cache.monitors);
            cache.serial = x.serial();
            cache.generation = generation;
            cache.expiry.setRemainingTime(1000);
        }
        // Copied so that matching against Qt's screens runs without the lock.
        found = cache.monitors;
        rates = cache.rates;
    }
    // Fetched on every call and not cached, so a new scale shows at once even while the monitors
    // are unchanged.
    const QList<ScreenEntry> known = screens();
    QList<DisplayInfo> result;
    for (qsizetype i = 0; i < found.size(); ++i) {
        DisplayInfo d = matchScreen(found[i].name, found[i].pixels, known);
        d.id = found[i].id;
        d.primary = found[i].primary;
        d.refreshRate = rates[i];
        result.append(d);
    }
    return result;
}

std::optional<uint32_t> captureDisplayID(const QScreen *screen)
{
    // Reads the QScreen directly, so it belongs on the GUI thread. The result is empty for a null
    // screen, without an X server, or when no display matches.
    auto x = X11Connection::shared();
    if (!screen || !x)
        return std::nullopt;
    const double r = screen->devicePixelRatio();
    const QRectF g = screen->geometry();
    for (const DisplayInfo &d : list(*x)) {
        // The second test serves monitors without a name: matchScreen() copied the frame and scale
        // from the Qt screen, so both agree with the screen's own values.
        if (d.name == screen->name() || (d.frame == g && qFuzzyCompare(d.scale, r)))
            return d.id;
    }
    return std::nullopt;
}

} // namespace X11Displays
