/*
 * Samples the pointer, buttons, keyboard and cursor picture in a loop on a thread of its own and
 * feeds them to a pointer track and a cursor recorder. start asks the server what it supports and
 * maps the navigation keys, then launches the loop; stop ends and joins it, after which the
 * results can be read. Each round takes the button edges, reads the pointer, sorts out presses on
 * the process's own windows, records movement, and polls the keys before the cursor's look is
 * sampled. The poll state belongs to the thread and has no lock.
 */
#include "X11PointerWatcher.h"

#include "Effects/ImageFx.h"
#include "Logging/Logging.h"
#include "MonotonicClock.h"
#include "X11Connection.h"
#include "X11RawButtons.h"
#include "X11Reply.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ctime>
#include <QHash>
#include <QPainter>
#include <xcb/xfixes.h>

namespace {

constexpr double pollInterval = 1.0 / 250;
constexpr uint16_t leftButton = XCB_BUTTON_MASK_1;
constexpr uint16_t rightButton = XCB_BUTTON_MASK_3;
// Button numbers identify the edges, while the masks above are bits of QueryPointer's state.
constexpr uint32_t leftButtonNumber = 1;
constexpr uint32_t rightButtonNumber = 3;
// Ctrl, Alt (Mod1) and Super (Mod4): held, they make key presses shortcuts, not typing.
constexpr uint16_t shortcutModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// Keys whose being held means the user is not typing text: arrows, space, return, keypad enter,
// escape, tab, page up and down, home, end and F1–F20.
bool isNavigationKeysym(xcb_keysym_t k)
{
    return (k >= 0xff50 && k <= 0xff57) || k == 0x20 || k == 0xff0d || k == 0xff8d || k == 0xff1b || k == 0xff09
           || (k >= 0xffbe && k <= 0xffd1);
}

// Waits for the deadline, then moves it on by one step, so that the work done between calls does
// not lengthen the period. With a 4 ms step, a deadline of 100 ms becomes 104 ms even if the wake
// came at 101 ms.
void sleepUntil(timespec &deadline, double step)
{
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    const long ns = long(step * 1e9);
    deadline.tv_nsec += ns;
    while (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Fallen behind (a stalled server): go on from now instead of catching up in a burst.
    if (now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec > deadline.tv_nsec))
        deadline = now;
}

} // namespace

// The range of own window ids is read once here. Ids hold for the whole server, so windows
// reported on another connection to it can be tested against the range.
X11PointerWatcher::X11PointerWatcher(std::shared_ptr<X11Connection> x, QRect area, double pixelsPerPoint)
    : m_x(std::move(x)), m_own(X11OwnWindows::ofThisProcess()), m_pixelsPerPoint(pixelsPerPoint)
{
    m_track.setArea(QRectF(area));
}

X11PointerWatcher::~X11PointerWatcher() { stop(); }

void X11PointerWatcher::start()
{
    if (m_thread.joinable() || !m_x)
        return;
    xcb_connection_t *c = m_x->get();
    // XFIXES wants the version agreed on before its other requests; no reply leaves m_hasCursor
    // false, and appearance then gives nothing.
    const X11Reply<xcb_xfixes_query_version_reply_t> version =
        x11Reply(xcb_xfixes_query_version_reply, c, xcb_xfixes_query_version(c, 4, 0));
    m_hasCursor = version != nullptr;
    if (!m_hasCursor)
        qCWarning(lcRecording) << "no XFIXES: the cursor's looks are not recorded";

    const xcb_setup_t *setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const X11Reply<xcb_get_keyboard_mapping_reply_t> mapping =
        x11Reply(xcb_get_keyboard_mapping_reply, c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)));
    if (mapping) {
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        const int per = mapping->keysyms_per_keycode;
        for (int i = 0; i < count && per > 0; ++i) {
            const int code = setup->min_keycode + i;
            // Same layout as the QueryKeymap reply: keycode 65 is bit 1 of byte 8. Only the first
            // keysym of each key, the one without modifiers, is looked at.
            if (isNavigationKeysym(syms[ptrdiff_t(i) * per]))
                m_navigationKeys[code / 8] |= uint8_t(1u << (code % 8));
        }
    }
    // Started last, because the thread reads the fields set above without a lock.
    m_thread = std::thread([this] { run(); });
}

