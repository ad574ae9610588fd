/*
 * Turns the text of other programs' configurations into AppShortcut entries, and those into a map
 * from key combination to the programs holding it. The readers cut the bytes into lines, or let
 * kdeEntries do it, pick out the key texts and pass them to plusKeys or to a parser in
 * DesktopShortcuts; a text that gives no Keys is dropped without a report. combos comes last and
 * needs the Keymap, because the readers know only keysyms and modifiers. The one state carried
 * between calls is tiling's variables, which the caller owns and hands on from one configuration
 * to the next.
 */
#include "Shortcuts/AppShortcuts.h"

#include "Shortcuts/Keymap.h"

#include <algorithm>
#include <QMap>
#include <QSet>

namespace {

using DesktopShortcuts::Keys;

// "Control+Alt + a", "super + Return", "$mod+Shift+q": modifiers and a keysym name joined by '+'.
std::optional<Keys> plusKeys(QStringView text, bool metaIsSuper)
{
    // The last part is the key and those before it are modifiers: "Control+Alt + a" gives Control
    // and Alt with the keysym of "a", 0x61.
    const QList<QStringView> parts = text.split(u'+');
    Keys keys{0, {}};
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const std::optional<Qt::KeyboardModifier> modifier =
            DesktopShortcuts::modifierNamed(parts[i].trimmed(), metaIsSuper);
        // One unknown modifier refuses the whole text, since leaving it out would report a
        // combination the program does not hold.
        if (!modifier)
            return std::nullopt;
        keys.modifiers |= *modifier;
    }
    // split() yields at least one part even for empty text, so back() is valid; keysymNamed then
    // refuses the empty name.
    const std::optional<quint32> sym = DesktopShortcuts::keysymNamed(parts.back().trimmed());
    if (!sym)
        return std::nullopt;
    keys.keysym = *sym;
    return keys;
}

// sxhkd's "{_,shift + }{1-3}": every spelling the braces stand for, "_" for none and "a-z" for a
// range, at most `budget` of them.
void expandBraces(const QString &text, QStringList &out, int &budget)
{
    // Replaces the first pair of braces by each of its choices and recurses for the next pair.
    // "super + {_,shift + }{1-3}" has 2 choices, then 3, and gives 6 spellings from "super + 1" to
    // "super + shift + 3".
    const qsizetype open = text.indexOf(u'{');
    const qsizetype close = open < 0 ? -1 : text.indexOf(u'}', open);
    // No complete pair is left, so the text is one finished spelling. The budget is spent only
    // here, which makes it a limit on results and not on recursion steps.
    if (open < 0 || close < 0) {
        if (budget-- > 0)
            out << text;
        return;
    }
    const QString head = text.left(open), tail = text.mid(close + 1);
    for (const QString &option : text.mid(open + 1, close - open - 1).split(u',')) {
        const QString o = option.trimmed();
        // A range has one character on each side of '-' in ascending order, so "1-3" becomes 1, 2
        // and 3.
        QStringList choices;
        if (o == u"_")
            choices << QString();
        else if (o.size() == 3 && o[1] == u'-' && o[0] < o[2] && o[0].isLetterOrNumber() && o[2].isLetterOrNumber())
            for (char16_t c = o[0].unicode(); c <= o[2].unicode(); ++c)
                choices << QString(QChar(c));
        else
            choices << option;
        for (const QString &choice : std::as_const(choices)) {
            // Choices multiply from pair to pair, so a short line can stand for a huge number of
            // spellings; a spent budget has to end the loops at every level.
            if (budget <= 0)
                return;
            expandBraces(head + choice + tail, out, budget);
        }
    }
}

// Expects a line without leading blanks: an indented '#' is not recognised here.
bool isComment(QStringView line) { return line.isEmpty() || line.startsWith(u'#'); }

// A GVariant string as dconf writes it: 'text', with backslash escapes.
QString unquoted(QStringView value)
{
    value = value.trimmed();
    // Text without a matching pair of quotes comes back as it is, apart from the trimming. The
    // size test keeps a lone quote from counting as both ends.
    if (value.size() < 2 || value.front() != value.back() || (value.front() != u'\'' && value.front() != u'"'))
        return value.toString();
    QString text;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        // A backslash gives way to the character after it, so 'it\'s' becomes it's. The bound
        // keeps the step from landing on the closing quote; a backslash right before that quote
        // stays as text.
        if (value[i] == u'\\' && i + 2 < value.size())
            ++i;
        text += value[i];
    }
    return text;
}

