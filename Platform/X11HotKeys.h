#pragma once

#include "GlobalHotKeys.h"

#include <map>
#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QSet>
#include <xcb/xcb.h>

class X11Keyboard;

// Hot keys as passive key grabs on the root window of every screen, on the key that gives the
// keysym in the active layout (found again when the keyboard map changes), one grab for each combination
// of the lock modifiers (CapsLock, NumLock, ScrollLock) so that they work with any lock on. A grab
// another client holds fails with BadAccess, and the registration fails. Presses are read from
// Qt's event stream; only real events (not sent by a client) count, a held key fires once, and
// the grabs are made again when the keyboard's modifier map changes. Main thread only.
class X11HotKeys : public QObject, public GlobalHotKeys, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11HotKeys(X11Keyboard &keyboard, QObject *parent = nullptr);
    ~X11HotKeys() override;

    bool isAvailable() const override;
    bool add(quint32 id, quint32 keysym, Qt::KeyboardModifiers modifiers) override;
    void remove(quint32 id) override;
    bool isTakenElsewhere(quint32 keysym, Qt::KeyboardModifiers modifiers) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Registration {
        quint32 keysym;
        Qt::KeyboardModifiers qtModifiers;
        xcb_keycode_t key;
        uint16_t modifiers;
        // The modifier sets grabbed: `modifiers` with every combination of the lock modifiers.
        QList<uint16_t> variants;
    };

    std::optional<Registration> resolve(quint32 keysym, Qt::KeyboardModifiers qtModifiers) const;
    bool isGrabbedByOther(quint32 id, const Registration &r) const;
    QList<uint16_t> lockVariants(uint16_t modifiers) const;
    QList<xcb_window_t> roots() const;
    // `error`, when given, gets the X error that refused the grab.
    bool grab(const Registration &r, uint8_t *error = nullptr);
    void ungrab(const Registration &r);
    void regrabAll();

    X11Keyboard &m_keyboard;
    xcb_connection_t *m_connection;
    std::map<quint32, Registration> m_registrations;
    QSet<xcb_keycode_t> m_held;
    std::map<xcb_keycode_t, xcb_timestamp_t> m_lastRelease;
};
