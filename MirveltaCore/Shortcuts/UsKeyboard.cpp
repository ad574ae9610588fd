/*
 * Translates between X key codes and US letters or digits by searching constant tables in which a
 * key's index is its meaning.
 */
#include "Shortcuts/UsKeyboard.h"

#include <array>
#include <linux/input-event-codes.h>

namespace UsKeyboard {

namespace {

// X key codes are the kernel's input codes plus 8.
constexpr quint32 x(int inputCode) { return quint32(inputCode + 8); }

// Must stay in alphabetical order, since the index is added to or taken from the letter: KEY_Q is
// 16, so code 24 sits at index 16, the letter q.
constexpr std::array<quint32, 26> letters{
    x(KEY_A), x(KEY_B), x(KEY_C), x(KEY_D), x(KEY_E), x(KEY_F), x(KEY_G), x(KEY_H), x(KEY_I),
    x(KEY_J), x(KEY_K), x(KEY_L), x(KEY_M), x(KEY_N), x(KEY_O), x(KEY_P), x(KEY_Q), x(KEY_R),
    x(KEY_S), x(KEY_T), x(KEY_U), x(KEY_V), x(KEY_W), x(KEY_X), x(KEY_Y), x(KEY_Z),
};
// Starts with KEY_0, although the kernel numbers it after KEY_9, so that the index equals the
// digit.
constexpr std::array<quint32, 10> mainRowDigits{x(KEY_0), x(KEY_1), x(KEY_2), x(KEY_3), x(KEY_4),
                                                x(KEY_5), x(KEY_6), x(KEY_7), x(KEY_8), x(KEY_9)};
constexpr std::array<quint32, 10> keypadDigits{x(KEY_KP0), x(KEY_KP1), x(KEY_KP2), x(KEY_KP3), x(KEY_KP4),
                                               x(KEY_KP5), x(KEY_KP6), x(KEY_KP7), x(KEY_KP8), x(KEY_KP9)};

// A code outside the table gives none, which callers must keep apart from index 0.
template <size_t N> std::optional<int> indexOf(const std::array<quint32, N> &keys, quint32 keycode)
{
    for (size_t i = 0; i < N; ++i) {
        if (keys[i] == keycode)
            return int(i);
    }
    return std::nullopt;
}

} // namespace

std::optional<QChar> letterOrDigit(quint32 keycode)
{
    if (const std::optional<int> i = indexOf(letters, keycode))
        return QChar(u'a' + *i);
    if (const std::optional<int> d = mainRowDigit(keycode))
        return QChar(u'0' + *d);
    return std::nullopt;
}

std::optional<int> mainRowDigit(quint32 keycode) { return indexOf(mainRowDigits, keycode); }

std::optional<int> keypadDigit(quint32 keycode) { return indexOf(keypadDigits, keycode); }

std::optional<quint32> letterKey(QChar upperCaseLetter)
{
    const char16_t c = upperCaseLetter.unicode();
    // Lower-case letters are refused too; the check keeps the index below within 0 to 25.
    if (c < u'A' || c > u'Z')
        return std::nullopt;
    return letters[size_t(c - u'A')];
}

} // namespace UsKeyboard
