#include "Shortcuts/KeyPress.h"

#include "Shortcuts/KeyCodeMap.h"

#include <QHash>
#include <QKeyEvent>

namespace {

// Key code to the lower-case letter or digit it types on the US layout.
const QHash<quint32, QString> &usKeyLetters()
{
    static const QHash<quint32, QString> letters = [] {
        QHash<quint32, QString> h;
        for (char16_t c = u'A'; c <= u'Z'; ++c)
            h.insert(*KeyCodeMap::usLetterCode(QChar(c)), QString(QChar(c)).toLower());
        for (int d = 0; d <= 9; ++d)
            h.insert(KeyCodeMap::mainRowDigitCode(d), QString::number(d));
        h.insert(KeyCodeMap::keypadDigitCode(0), QStringLiteral("0"));
        return h;
    }();
    return letters;
}

} // namespace

KeyPress KeyPress::fromEvent(const QKeyEvent &event, const Keymap *keymap)
{
    KeyPress press;
    press.keyCode = KeyCodeMap::macKeyCodeOfX(event.nativeScanCode());
    press.flags = KeyCodeMap::flagsFromQt(event.modifiers());
    press.isAutoRepeat = event.isAutoRepeat();
    if (keymap && press.keyCode) {
        press.characters = keymap->characters(*press.keyCode);
    } else {
        const int key = event.key();
        if (key >= 0x20 && key < 0x7f)
            press.characters = QString(QChar(key)).toLower();
    }
    return press;
}

KeyPress KeyPress::fromEvent(const QKeyEvent &event) { return fromEvent(event, Keymap::current().get()); }

KeyPress KeyPress::fromKey(quint32 keyCode, quint32 flags, const Keymap &keymap)
{
    KeyPress press;
    press.keyCode = keyCode;
    press.flags = flags;
    press.characters = keymap.characters(keyCode);
    return press;
}

std::optional<QString> KeyPress::shortcutLetter() const
{
    const QString typed = characters.toLower();
    if (typed.size() == 1) {
        const QChar c = typed.front();
        if (c.unicode() < 0x80 && (c.isLetter() || (c >= u'0' && c <= u'9')))
            return typed;
    }
    if (keyCode) {
        const auto it = usKeyLetters().constFind(*keyCode);
        if (it != usKeyLetters().cend())
            return *it;
    }
    return std::nullopt;
}
