#include "X11HotKeys.h"

#include "Logging/Logging.h"
#include "Shortcuts/Keymap.h"
#include "X11Keyboard.h"
#include "X11Reply.h"

#include <QCoreApplication>

namespace {

constexpr uint8_t badAccess = 10;

} // namespace

X11HotKeys::X11HotKeys(X11Keyboard &keyboard, QObject *parent)
    : QObject(parent), m_keyboard(keyboard), m_connection(keyboard.connection())
{
    if (!m_connection)
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    connect(&m_keyboard, &X11Keyboard::changed, this, &X11HotKeys::regrabAll);
}

X11HotKeys::~X11HotKeys()
{
    if (!m_connection)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const auto &[id, r] : m_registrations) {
        if (!isGrabbedByOther(id, r))
            ungrab(r);
    }
    xcb_flush(m_connection);
}

bool X11HotKeys::isAvailable() const { return m_connection != nullptr; }

std::optional<X11HotKeys::Registration> X11HotKeys::resolve(quint32 keysym, Qt::KeyboardModifiers qtModifiers) const
{
    const std::shared_ptr<const Keymap> keymap = m_keyboard.keymap();
    const std::optional<quint32> key = keymap ? keymap->keyOfKeysym(keysym) : std::nullopt;
    if (!key || *key > 255)
        return std::nullopt;
    uint16_t modifiers = 0;
    if (qtModifiers & Qt::ShiftModifier)
        modifiers |= XCB_MOD_MASK_SHIFT;
    if (qtModifiers & Qt::ControlModifier)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (qtModifiers & Qt::AltModifier)
        modifiers |= m_keyboard.mask(X11Keyboard::alt);
    if (qtModifiers & Qt::MetaModifier)
        modifiers |= m_keyboard.mask(X11Keyboard::super);
    return Registration{keysym, qtModifiers, xcb_keycode_t(*key), modifiers, lockVariants(modifiers)};
}

bool X11HotKeys::isGrabbedByOther(quint32 id, const Registration &r) const
{
    for (const auto &[otherId, other] : m_registrations) {
        if (otherId != id && other.key == r.key && other.modifiers == r.modifiers)
            return true;
    }
    return false;
}

QList<uint16_t> X11HotKeys::lockVariants(uint16_t modifiers) const
{
    QList<uint16_t> locks;
    for (uint16_t lock : {uint16_t(XCB_MOD_MASK_LOCK), m_keyboard.mask(X11Keyboard::numLock),
                          m_keyboard.mask(X11Keyboard::scrollLock)}) {
        if (lock && !(modifiers & lock) && !locks.contains(lock))
            locks.append(lock);
    }
    QList<uint16_t> variants;
    for (int subset = 0; subset < (1 << locks.size()); ++subset) {
        uint16_t m = modifiers;
        for (int i = 0; i < locks.size(); ++i) {
            if (subset & (1 << i))
                m |= locks[i];
        }
        variants.append(m);
    }
    return variants;
}

QList<xcb_window_t> X11HotKeys::roots() const
{
    QList<xcb_window_t> windows;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem; xcb_screen_next(&it))
        windows.append(it.data->root);
    return windows;
}

bool X11HotKeys::grab(const Registration &r, uint8_t *error)
{
    struct Sent {
        xcb_window_t root;
        uint16_t modifiers;
        xcb_void_cookie_t cookie;
    };
    QList<Sent> sent;
    for (xcb_window_t root : roots()) {
        for (uint16_t modifiers : r.variants) {
            // Events go to the root window even when one of our windows has the focus, so a press
            // is always told apart from ordinary typing.
            sent.append({root, modifiers,
                         xcb_grab_key_checked(m_connection, 0, root, modifiers, r.key, XCB_GRAB_MODE_ASYNC,
                                              XCB_GRAB_MODE_ASYNC)});
        }
    }
    QList<Sent> held;
    uint8_t failure = 0;
    for (const Sent &s : sent) {
        const X11Error error(xcb_request_check(m_connection, s.cookie));
        if (error)
            failure = error->error_code;
        else
            held.append(s);
    }
    if (error)
        *error = failure;
    if (!failure)
        return true;
    for (const Sent &s : held)
        xcb_ungrab_key(m_connection, r.key, s.root, s.modifiers);
    xcb_flush(m_connection);
    if (failure == badAccess)
        qCWarning(lcPlatform) << "hot key" << Qt::hex << r.keysym << r.qtModifiers << "is held by another client";
    else
        qCWarning(lcPlatform) << "hot key" << Qt::hex << r.keysym << r.qtModifiers << "refused, X error" << Qt::dec
                              << failure;
    return false;
}

