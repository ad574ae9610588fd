/*
 * Reads the desktops' shortcut configurations into DesktopShortcut entries and offers the key
 * parsers that AppShortcuts uses as well. openboxKey, gtkAccelerator and qtKeys differ in how they
 * split a text, but all rely on modifierNamed for modifiers and return nothing when no keysym is
 * found. The readers find the key texts in XML or in lines and label each result with its
 * component and action. combos then places the results on a Keymap, where the order of the list
 * decides which shortcut names a combination, and actionTitle gives the text to show.
 */
#include "Shortcuts/DesktopShortcuts.h"

#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Shortcuts/Keymap.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <xkbcommon/xkbcommon.h>

namespace {

using DesktopShortcuts::Keys;

// XKB_KEY_NoSymbol is 0, the value the parsers start from before they know the key.
bool validCombo(const Keys &keys) { return keys.keysym != XKB_KEY_NoSymbol; }

// Qt's names for keys whose keysym is spelt otherwise.
const QHash<QString, QString> &qtKeyNames()
{
    // The names on the left are lower case because qtKeys lowers its text before the lookup. Names
    // missing here, such as "Left" or "F5", go to keysymNamed as they are. Qt's Enter is the
    // keypad's key, while Return is the main one.
    static const QHash<QString, QString> names{
        {"esc", "Escape"},
        {"backspace", "BackSpace"},
        {"ins", "Insert"},
        {"del", "Delete"},
        {"pgup", "Prior"},
        {"pgdown", "Next"},
        {"sysreq", "Sys_Req"},
        {"enter", "KP_Enter"},
        {"capslock", "Caps_Lock"},
        {"numlock", "Num_Lock"},
        {"scrolllock", "Scroll_Lock"},
    };
    return names;
}

DesktopShortcut named(QString component, QString action, const Keys &keys)
{
    return {std::move(component), std::move(action), keys.keysym, keys.modifiers};
}

} // namespace

