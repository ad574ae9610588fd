#pragma once

#include <optional>
#include <QChar>
#include <QtGlobal>
#include <span>

// Stored shortcuts keep macOS virtual key codes and AppKit modifier bits, so the stored form and
// the key tables read the same on every desktop. This is the one place that turns them into the
// evdev codes of the keyboard (an X key code is the evdev code plus 8) and into Qt's modifiers.
namespace KeyCodeMap {

// AppKit modifier bits.
enum ModifierFlag : quint32 {
    capsLock = 0x10000,
    shift = 0x20000,
    control = 0x40000,
    option = 0x80000,
    command = 0x100000,
    numericPad = 0x200000,
    function = 0x800000,
};
// The bits a shortcut keeps: Shift, Control, Option and Command.
constexpr quint32 modifierMask = 0x1E0000;

constexpr quint32 escapeKeyCode = 53;

struct Row {
    quint32 macKeyCode;
    int evdevCode;
};
// Every key both numberings know, one row per key.
std::span<const Row> rows();

std::optional<int> evdevCode(quint32 macKeyCode);
std::optional<quint32> macKeyCode(int evdevCode);
// X key codes are evdev codes plus 8 under the evdev driver, the only one an X server uses today.
std::optional<quint32> xKeycode(quint32 macKeyCode);
std::optional<quint32> macKeyCodeOfX(quint32 xKeycode);

// Command is Ctrl, Control is Super (Qt's Meta), Option is Alt, Shift is Shift; the keypad bit
// follows Qt's keypad modifier.
quint32 flagsFromQt(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers qtModifiers(quint32 flags);

// The key that types each letter A-Z on the US layout.
std::optional<quint32> usLetterCode(QChar upperCaseLetter);
// The main-row key of a digit 0-9.
quint32 mainRowDigitCode(int digit);
// The keypad key of a digit 0-9.
quint32 keypadDigitCode(int digit);

} // namespace KeyCodeMap
