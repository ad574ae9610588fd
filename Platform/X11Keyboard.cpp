/*
 * Keeps the modifier bits and the keymap in step with the X server by watching Qt's native event
 * stream. The constructor reads both once and then installs the filter. From then on a mapping or
 * keyboard notification goes through scheduleReload to reload, which ends in changed(), while a
 * layout switch only replaces the keymap and emits nothing. A failed read leaves usable values:
 * default masks, or the keymap held before. Without an xcb connection nothing is read and no
 * filter is installed.
 */
#include "X11Keyboard.h"

#include "Logging/Logging.h"
#include "Shortcuts/Keymap.h"
#include "X11Reply.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
// xcb's XKB header names a member `explicit`, a C++ keyword.
#define explicit dont_use_cxx_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

namespace {

constexpr xcb_keysym_t altL = 0xffe9, altR = 0xffea, superL = 0xffeb, superR = 0xffec;
constexpr xcb_keysym_t numLockSym = 0xff7f, scrollLockSym = 0xff14;

// Without a key on them in the modifier map, Alt and Super are where nearly every map puts them.
constexpr uint16_t defaultMasks[4] = {XCB_MOD_MASK_1, XCB_MOD_MASK_4, 0, 0};

xcb_connection_t *qtConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

X11Keyboard::X11Keyboard(QObject *parent) : QObject(parent), m_connection(qtConnection())
{
    std::copy(std::begin(defaultMasks), std::end(defaultMasks), std::begin(m_masks));
    if (!m_connection)
        return;
    // The extension data belongs to the connection's cache and must not be freed. Without XKB the
    // first event stays 0, which switches off the XKB branch of the filter.
    if (const xcb_query_extension_reply_t *xkb = xcb_get_extension_data(m_connection, &xcb_xkb_id); xkb && xkb->present)
        m_xkbFirstEvent = xkb->first_event;
    // This emits changed() before anyone can have connected, so a new user of the object has to
    // read mask() and keymap() itself.
    reload();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Keyboard::~X11Keyboard()
{
    // The application object may already be gone when this one is destroyed.
    if (m_connection && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The enum value is the index, so the order of Modifier must match that of defaultMasks.
uint16_t X11Keyboard::mask(Modifier modifier) const { return m_masks[modifier]; }

bool X11Keyboard::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        // Remapped pointer buttons affect neither the modifiers nor the keymap.
        if (reinterpret_cast<const xcb_mapping_notify_event_t *>(event)->request != XCB_MAPPING_POINTER)
            scheduleReload();
    } else if (m_xkbFirstEvent && type == m_xkbFirstEvent) {
        // Every XKB event carries its kind in the second byte.
        switch (reinterpret_cast<const uint8_t *>(event)[1]) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        case XCB_XKB_MAP_NOTIFY: scheduleReload(); break;
        case XCB_XKB_STATE_NOTIFY: {
            const auto *state = reinterpret_cast<const xcb_xkb_state_notify_event_t *>(event);
            // State events also come for plain modifier presses; comparing the group keeps those
            // from replacing the keymap. The Keymap is const, so a switch swaps the shared
            // pointer, and code still holding the earlier one sees no change.
            if (state->deviceID == m_deviceId && m_keymap && state->group != m_keymap->layout()) {
                m_keymap = m_keymap->withLayout(state->group);
                Keymap::setCurrent(m_keymap);
            }
            break;
        }
        default: break;
        }
    }
    // Qt keeps its own keyboard state from the same events.
    return false;
}

void X11Keyboard::scheduleReload()
{
    // A layout switch sends several notifications in a row: read the server once for all of them.
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    // A zero timer runs once control is back in the event loop, and passing this as context drops
    // it if the object dies first. The flag is cleared before reload so that a notification
    // arriving during the read can schedule another.
    QTimer::singleShot(0, this, [this] {
        m_reloadPending = false;
        reload();
    });
}

void X11Keyboard::reload()
{
    // Both reads come before the signal because X11HotKeys grabs its keys again inside it, using
    // the new masks and the new keymap.
    readModifiers();
    readKeymap();
    emit changed();
}

void X11Keyboard::readModifiers()
{
    // Starting from the defaults keeps a modifier that has lost its key from holding its old bit:
    // NumLock, for one, goes back to 0.
    std::copy(std::begin(defaultMasks), std::end(defaultMasks), std::begin(m_masks));
    xcb_connection_t *c = m_connection;
    const xcb_setup_t *setup = xcb_get_setup(c);
    const xcb_get_modifier_mapping_cookie_t modCookie = xcb_get_modifier_mapping(c);
    // Both requests are sent before either reply is awaited, which saves a round trip. Keycodes 8
    // to 255 make a count of 248, which fits the byte.
    const xcb_get_keyboard_mapping_cookie_t keyCookie =
        xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1));
    const auto mods = x11Reply(xcb_get_modifier_mapping_reply, c, modCookie);
    const auto keys = x11Reply(xcb_get_keyboard_mapping_reply, c, keyCookie);
    if (!mods || !keys) {
        qCWarning(lcPlatform) << "could not read the keyboard's modifier map; Alt and Super taken as Mod1 and Mod4";
        return;
    }
    // This pointer and syms point into the replies, so they are valid only as long as mods and
    // keys live.
    const xcb_keycode_t *modKeys = xcb_get_modifier_mapping_keycodes(mods.get());
    const int perModifier = mods->keycodes_per_modifier;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(keys.get());
    const int symCount = xcb_get_keyboard_mapping_keysyms_length(keys.get());
    const int perKey = keys->keysyms_per_keycode;
    bool found[4] = {};
    // Only Mod1 to Mod5 carry the logical modifiers; Shift, Lock and Control are fixed.
    for (int row = 3; row < 8; ++row) {
        for (int j = 0; j < perModifier; ++j) {
            // The map has eight rows of perModifier keycodes, from Shift in row 0 to Mod5 in row
            // 7. With four per row, Mod4 is row 6, entries 24 to 27, and its bit is 1 << 6 = 64.
            const xcb_keycode_t key = modKeys[row * perModifier + j];
            // Unused slots hold 0, which would give a negative index below.
            if (key < setup->min_keycode)
                continue;
            for (int level = 0; level < perKey; ++level) {
                // Keysyms lie key after key: with a lowest keycode of 8 and 7 keysyms per key, key
                // 133 starts at (133 - 8) * 7 = 875.
                const int index = (key - setup->min_keycode) * perKey + level;
                if (index >= symCount)
                    break;
                const xcb_keysym_t sym = syms[index];
                int modifier = -1;
                if (sym == altL || sym == altR)
                    modifier = alt;
                else if (sym == superL || sym == superR)
                    modifier = super;
                else if (sym == numLockSym)
                    modifier = numLock;
                else if (sym == scrollLockSym)
                    modifier = scrollLock;
                // The lowest row wins: with Alt keys on both Mod1 and Mod4, Alt stays Mod1.
                if (modifier >= 0 && !found[modifier]) {
                    found[modifier] = true;
                    m_masks[modifier] = uint16_t(1u << row);
                }
            }
        }
    }
}

void X11Keyboard::readKeymap()
{
    // The extension is set up once; while the id is negative, each reload tries again.
    if (m_deviceId < 0) {
        if (!xkb_x11_setup_xkb_extension(m_connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                         XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
            qCWarning(lcPlatform) << "the X server has no XKB extension; key labels follow the US layout";
            return;
        }
        m_deviceId = xkb_x11_get_core_keyboard_device_id(m_connection);
        if (m_deviceId < 0) {
            qCWarning(lcPlatform) << "no core keyboard device; key labels follow the US layout";
            return;
        }
    }
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap *keymap =
        context ? xkb_x11_keymap_new_from_device(context, m_connection, m_deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS)
                : nullptr;
    xkb_state *state = keymap ? xkb_x11_state_new_from_device(keymap, m_connection, m_deviceId) : nullptr;
    if (state) {
        // The effective layout is the group in force now, so the keymap starts on the layout the
        // user is typing in.
        m_keymap = Keymap::adopt(keymap, xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
        Keymap::setCurrent(m_keymap);
    } else {
        qCWarning(lcPlatform) << "could not read the keyboard map from the X server; key labels are unchanged";
    }
    // Reached on success and failure alike; these calls accept null, so a chain that broke off
    // early is released the same way.
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
}