namespace DesktopShortcuts {

std::optional<quint32> keysymNamed(QStringView name)
{
    if (name.isEmpty())
        return std::nullopt;
    // xkbcommon needs a terminated string, which a QStringView does not promise.
    const QByteArray utf8 = name.toUtf8();
    xkb_keysym_t sym = xkb_keysym_from_name(utf8.constData(), XKB_KEYSYM_NO_FLAGS);
    // The exact spelling goes first because case can tell keysyms apart: "a" is 0x61 and "A" is
    // 0x41. The second try accepts spellings such as "return" for "Return".
    if (sym == XKB_KEY_NoSymbol)
        sym = xkb_keysym_from_name(utf8.constData(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (sym == XKB_KEY_NoSymbol)
        return std::nullopt;
    return sym;
}

std::optional<Qt::KeyboardModifier> modifierNamed(QStringView name, bool metaIsSuper)
{
    // The single letters are openbox's, the words come from the other formats; all are compared in
    // lower case.
    const QString n = name.toString().toLower();
    if (n == u"shift" || n == u"shft" || n == u"s")
        return Qt::ShiftModifier;
    if (n == u"ctrl" || n == u"control" || n == u"ctl" || n == u"primary" || n == u"c")
        return Qt::ControlModifier;
    if (n == u"alt" || n == u"mod1" || n == u"a")
        return Qt::AltModifier;
    if (n == u"super" || n == u"mod4" || n == u"logo" || n == u"w")
        return Qt::MetaModifier;
    // The caller has to say which Meta it reads: qtKeys passes true, openboxKey and gtkAccelerator
    // pass false.
    if (n == u"meta" || n == u"m")
        return metaIsSuper ? Qt::MetaModifier : Qt::AltModifier;
    return std::nullopt; // Hyper, Mod2, Mod3, Mod5: no combination of ours uses them
}

std::optional<Keys> openboxKey(QStringView text)
{
    const QList<QStringView> parts = text.trimmed().split(u'-');
    if (parts.isEmpty())
        return std::nullopt;
    Keys keys{0, {}};
    // "W-S-e" splits into "W", "S" and "e": Super and Shift with the keysym of "e".
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const std::optional<Qt::KeyboardModifier> modifier = modifierNamed(parts[i], false);
        if (!modifier)
            return std::nullopt;
        keys.modifiers |= *modifier;
    }
    // "C-minus" names its key; a trailing "-" would leave an empty name.
    const std::optional<quint32> sym = keysymNamed(parts.back());
    if (!sym)
        return std::nullopt;
    keys.keysym = *sym;
    return keys;
}

std::optional<Keys> gtkAccelerator(QStringView text)
{
    text = text.trimmed();
    Keys keys{0, {}};
    // Each round takes one "<...>" off the front. In "<Primary><Alt>t" the first '>' is at 8, so
    // the name is the 7 characters from 1; after "Alt" only "t" is left.
    while (text.startsWith(u'<')) {
        const qsizetype close = text.indexOf(u'>');
        // An unclosed '<' or an unknown modifier refuses the whole text, so a partly read
        // combination is never returned.
        if (close < 0)
            return std::nullopt;
        const std::optional<Qt::KeyboardModifier> modifier = modifierNamed(text.mid(1, close - 1), false);
        if (!modifier)
            return std::nullopt;
        keys.modifiers |= *modifier;
        text = text.mid(close + 1);
    }
    // Modifiers alone, as in "<Super>", leave an empty name, which keysymNamed refuses.
    const std::optional<quint32> sym = keysymNamed(text);
    if (!sym)
        return std::nullopt;
    keys.keysym = *sym;
    return keys;
}

std::optional<Keys> qtKeys(QStringView text)
{
    text = text.trimmed();
    Keys keys{0, {}};
    // Modifiers end with '+'; the key is what is left, which may itself be "+".
    for (;;) {
        const qsizetype plus = text.indexOf(u'+');
        // In "Ctrl++" the first '+' is at 4 of 6 characters, so Ctrl is taken and "+" remains;
        // there the '+' is at 0 and the loop ends with it as the key.
        if (plus <= 0 || plus == text.size() - 1)
            break;
        const std::optional<Qt::KeyboardModifier> modifier = modifierNamed(text.first(plus), true);
        // Unlike the other parsers, this one does not give up here: the rest, '+' included, is
        // looked up as a key name.
        if (!modifier)
            break;
        keys.modifiers |= *modifier;
        text = text.mid(plus + 1);
    }
    const QString key = text.toString();
    std::optional<quint32> sym;
    // Qt writes letters as capitals even without Shift, so "Meta+V" has to give the keysym of "v",
    // 0x76, and not that of "V".
    if (key.size() == 1 && key.at(0).unicode() < 0x100)
        sym = key.at(0).toLower().unicode(); // Latin-1 keysyms are their code points
    else if (const auto it = qtKeyNames().constFind(key.toLower()); it != qtKeyNames().cend())
        sym = keysymNamed(*it);
    else
        sym = keysymNamed(key);
    if (!sym)
        return std::nullopt;
    keys.keysym = *sym;
    return keys;
}

QList<DesktopShortcut> openbox(const QByteArray &rcXml)
{
    // QXmlStreamReader reports an empty document as an error; returning first avoids a warning
    // about a file that merely has no content.
    if (rcXml.trimmed().isEmpty())
        return {};
    QList<DesktopShortcut> found;
    QXmlStreamReader xml(rcXml);
    // Depths count open elements, and -1 means outside. With <keyboard> at 2, its keybinds are at
    // 3, their actions at 4 and an action's command at 5.
    int keyboardDepth = -1, depth = 0, bindDepth = -1;
    std::optional<Keys> keys;
    QString action;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = xml.name();
            if (name == u"keyboard" && keyboardDepth < 0) {
                keyboardDepth = depth;
            } else if (name == u"keybind" && keyboardDepth >= 0 && depth == keyboardDepth + 1) {
                bindDepth = depth;
                keys = openboxKey(xml.attributes().value(QLatin1String("key")));
                // Both values must start afresh, or a keybind without an action would show the one
                // before it.
                action.clear();
            } else if (name == u"action" && bindDepth >= 0 && depth == bindDepth + 1 && action.isEmpty()) {
                action = xml.attributes().value(QLatin1String("name")).toString();
            } else if ((name == u"command" || name == u"execute") && bindDepth >= 0 && depth == bindDepth + 2
                       && action.compare(u"Execute", Qt::CaseInsensitive) == 0) {
                // What a launcher key runs says more than "Execute".
                action = xml.readElementText(QXmlStreamReader::SkipChildElements).simplified();
                // readElementText() has already consumed the end tag, so no EndElement will arrive
                // to undo the ++depth above.
                --depth;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // Here depth is still that of the closing element, so the comparisons must come before
            // the decrement.
            if (depth == bindDepth) {
                if (keys && validCombo(*keys))
                    found << named(QStringLiteral("Openbox"), action, *keys);
                bindDepth = -1;
                keys.reset();
            }
            if (depth == keyboardDepth)
                keyboardDepth = -1;
            --depth;
            break;
        default: break;
        }
    }
    if (xml.hasError()) {
        qCWarning(lcPlatform) << "openbox's configuration is not well-formed:" << xml.errorString();
        // Entries found before the error are dropped too, so a broken file never gives a partial
        // list.
        return {};
    }
    return found;
}

QList<DesktopShortcut> gsettings(const QByteArray &listing)
{
    // Takes what stands between single quotes and steps over escaped characters, so that an
    // escaped quote does not end the string.
    static const QRegularExpression quoted(QStringLiteral(R"('((?:[^'\\]|\\.)*)')"));
    QList<DesktopShortcut> found;
    for (const QByteArray &raw : listing.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const QList<QStringView> fields = QStringView(line).split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 3)
            continue;
        const QString key = fields[1].toString();
        // A line is schema, key and value, and the value may itself contain blanks, as in
        // ['<Super>Up', '<Alt>F10']. The third field only marks where it starts; the offset is
        // valid because the fields are views into `line`.
        const QStringView value = QStringView(line).mid(fields[2].data() - line.constData());
        auto it = quoted.globalMatch(value.toString());
        // A key with several accelerators gives one entry for each. Strings that gtkAccelerator
        // cannot read are passed over.
        while (it.hasNext())
            if (const std::optional<Keys> keys = gtkAccelerator(it.next().captured(1)))
                found << named(QStringLiteral("GNOME"), key, *keys);
    }
    return found;
}

