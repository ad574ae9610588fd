#pragma once

#include <memory>
#include <optional>
#include <QString>
#include <QtGlobal>

struct xkb_keymap;

// A keyboard map (libxkbcommon) with the layout that is active, for what a key types. Tests compile
// one from layout names; at run time the platform layer reads the X server's and makes it current.
class Keymap {
public:
    // Compiled from rules, model, layout and variant names as the X server would compile them;
    // none when the names are unknown.
    static std::shared_ptr<const Keymap> fromNames(const QString &layout, const QString &variant = {},
                                                   const QString &model = QStringLiteral("pc105"),
                                                   const QString &rules = QStringLiteral("evdev"));
    // Shares `keymap` (takes a reference of its own), showing layout number `layout`.
    static std::shared_ptr<const Keymap> adopt(xkb_keymap *keymap, quint32 layout);

    ~Keymap();
    Keymap(const Keymap &) = delete;
    Keymap &operator=(const Keymap &) = delete;

    // The keysym the key (an X key code) gives with no modifier held, in the active layout; keypad
    // keys give the one they have with NumLock on. XKB_KEY_NoSymbol when the map has none.
    quint32 keysym(quint32 keycode) const;
    // The character of keysym(): empty when the key types none (function and navigation keys, dead
    // keys) or the map does not have it.
    QString characters(quint32 keycode) const;

    // The key (an X key code) that gives the keysym in the active layout, at its lowest level; else
    // the first other layout's that has it; none when no key of the map does.
    std::optional<quint32> keyOfKeysym(quint32 keysym) const;

    quint32 layout() const { return m_layout; }
    std::shared_ptr<const Keymap> withLayout(quint32 layout) const;

    // The keyboard map of the running desktop, for key events; none until the platform layer has
    // read one. Main thread.
    static std::shared_ptr<const Keymap> current();
    static void setCurrent(std::shared_ptr<const Keymap> keymap);

private:
    Keymap(xkb_keymap *keymap, quint32 layout);
    std::optional<quint32> keyOfKeysymIn(quint32 keysym, quint32 layoutIndex) const;

    xkb_keymap *m_keymap;
    quint32 m_layout;
};
