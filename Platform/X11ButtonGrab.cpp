/*
 * Holds back pointer button presses on a private X connection until a callback says whether to
 * drop or replay them. install() takes the grabs and then starts two threads: one reads events and
 * asks the callback, the other watches how long a press has waited. They and stop() share one
 * State, where waitingSince decides who answers: whoever swaps it from non-zero to 0 sends the
 * reply, so a press is not answered twice. stop() releases the grabs, wakes both threads and joins
 * them. The callbacks run on these threads and so must not call stop() themselves.
 */
#include "X11ButtonGrab.h"

#include "Logging/Logging.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

// Owned jointly by the grab object and both threads. The connection closes when the last owner
// goes, which also covers an install() that fails halfway.
struct X11ButtonGrab::State {
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    xcb_window_t wake = 0; // an unmapped window of ours: a message to it wakes the event thread
    std::vector<xcb_button_t> buttons; // every button but the wheel's, as many as the pointer has
    Decide decide;
    Lost lost;
    std::thread events;
    std::thread watchdog;
    std::atomic<bool> stopping{false};
    std::atomic<bool> given{false}; // the grab was given up
    // When the press waiting for its answer arrived (steady milliseconds); 0 while none waits.
    std::atomic<qint64> waitingSince{0};
    // Serves only the watchdog's condition variable; the values the threads share while running
    // are atomics.
    std::mutex lock;
    std::condition_variable wakeWatchdog;

    ~State()
    {
        if (c)
            xcb_disconnect(c);
    }
};

namespace {

constexpr uint16_t grabbedEvents =
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool isWheel(xcb_button_t detail) { return detail >= 4 && detail <= 7; }

// X counts left, middle, right as 1, 2, 3; the callback gets left 0, right 1, middle 2. Higher
// numbers pass unchanged, so 8 stays 8.
int buttonNumber(xcb_button_t detail) { return detail == 1 ? 0 : detail == 3 ? 1 : detail == 2 ? 2 : int(detail); }

// Buttons 1 to 3 and, past the wheel's 4 to 7, every button the pointer maps (Back and Forward are
// 8 and 9 on most mice, so those at least).
std::vector<xcb_button_t> grabbedButtons(xcb_connection_t *c)
{
    int count = 9;
    std::unique_ptr<xcb_get_pointer_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_pointer_mapping_reply(c, xcb_get_pointer_mapping(c), nullptr), &std::free);
    // The clamp keeps the count within 9 to 255. A mapping of 5 still gives 1, 2, 3, 8, 9; one of
    // 12 gives 1, 2, 3 and 8 to 12.
    if (mapping)
        count = std::clamp(int(mapping->map_len), count, 255);
    else
        qCWarning(lcPlatform) << "no pointer mapping: buttons up to 9 are held back";
    std::vector<xcb_button_t> buttons{1, 2, 3};
    // The counter is an int because an 8-bit button number would wrap at 255 and never end the
    // loop.
    for (int b = 8; b <= count; ++b)
        buttons.push_back(xcb_button_t(b));
    return buttons;
}

// A motion event carries a mask of held buttons, not one button. With several down, left wins over
// right, and whatever remains is reported as 2.
int heldButton(uint16_t state)
{
    if (state & XCB_BUTTON_MASK_1)
        return 0;
    if (state & XCB_BUTTON_MASK_3)
        return 1;
    return 2;
}

void ungrab(X11ButtonGrab::State &s)
{
    for (const xcb_button_t b : s.buttons)
        xcb_ungrab_button(s.c, b, s.root, XCB_MOD_MASK_ANY);
}

void runEvents(const std::shared_ptr<X11ButtonGrab::State> &s)
{
    while (!s->stopping) {
        // Blocks without a timeout, so setting `stopping` alone would not end this loop; stop()
        // also sends a message to the wake window.
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_wait_for_event(s->c), &std::free);
        if (!event) {
            qCWarning(lcPlatform) << "the button grab lost its X connection";
            return;
        }
        // The top bit marks events sent by a client. With it cleared, the wake message matches no
        // branch below and the loop goes back to test `stopping`.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_BUTTON_PRESS) {
            auto *e = reinterpret_cast<xcb_button_press_event_t *>(event.get());
            // Wheel presses can still arrive while another button's grab is active. They are not
            // put to the callback.
            if (isWheel(e->detail))
                continue;
            // Set before the callback is asked, so that the watchdog's time covers the whole
            // decision.
            s->waitingSince = nowMs();
            s->wakeWatchdog.notify_all();
            const bool drop = s->decide(X11ButtonGrab::Kind::press, buttonNumber(e->detail), {e->root_x, e->root_y});
            // Answered once: the watchdog may have replayed it already.
            if (s->waitingSince.exchange(0) != 0) {
                // Async thaws the pointer and keeps the grab until the buttons are up. Replay ends
                // the grab and handles the press as if it had not been there. The request is
                // flushed at once because the pointer stays frozen until the server gets it.
                xcb_allow_events(s->c, drop ? XCB_ALLOW_ASYNC_POINTER : XCB_ALLOW_REPLAY_POINTER, e->time);
                xcb_flush(s->c);
            }
        } else if (type == XCB_BUTTON_RELEASE) {
            auto *e = reinterpret_cast<xcb_button_release_event_t *>(event.get());
            if (!isWheel(e->detail))
                s->decide(X11ButtonGrab::Kind::release, buttonNumber(e->detail), {e->root_x, e->root_y});
        } else if (type == XCB_MOTION_NOTIFY) {
            auto *e = reinterpret_cast<xcb_motion_notify_event_t *>(event.get());
            s->decide(X11ButtonGrab::Kind::drag, heldButton(e->state), {e->root_x, e->root_y});
        }
    }
}