// KDE's own components; every other entry of its shortcut file belongs to an application.
bool isKdeComponent(const QString &group)
{
    // Names are compared exactly with KdeEntry::group, the last bracket of a section header, so
    // components and launchers under [services] can share one set.
    static const QSet<QString> own{"kwin",
                                   "plasmashell",
                                   "ksmserver",
                                   "kaccess",
                                   "kded5",
                                   "kded6",
                                   "mediacontrol",
                                   "org_kde_powerdevil",
                                   "kcm_touchpad",
                                   "KDE Keyboard Layout Switcher",
                                   "khotkeys",
                                   "kmix",
                                   "org.kde.krunner.desktop",
                                   "org.kde.plasma.emojier.desktop"};
    return own.contains(group);
}

} // namespace

namespace AppShortcuts {

QList<AppShortcut> xbindkeys(const QByteArray &rc)
{
    QList<AppShortcut> found;
    int budget = valueBudget;
    // True from a quoted command until the next line that is neither blank nor a comment, which is
    // taken as its keys.
    bool afterCommand = false;
    for (const QByteArray &raw : rc.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // The order of the tests matters: blank and comment lines do not use up the budget.
        if (isComment(line) || budget-- <= 0)
            continue;
        if (line.startsWith(u'"')) {
            afterCommand = true;
            continue;
        }
        if (!afterCommand)
            continue;
        // One command has one line of keys; further unquoted lines are skipped until another
        // quoted line appears.
        afterCommand = false;
        QStringList parts;
        // "Release" says when the key fires and is no modifier. plusKeys would refuse it, so
        // "Release+Control + a" is joined again as "Control+a".
        for (const QString &part : line.split(u'+'))
            if (const QString p = part.trimmed(); p.compare(u"Release", Qt::CaseInsensitive) != 0)
                parts << p;
        if (const std::optional<Keys> keys = plusKeys(parts.join(u'+'), false))
            found << AppShortcut{QStringLiteral("xbindkeys"), *keys};
    }
    return found;
}

QList<AppShortcut> sxhkd(const QByteArray &rc)
{
    QList<AppShortcut> found;
    // Counts expanded spellings rather than lines, because expandBraces does the subtracting.
    int budget = valueBudget;
    for (const QByteArray &raw : rc.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line[0].isSpace() || isComment(line) || budget <= 0)
            continue;
        // "super + a ; b": the chain starts with a chord that is held at all times.
        QString chord = line.section(u';', 0, 0).trimmed();
        // These marks say how the daemon treats the event, not which keys are pressed, and would
        // spoil the keysym name.
        chord.remove(u'@').remove(u'~');
        QStringList spellings;
        expandBraces(chord, spellings, budget);
        for (const QString &spelling : std::as_const(spellings))
            if (const std::optional<Keys> keys = plusKeys(spelling, false))
                found << AppShortcut{QStringLiteral("sxhkd"), *keys};
    }
    return found;
}