QList<KdeEntry> kdeEntries(const QByteArray &kglobalshortcutsrc)
{
    QList<KdeEntry> found;
    QString group, component;
    bool isLauncher = false;
    // Index of the current section's first entry, needed to rename entries already stored when the
    // friendly name comes after them.
    qsizetype sectionStart = 0;
    for (const QByteArray &raw : kglobalshortcutsrc.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // "[services][org.kde.spectacle.desktop]": the last group names the component.
            group = line.mid(line.lastIndexOf(u'[') + 1).chopped(1);
            component = group;
            isLauncher = line.startsWith(QLatin1String("[services]["));
            sectionStart = found.size();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // An empty component means no section has begun, and such entries belong to nobody.
        if (line.isEmpty() || line.startsWith(u'#') || equals <= 0 || component.isEmpty())
            continue;
        const QString entry = line.first(equals).trimmed();
        const QString value = line.mid(equals + 1);
        if (entry == u"_k_friendly_name") {
            for (qsizetype i = sectionStart; i < found.size(); ++i)
                found[i].component = value;
            component = value;
            continue;
        }
        if (entry.startsWith(u"_k_"))
            continue;
        // active,default,friendly name; several active shortcuts are tab-separated. A launcher's
        // entry holds only its keys.
        const QList<QStringView> fields = QStringView(value).split(u',');
        QString action = entry;
        if (fields.size() >= 3) {
            // Takes everything from the third field on, because a friendly name may contain
            // commas. In "Meta+Q,none,Move, resize" that field starts at 12, and the action
            // becomes "Move, resize".
            const qsizetype friendlyAt = fields[2].data() - value.constData();
            if (const QString friendly = value.mid(friendlyAt).trimmed(); !friendly.isEmpty())
                action = friendly;
        } else if (!isLauncher) {
            continue;
        }
        QString active = fields[0].toString();
        // The file spells the tab as a backslash and "t"; with real tabs, one split handles both
        // forms.
        active.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
        for (const QStringView one : QStringView(active).split(u'\t', Qt::SkipEmptyParts)) {
            // "none" means that no key is assigned.
            if (one.trimmed() == u"none")
                continue;
            if (const std::optional<Keys> keys = qtKeys(one))
                found << KdeEntry{group, component, action, *keys};
        }
    }
    return found;
}

