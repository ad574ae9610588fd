#pragma once

#include <optional>
#include <QChar>
#include <QtGlobal>

// The places of the letters and digits on a US keyboard, as X key codes. Shortcuts of the editors,
// the pins and the history browser find their letters there when the active layout types no Latin
// letter, and a digit key keeps its digit on any layout.
namespace UsKeyboard {

// The lower-case letter a-z or the digit 0-9 the key types on the US layout (the main row's digits).
std::optional<QChar> letterOrDigit(quint32 keycode);
// The digit of a main-row digit key.
std::optional<int> mainRowDigit(quint32 keycode);
// The digit of a keypad digit key.
std::optional<int> keypadDigit(quint32 keycode);
// The key that types the upper-case letter A-Z on the US layout.
std::optional<quint32> letterKey(QChar upperCaseLetter);

} // namespace UsKeyboard