TilingConfig tiling(const QByteArray &config, const QString &program, QHash<QString, QString> &variables)
{
    TilingConfig found;
    int budget = valueBudget;
    // Above 0 while inside a mode block. The opening line makes it 1, a nested '{' adds 1, and the
    // matching '}' brings it back to 0.
    int modeDepth = 0;
    for (const QByteArray &raw : config.split('\n')) {
        const QString line = QString::fromUtf8(raw).simplified();
        if (isComment(line) || budget-- <= 0)
            continue;
        QStringList words = line.split(u' ');
        // A mode's keys act only while the mode is on.
        if (words[0] == u"mode" && line.endsWith(u'{')) {
            ++modeDepth;
            continue;
        }
        if (modeDepth > 0) {
            modeDepth += int(line.count(u'{')) - int(line.count(u'}'));
            continue;
        }
        if (words[0] == u"set" && words.size() >= 3 && words[1].startsWith(u'$')) {
            // A binding sees the variables set above it and those the caller passed in; a later
            // `set` of the same name replaces the value.
            variables.insert(words[1], words.mid(2).join(u' '));
            continue;
        }
        if (words[0] == u"include" && words.size() >= 2) {
            found.includes << words.mid(1).join(u' ');
            continue;
        }
        if (words[0] != u"bindsym")
            continue;
        words.removeFirst();
        // Options such as --release stand between `bindsym` and its keys. Everything after the
        // keys is the command and is ignored.
        while (!words.isEmpty() && words[0].startsWith(QLatin1String("--")))
            words.removeFirst();
        if (words.isEmpty())
            continue;
        QString keys = words[0];
        // The longest names first, so that $mod does not eat the start of $modifier.
        QStringList names = variables.keys();
        // The order among names of equal length does not matter, as neither can be the start of
        // the other.
        std::ranges::sort(names, [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (const QString &name : std::as_const(names))
            keys.replace(name, variables.value(name));
        if (const std::optional<Keys> combo = plusKeys(keys, false))
            found.shortcuts << AppShortcut{program, *combo};
    }
    return found;
}

QList<AppShortcut> gnomeCustom(const QByteArray &dump)
{
    struct Binding {
        QString name, keys;
    };
    QMap<QString, Binding> bindings; // in the order of their paths
    QStringList listed;
    // Tells an absent list from an empty one: without the entry every binding counts, while an
    // empty list means none does.
    bool hasList = false;
    QString group;
    int budget = valueBudget;
    for (const QByteArray &raw : dump.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (isComment(line) || budget-- <= 0)
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // The root section is "/", and a binding's section is a relative path such as
            // "custom-keybindings/custom0".
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString entry = line.left(equals), value = line.mid(equals + 1);
        if (group == u"/" && entry == u"custom-keybindings") {
            hasList = true;
            static const QRegularExpression path(QStringLiteral("'([^']*)'"));
            for (auto it = path.globalMatch(value); it.hasNext();)
                listed << it.next().captured(1);
        } else if (group.startsWith(QLatin1String("custom-keybindings/"))) {
            if (entry == u"name")
                bindings[group].name = unquoted(value);
            else if (entry == u"binding")
                bindings[group].keys = unquoted(value);
        }
    }
    // Filtering waits until the whole dump is read, so the list and the bindings may come in
    // either order.
    QList<AppShortcut> found;
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it) {
        // Only the bindings the list holds are in force.
        const QString path = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/%1/").arg(it.key());
        if (hasList && !listed.contains(path))
            continue;
        // A binding without keys has an empty text, which gtkAccelerator refuses. Without a name,
        // the last part of its path, such as "custom0", stands in.
        if (const std::optional<Keys> keys = DesktopShortcuts::gtkAccelerator(it->keys))
            found << AppShortcut{it->name.isEmpty() ? it.key().section(u'/', -1) : it->name, *keys};
    }
    return found;
}

QList<AppShortcut> kdeApplications(const QByteArray &kglobalshortcutsrc)
{
    QList<AppShortcut> found;
    for (const DesktopShortcuts::KdeEntry &e : DesktopShortcuts::kdeEntries(kglobalshortcutsrc)) {
        // The limit counts shortcuts already accepted, so KDE's own entries do not use it up.
        if (isKdeComponent(e.group) || found.size() >= valueBudget)
            continue;
        // "org.kde.spectacle.desktop" without a friendly name reads as "spectacle".
        QString name = e.component;
        // kdeEntries leaves the component equal to the group when it finds no friendly name, so a
        // real friendly name is not cut. 8 is the length of ".desktop".
        if (name == e.group && name.endsWith(QLatin1String(".desktop")))
            name = name.chopped(8).section(u'.', -1);
        found << AppShortcut{name, e.keys};
    }
    return found;
}

QList<AppShortcut> iniHotKeys(const QByteArray &ini, const QString &program, const QRegularExpression &entry)
{
    QList<AppShortcut> found;
    int budget = valueBudget;
    for (const QByteArray &raw : ini.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        // Section headers without '=' drop out here and are not remembered, so `entry` applies in
        // every section.
        if (equals <= 0 || line.startsWith(u'#') || line.startsWith(u';') || budget-- <= 0)
            continue;
        // hasMatch() is also true for a match inside the name; a caller that wants the whole name
        // must anchor the pattern.
        if (!entry.match(line.left(equals).trimmed()).hasMatch())
            continue;
        for (const QString &one : line.mid(equals + 1).split(u',', Qt::SkipEmptyParts)) {
            const QString text = one.trimmed();
            const std::optional<Keys> keys =
                text.startsWith(u'<') ? DesktopShortcuts::gtkAccelerator(text) : DesktopShortcuts::qtKeys(text);
            if (keys)
                found << AppShortcut{program, *keys};
        }
    }
    return found;
}

QHash<Shortcut, QStringList> combos(const QList<AppShortcut> &shortcuts, const Keymap &keymap)
{
    QHash<Shortcut, QStringList> apps;
    for (const AppShortcut &shortcut : shortcuts)
        if (const std::optional<Shortcut> combo =
                Shortcut::onKeyboard(shortcut.keys.keysym, shortcut.keys.modifiers, keymap)) {
            // operator[] creates an empty list for a new combination. Names keep the order of the
            // input, and a program that binds the same keys twice is listed once.
            QStringList &names = apps[*combo];
            if (!names.contains(shortcut.program))
                names << shortcut.program;
        }
    return apps;
}

} // namespace AppShortcuts
