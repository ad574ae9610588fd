#pragma once

#include <QHashFunctions>
#include <QtGlobal>

// A key combination in the one form every source of shortcuts is compared in: a macOS virtual key
// code and Carbon's modifier bits, where Command is Ctrl, Control is Super and Option is Alt.
struct KeyCombo {
    static constexpr quint32 command = 0x100;
    static constexpr quint32 shift = 0x200;
    static constexpr quint32 option = 0x800;
    static constexpr quint32 control = 0x1000;
    static constexpr quint32 all = 0x1B00;

    // Lock keys and left or right variants are dropped: they make no other combination.
    KeyCombo(quint32 keyCode, quint32 modifiers) : keyCode(keyCode), modifiers(modifiers & all) {}

    quint32 keyCode;
    quint32 modifiers;

    auto operator<=>(const KeyCombo &) const = default;
};

inline size_t qHash(const KeyCombo &combo, size_t seed = 0) { return qHashMulti(seed, combo.keyCode, combo.modifiers); }