void X11PointerWatcher::stop()
{
    // The loop tests this once per round, so the join waits for the current round and its sleep to
    // finish.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void X11PointerWatcher::run()
{
    xcb_connection_t *c = m_x->get();
    X11RawButtons raw;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    bool reported = false;
    while (!m_stop.load(std::memory_order_relaxed)) {
        // Taken before the pointer is read, so that its position is not older than the presses.
        const std::vector<X11RawButtons::Edge> edges = raw.take();
        const X11Reply<xcb_query_pointer_reply_t> p =
            x11Reply(xcb_query_pointer_reply, c, xcb_query_pointer(c, m_x->root()));
        const double now = MonotonicClock::seconds();
        if (!p) {
            if (!reported)
                qCWarning(lcRecording) << "the pointer cannot be read: clicks are not recorded";
            reported = true;
            sleepUntil(deadline, pollInterval);
            continue;
        }
        const QPoint at(p->root_x, p->root_y);
        std::vector<X11RawButtons::Edge> buttons;
        if (raw.isValid()) {
            std::copy_if(edges.begin(), edges.end(), std::back_inserter(buttons), [](const X11RawButtons::Edge &e) {
                return e.button == leftButtonNumber || e.button == rightButtonNumber;
            });
        } else {
            // Without raw events, edges come from comparing the state with the last round's: bits
            // 0 then 0x100 make a press of button 1. A press and release that both fall between
            // two polls go unseen.
            const std::pair<uint16_t, uint32_t> watched[] = {{leftButton, leftButtonNumber}, {rightButton, rightButtonNumber}};
            for (const auto &[bit, number] : watched) {
                if ((p->mask ^ m_buttons) & bit)
                    buttons.push_back({number, (p->mask & bit) != 0});
            }
        }
        m_buttons = p->mask & (leftButton | rightButton);
        // Read once for all presses of this round, right after them.
        std::optional<bool> onOurs;
        for (const X11RawButtons::Edge &edge : buttons) {
            // Bits by button number, 2 for the left and 8 for the right; these are not the bits of
            // the X state mask.
            const uint32_t bit = 1u << edge.button;
            if (edge.pressed) {
                // Asked only when there is a press, so rounds without one cost no extra queries.
                if (!onOurs)
                    onOurs = m_own.underPointer(c, p->child);
                // A press on our own windows (the recording bar's stop, say) is the user working
                // the app, not a click in what is recorded; nor is its release.
                m_ownPresses = *onOurs ? m_ownPresses | bit : m_ownPresses & ~bit;
                if (*onOurs)
                    continue;
                m_track.click(now, at);
                m_lastPointer = now;
            } else if (m_ownPresses & bit) {
                // The release follows its press, even if the pointer has left our window since.
                m_ownPresses &= ~bit;
            } else {
                m_looks.release(now);
            }
        }
        if (at != m_position) {
            m_position = at;
            m_lastPointer = now;
            m_track.move(now, at);
        } else if (m_track.sinceLastSample(now) >= PointerTrack::restInterval) {
            // A resting pointer still gets a sample each time restInterval has passed.
            m_track.sample(now, at);
        }
        // Before the look is sampled, so that a key pressed in this round already counts.
        pollKeys(now);
        if (now - m_lookTime >= CursorRecorder::interval) {
            m_lookTime = now;
            const TypingState typing{now - m_lastKey, now - m_lastPointer, (p->mask & shortcutModifiers) != 0,
                                     m_navigationDown};
            m_looks.sample(now, m_pixelsPerPoint, typing, appearance());
        }
        sleepUntil(deadline, pollInterval);
    }
}

void X11PointerWatcher::pollKeys(double now)
{
    xcb_connection_t *c = m_x->get();
    const X11Reply<xcb_query_keymap_reply_t> k = x11Reply(xcb_query_keymap_reply, c, xcb_query_keymap(c));
    if (!k)
        return;
    bool navigation = false;
    for (int i = 0; i < 32; ++i) {
        // Only keys that were up at the last poll count: 0b0110 after 0b0010 leaves 0b0100. A key
        // held down therefore does not renew m_lastKey.
        if (k->keys[i] & ~m_keys[i])
            m_lastKey = now;
        navigation = navigation || (k->keys[i] & m_navigationKeys[i]);
        m_keys[i] = k->keys[i];
    }
    m_navigationDown = navigation;
}

std::optional<CursorAppearance> X11PointerWatcher::appearance()
{
    if (!m_hasCursor)
        return std::nullopt;
    xcb_connection_t *c = m_x->get();
    const X11Reply<xcb_xfixes_get_cursor_image_reply_t> r =
        x11Reply(xcb_xfixes_get_cursor_image_reply, c, xcb_xfixes_get_cursor_image(c));
    if (!r || r->width == 0 || r->height == 0)
        return std::nullopt;
    // The same serial means the same cursor, which saves copying and hashing the picture again.
    if (r->cursor_serial != m_cursorSerial || m_cursorPicture.isNull()) {
        m_cursorSerial = r->cursor_serial;
        const uint32_t *pixels = xcb_xfixes_get_cursor_image_cursor_image(r.get());
        m_cursorPicture = QImage(r->width, r->height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < r->height; ++y)
            std::memcpy(m_cursorPicture.scanLine(y), pixels + size_t(y) * r->width, size_t(r->width) * 4);
        m_cursorHot = QPoint(r->xhot, r->yhot);
        // Size and hot spot seed the hash of the pixels, so all three go into the key.
        size_t key = qHashMulti(0, r->width, r->height, r->xhot, r->yhot);
        m_cursorKey = qHashBits(m_cursorPicture.constBits(), size_t(m_cursorPicture.sizeInBytes()), key);
    }
    // The lambda holds copies, since the members may already describe another cursor when it runs.
    const QImage picture = m_cursorPicture;
    const QPoint hot = m_cursorHot;
    return CursorAppearance{m_cursorKey, [picture, hot] { return shape(picture, hot); }};
}

std::optional<CursorShape> X11PointerWatcher::shape(const QImage &picture, QPoint hot)
{
    if (picture.width() < 1 || picture.height() < 1)
        return std::nullopt;
    constexpr double k = CursorShape::oversample;
    constexpr int margin = 20;
    const QSize big(int(std::ceil(k * picture.width())), int(std::ceil(k * picture.height())));
    const QImage scaled = picture.scaled(big, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage image(big + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is copied into the result.
        QPainter painter(&image);
        const ImageFx::Shadow shadow = ImageFx::dropShadow(scaled, 17.6, QColor(0, 0, 0, int(std::lround(0.32 * 255))));
        // The shadow falls 6.4 pixels below the cursor.
        painter.drawImage(QPointF(margin - shadow.margin, margin - shadow.margin + 6.4), shadow.image);
        painter.drawImage(margin, margin, scaled);
    }
    // The hot spot gets the same scale and margin as the picture: were k 4, (3, 1) would land at
    // (32, 24).
    return CursorShape{image, QPointF(k * hot.x() + margin, k * hot.y() + margin)};
}