QList<DesktopShortcut> kde(const QByteArray &kglobalshortcutsrc)
{
    QList<DesktopShortcut> found;
    for (const KdeEntry &e : kdeEntries(kglobalshortcutsrc))
        found << named(e.component, e.action, e.keys);
    return found;
}

QList<DesktopShortcut> xfce(const QByteArray &channel)
{
    struct Group {
        QList<DesktopShortcut> defaults, custom;
        bool hasCustom = false;
    };
    if (channel.trimmed().isEmpty())
        return {};
    QList<Group> groups;
    // Size 1 is a group, size 2 its "default" or "custom" set, size 3 a key whose name is the
    // accelerator and whose value is the action.
    QStringList path; // property names from the channel down
    QXmlStreamReader xml(channel);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == u"property") {
            const QString name = xml.attributes().value(QLatin1String("name")).toString();
            // Every property is pushed, even one no branch uses, because each end tag pops one;
            // otherwise the levels would shift.
            path << name;
            if (path.size() == 1)
                groups.append(Group{});
            else if (path.size() == 2 && name == u"custom" && !groups.isEmpty())
                groups.back().hasCustom = true;
            else if (path.size() == 3 && !groups.isEmpty() && xml.attributes().value(QLatin1String("type")) == u"string")
                if (const std::optional<Keys> keys = gtkAccelerator(name)) {
                    const DesktopShortcut shortcut =
                        named(QStringLiteral("Xfce"), xml.attributes().value(QLatin1String("value")).toString(), *keys);
                    if (path[1] == u"custom")
                        groups.back().custom << shortcut;
                    else if (path[1] == u"default")
                        groups.back().defaults << shortcut;
                }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"property" && !path.isEmpty()) {
            path.removeLast();
        }
    }
    if (xml.hasError()) {
        qCWarning(lcPlatform) << "Xfce's keyboard shortcuts are not well-formed:" << xml.errorString();
        return {};
    }
    QList<DesktopShortcut> found;
    // The choice is made after parsing, since a custom set may follow the defaults in the file.
    for (const Group &group : groups)
        found << (group.hasCustom ? group.custom : group.defaults);
    return found;
}

QHash<Shortcut, DesktopShortcut> combos(const QList<DesktopShortcut> &shortcuts, const Keymap &keymap)
{
    QHash<Shortcut, DesktopShortcut> named;
    for (const DesktopShortcut &shortcut : shortcuts)
        if (const std::optional<Shortcut> combo = Shortcut::onKeyboard(shortcut.keysym, shortcut.modifiers, keymap))
            if (!named.contains(*combo))
                named.insert(*combo, shortcut);
    return named;
}

QString actionTitle(const DesktopShortcut &shortcut)
{
    if (shortcut.component != u"Openbox")
        return shortcut.action;
    // openbox's action names are its configuration's words; the user reads them in our language.
    static const QHash<QString, const char *> titles{
        {"showmenu", LK("窗口菜单")},
        {"close", LK("关闭窗口")},
        {"iconify", LK("最小化窗口")},
        {"maximize", LK("最大化窗口")},
        {"togglemaximize", LK("最大化或还原窗口")},
        {"togglefullscreen", LK("全屏或还原窗口")},
        {"nextwindow", LK("切换到下一个窗口")},
        {"previouswindow", LK("切换到上一个窗口")},
        {"gotodesktop", LK("切换桌面")},
        {"sendtodesktop", LK("把窗口移到另一个桌面")},
        {"toggleshowdesktop", LK("显示桌面")},
        {"reconfigure", LK("重新载入窗口管理器设置")},
        {"restart", LK("重新启动窗口管理器")},
        {"exit", LK("退出窗口管理器")},
        {"toggleshade", LK("卷起或展开窗口")},
        {"togglealwaysontop", LK("窗口置顶或取消置顶")},
        {"move", LK("移动窗口")},
        {"resize", LK("调整窗口大小")},
    };
    const auto it = titles.constFind(shortcut.action.toLower());
    // Names not in the table are returned unchanged, among them the command line that openbox()
    // puts in place of "Execute".
    return it != titles.cend() ? L(*it) : shortcut.action;
}

} // namespace DesktopShortcuts