void X11HotKeys::ungrab(const Registration &r)
{
    for (xcb_window_t root : roots()) {
        for (uint16_t modifiers : r.variants)
            xcb_ungrab_key(m_connection, r.key, root, modifiers);
    }
}

bool X11HotKeys::add(quint32 id, quint32 keysym, Qt::KeyboardModifiers modifiers)
{
    remove(id);
    if (!m_connection)
        return false;
    const std::optional<Registration> r = resolve(keysym, modifiers);
    if (!r) {
        qCWarning(lcPlatform) << "hot key" << Qt::hex << keysym << "is on no key of the keyboard map";
        return false;
    }
    // Another id with the same combination already holds the grab; an X client's second grab of a
    // combination would only replace its first.
    if (!isGrabbedByOther(id, *r) && !grab(*r))
        return false;
    m_registrations[id] = *r;
    return true;
}

bool X11HotKeys::isTakenElsewhere(quint32 keysym, Qt::KeyboardModifiers modifiers)
{
    if (!m_connection)
        return false;
    const std::optional<Registration> r = resolve(keysym, modifiers);
    if (!r)
        return false;
    // What we hold nobody else can.
    for (const auto &[id, held] : m_registrations)
        if (held.key == r->key && held.modifiers == r->modifiers)
            return false;
    uint8_t failure = 0;
    if (grab(*r, &failure)) {
        ungrab(*r);
        xcb_flush(m_connection);
        return false;
    }
    return failure == badAccess;
}

void X11HotKeys::remove(quint32 id)
{
    const auto it = m_registrations.find(id);
    if (it == m_registrations.end())
        return;
    const Registration r = it->second;
    m_registrations.erase(it);
    if (m_connection && !isGrabbedByOther(id, r)) {
        ungrab(r);
        xcb_flush(m_connection);
    }
}

void X11HotKeys::regrabAll()
{
    // The modifier bits or the key of a keysym may have moved: give up every grab as it was made,
    // then grab again.
    const std::map<quint32, Registration> previous = m_registrations;
    for (const auto &[id, r] : previous) {
        ungrab(r);
        m_registrations.erase(id);
    }
    m_held.clear();
    for (const auto &[id, r] : previous) {
        if (!add(id, r.keysym, r.qtModifiers))
            qCWarning(lcPlatform) << "hot key" << id << "lost after a keyboard mapping change";
    }
}

bool X11HotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Any client can send a key event; only the server's own come from a grab.
    if (event->response_type & 0x80)
        return false;
    const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
    if (key->event != key->root) {
        // A keyboard grab of the app's own (the selection overlay's) takes the release of the key
        // that opened it away from the root; the next press of that key is not a repeat.
        if (type == XCB_KEY_RELEASE && m_held.remove(key->detail))
            m_lastRelease[key->detail] = key->time;
        return false;
    }

    if (type == XCB_KEY_RELEASE) {
        if (!m_held.remove(key->detail))
            return false;
        m_lastRelease[key->detail] = key->time;
        return true;
    }

    const uint16_t locks =
        XCB_MOD_MASK_LOCK | m_keyboard.mask(X11Keyboard::numLock) | m_keyboard.mask(X11Keyboard::scrollLock);
    const uint16_t modifiers = key->state & 0xff & ~locks;
    QList<quint32> ids;
    for (const auto &[id, r] : m_registrations) {
        if (r.key == key->detail && r.modifiers == modifiers)
            ids.append(id);
    }
    if (ids.isEmpty())
        return false;
    // Auto-repeat: a second press without a release, or (without detectable auto-repeat) a release
    // and a press with the same time stamp.
    const auto released = m_lastRelease.find(key->detail);
    const bool repeat =
        m_held.contains(key->detail) || (released != m_lastRelease.end() && released->second == key->time);
    m_held.insert(key->detail);
    if (repeat)
        return true;
    for (quint32 id : ids) {
        // Never run the app from inside the event dispatch: a press is handled on its own turn.
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                if (onPressed)
                    onPressed(id);
            },
            Qt::QueuedConnection);
    }
    return true;
}
