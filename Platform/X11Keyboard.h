#pragma once

#include <memory>
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <xcb/xcb.h>

class Keymap;

// The X server's keyboard as the app reads it on Qt's own connection: which real modifier carries
// Alt, Super, NumLock and ScrollLock, and the keyboard map (libxkbcommon-x11) that key labels come
// from, which it makes the current Keymap. Both are read again when the server reports a new
// mapping or keyboard; a layout switch changes the keymap's active layout. Main thread only.
class X11Keyboard : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum Modifier { alt, super, numLock, scrollLock };

    explicit X11Keyboard(QObject *parent = nullptr);
    ~X11Keyboard() override;

    // Qt's connection to the X server; null on another platform (offscreen tests).
    xcb_connection_t *connection() const { return m_connection; }
    // The real modifier bit of a logical modifier; 0 when no key carries NumLock or ScrollLock.
    uint16_t mask(Modifier modifier) const;
    std::shared_ptr<const Keymap> keymap() const { return m_keymap; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // The mapping was read again after the server changed it.
    void changed();

private:
    void scheduleReload();
    void reload();
    void readModifiers();
    void readKeymap();

    xcb_connection_t *m_connection = nullptr;
    uint8_t m_xkbFirstEvent = 0;
    int32_t m_deviceId = -1;
    uint16_t m_masks[4] = {};
    std::shared_ptr<const Keymap> m_keymap;
    bool m_reloadPending = false;
};