// Replays a press whose answer is late and gives the grab up: the pointer stays frozen until then.
void runWatchdog(const std::shared_ptr<X11ButtonGrab::State> &s)
{
    std::unique_lock lock(s->lock);
    while (!s->stopping) {
        // The timeout bounds the delay even when a notification is missed. A press seen at 190 ms
        // is left waiting, and the next look at about 240 ms gives up on it.
        s->wakeWatchdog.wait_for(lock, std::chrono::milliseconds(50));
        const qint64 since = s->waitingSince.load();
        if (s->stopping || s->given || since == 0 || nowMs() - since < X11ButtonGrab::answerLimitMilliseconds)
            continue;
        // The answer may have come since the value was loaded; then the grab is kept.
        if (s->waitingSince.exchange(0) == 0)
            continue;
        // Never reset: from here on the watchdog passes over later presses, and stop() skips
        // releasing the grabs.
        s->given = true;
        xcb_allow_events(s->c, XCB_ALLOW_REPLAY_POINTER, XCB_CURRENT_TIME);
        ungrab(*s);
        xcb_flush(s->c);
        qCWarning(lcPlatform) << "a press waited more than" << X11ButtonGrab::answerLimitMilliseconds
                              << "ms for its answer; the button grab was given up";
        if (s->lost)
            s->lost();
    }
}

} // namespace

std::unique_ptr<X11ButtonGrab> X11ButtonGrab::install(Decide decide, Lost lost, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        qCInfo(lcPlatform) << "no button grab:" << why;
        return nullptr;
    };
    auto s = std::make_shared<State>();
    int screenNumber = 0;
    s->c = xcb_connect(nullptr, &screenNumber);
    if (!s->c || xcb_connection_has_error(s->c))
        return fail(QStringLiteral("no X server"));
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(s->c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    // The screen number comes from the display name; if the server has fewer screens, the iterator
    // has run out.
    if (!it.rem)
        return fail(QStringLiteral("no X screen"));
    s->root = it.data->root;
    s->decide = std::move(decide);
    s->lost = std::move(lost);

    s->buttons = grabbedButtons(s->c);
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(s->buttons.size());
    // All grabs are sent before the first is checked, so the replies are not awaited one by one.
    // Synchronous mode for the pointer is what freezes it at a press; the keyboard keeps running.
    for (const xcb_button_t b : s->buttons)
        cookies.push_back(xcb_grab_button_checked(s->c, false, s->root, grabbedEvents, XCB_GRAB_MODE_SYNC,
                                                  XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, b, XCB_MOD_MASK_ANY));
    // The three main buttons must be ours; an extra button another client holds stays with it.
    std::vector<xcb_button_t> held;
    for (size_t i = 0; i < cookies.size(); ++i) {
        xcb_generic_error_t *e = xcb_request_check(s->c, cookies[i]);
        if (!e) {
            held.push_back(s->buttons[i]);
            continue;
        }
        // The server answers BadAccess when another client already grabs the same button with
        // overlapping modifiers.
        const bool taken = e->error_code == 10; // BadAccess
        std::free(e);
        if (s->buttons[i] > 3) {
            qCInfo(lcPlatform) << "button" << s->buttons[i] << "is not held back:"
                               << (taken ? "another client holds it" : "its grab failed");
            continue;
        }
        // Buttons 1 to 3 come first in the list, so `held` has at most two here: if button 2 is
        // taken, it is just button 1. Grabs not yet checked end when State closes the connection.
        s->buttons = held;
        ungrab(*s);
        xcb_flush(s->c);
        return fail(taken ? QStringLiteral("another client holds the pointer buttons")
                          : QStringLiteral("the button grab failed"));
    }
    s->buttons = held;
    s->wake = xcb_generate_id(s->c);
    xcb_create_window(s->c, XCB_COPY_FROM_PARENT, s->wake, s->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(s->c);
    // The threads start in the constructor, so State must be complete by this point.
    return std::unique_ptr<X11ButtonGrab>(new X11ButtonGrab(s));
}

X11ButtonGrab::X11ButtonGrab(std::shared_ptr<State> state) : m_state(std::move(state))
{
    const std::shared_ptr<State> s = m_state;
    m_state->events = std::thread([s] { runEvents(s); });
    m_state->watchdog = std::thread([s] { runWatchdog(s); });
}

void X11ButtonGrab::stop()
{
    State &s = *m_state;
    // Makes a second call return at once, such as the destructor's after an explicit stop().
    if (s.stopping.exchange(true))
        return;
    if (!s.given) {
        // A press still waiting is let through before the grab goes.
        if (s.waitingSince.exchange(0) != 0)
            xcb_allow_events(s.c, XCB_ALLOW_REPLAY_POINTER, XCB_CURRENT_TIME);
        ungrab(s);
        // Releasing the button grabs does not end one already active, as in the middle of a
        // dropped drag; this does.
        xcb_ungrab_pointer(s.c, XCB_CURRENT_TIME);
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = s.wake;
    message.type = XCB_ATOM_NOTICE;
    // With an empty event mask the message goes to the client that created the window, which is
    // this connection, so it ends the event thread's wait.
    xcb_send_event(s.c, false, s.wake, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(s.c);
    s.wakeWatchdog.notify_all();
    // Waits for a callback still running to return.
    if (s.events.joinable())
        s.events.join();
    if (s.watchdog.joinable())
        s.watchdog.join();
}

// A std::thread destroyed while joinable terminates the program, so both are joined first.
X11ButtonGrab::~X11ButtonGrab() { stop(); }
