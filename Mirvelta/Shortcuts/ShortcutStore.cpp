/*
 * Reads and writes the shortcut maps in the settings and brings older data up to the present form.
 * loadShortcuts() decodes the stored value whole or not at all, renames old dismissals, moves
 * former defaults to the current ones, gives missing actions a shortcut and saves the result if a
 * repair calls for it. The order matters: dismissals are compared with the shortcuts as they were
 * stored, and free variants are sought only after the upgrades. Both stored forms key their
 * entries by the action's raw value.
 */
#include "Shortcuts/ShortcutStore.h"

#include "Commands/CommandJson.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Settings/Settings.h"
#include "Shortcuts/NumericShortcutForm.h"
#include "Shortcuts/ShortcutConflictCheck.h"

#include <map>
#include <nlohmann/json.hpp>
#include <QRegularExpression>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

// Written at every load. Raising it does not move any defaults by itself: the upgrade in
// loadShortcuts() has its own test for versions up to 1.
constexpr int currentDefaultsVersion = 2;

// An action's raw value read from a member name: decimal digits with an optional sign.
std::optional<int> rawValueOf(const QString &name)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(name).hasMatch())
        return std::nullopt;
    // The pattern admits any number of digits, so a value too large for an int is caught here and
    // counts as unreadable.
    bool ok = false;
    const int v = name.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Keyed by raw value and not by action, so entries that match no action stay in the count that
// loadShortcuts() compares with its result.
struct Stored {
    std::map<int, Shortcut> shortcuts;
    // They were read from the numeric form, which is written again as text.
    bool numeric = false;
    // The numeric form's names of the shortcuts, as dismissed conflicts give them.
    std::map<int, QString> dismissalNames;
};

// The numeric form: JSON text of an object from raw value to key code, flags and label.
Stored decodeNumeric(const QVariant &value)
{
    const std::optional<nlohmann::json> root = CommandJson::parse(value.toByteArray());
    if (!root || !root->is_object())
        return {};
    Stored stored;
    for (auto it = root->begin(); it != root->end(); ++it) {
        const std::optional<int> raw = rawValueOf(QString::fromStdString(it.key()));
        const std::optional<Shortcut> shortcut = NumericShortcutForm::decode(it.value());
        // One bad member discards the whole object, so a half-read map never passes for the user's
        // choice.
        if (!raw || !shortcut)
            return {};
        // Names such as "+1" and "1" give the same raw value; the one visited later wins.
        stored.shortcuts.insert_or_assign(*raw, *shortcut);
        // Filled in step with shortcuts, so the at() in renameNumericDismissals() finds a name for
        // every numeric entry.
        stored.dismissalNames.insert_or_assign(*raw, *NumericShortcutForm::dismissalName(it.value()));
    }
    // Stays false for an empty object, which has nothing to be written again as text.
    stored.numeric = !stored.shortcuts.empty();
    return stored;
}

// The text form: a dictionary from raw value to a shortcut's text.
std::map<int, Shortcut> decodeText(const QVariantMap &map)
{
    std::map<int, Shortcut> stored;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const std::optional<int> raw = rawValueOf(it.key());
        // The type is checked first because QVariant would turn a number into a string as well;
        // such an entry makes the map unreadable instead.
        const std::optional<Shortcut> shortcut =
            it.value().typeId() == QMetaType::QString ? Shortcut::fromText(it.value().toString()) : std::nullopt;
        if (!raw || !shortcut)
            return {};
        stored.insert_or_assign(*raw, *shortcut);
    }
    return stored;
}

// The stored map; empty when absent or when any part of it cannot be read, which the user is not
// told about: the defaults stand in until the next save.
Stored decodeStored(const QVariant &value)
{
    Stored stored;
    if (value.typeId() == QMetaType::QVariantMap)
        stored.shortcuts = decodeText(value.toMap());
    else if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        stored = decodeNumeric(value);
    // An absent value is an invalid QVariant, so a first launch logs nothing.
    if (stored.shortcuts.empty() && value.isValid())
        qCWarning(lcSettings) << "stored shortcuts are unreadable; the defaults are used";
    return stored;
}

// Dismissed conflicts of older versions name their shortcut in the numeric form
// ("1:0:2048:name"). A dismissal of the shortcut the action held then names it by its text; the
// others were of shortcuts no action held any more, and go.
void renameNumericDismissals(QSettings &preferences, const Stored &stored)
{
    const QString key = QLatin1String(ShortcutConflictCheck::dismissedKey);
    const QVariant value = preferences.value(key);
    if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantList)
        return;
    // "1:0:2048:name" splits into the raw value "1", the shortcut's name "0:2048" and the rest,
    // "name". The rest may hold colons and line breaks of its own.
    static const QRegularExpression numeric(QStringLiteral("^([0-9]+):([0-9]+:[0-9]+):(.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    QStringList kept;
    bool renamed = false;
    for (const QString &dismissal : value.toStringList()) {
        const QRegularExpressionMatch m = numeric.match(dismissal);
        // Entries not in the numeric form are kept as they are, so running this at every load does
        // no harm to renamed ones.
        if (!m.hasMatch()) {
            kept << dismissal;
            continue;
        }
        renamed = true;
        const int raw = m.captured(1).toInt();
        const std::optional<CaptureAction> action = CaptureAction::fromRawValue(raw);
        if (!action)
            continue;
        const auto held = stored.shortcuts.find(raw);
        // The action's shortcut is already stored as text, so there is no numeric name left to
        // compare the dismissal with, and it goes.
        if (held != stored.shortcuts.end() && !stored.numeric)
            continue;
        // An action without a stored entry was on its default, so the numeric name of the default
        // is compared and the default's text is used for the new name.
        const bool numericEntry = held != stored.shortcuts.end();
        const QString name =
            numericEntry ? stored.dismissalNames.at(raw) : NumericShortcutForm::defaultDismissalName(raw);
        if (m.captured(2) != name)
            continue;
        const Shortcut shortcut = numericEntry ? held->second : ShortcutStore::defaultShortcut(*action);
        kept << QStringLiteral("%1:%2:%3").arg(raw).arg(shortcut.text(), m.captured(3));
    }
    // Without a numeric dismissal the settings are not written.
    if (!renamed)
        return;
    kept.sort();
    preferences.setValue(key, kept);
}

bool isTaken(const ShortcutMap &shortcuts, const Shortcut &combination)
{
    for (const Shortcut &s : shortcuts) {
        if (s == combination)
            return true;
    }
    return false;
}

// The default, or the first variant of it that no action holds; the default again when all are held.
Shortcut freeVariant(const ShortcutMap &shortcuts, const Shortcut &preferred)
{
    if (!isTaken(shortcuts, preferred))
        return preferred;
    const Qt::KeyboardModifiers m = preferred.modifiers();
    const Qt::KeyboardModifiers super = Qt::MetaModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    QList<Shortcut> candidates;
    // For Alt+A the order is Super+Alt+A, Alt+Shift+A, Super+Alt+Shift+A, Ctrl+Alt+A,
    // Ctrl+Shift+A. The last one drops the preferred modifiers altogether.
    for (Qt::KeyboardModifiers modifiers : {m | super, m | shift, m | super | shift, m | ctrl, shift | ctrl}) {
        const Shortcut candidate(preferred.keysym(), modifiers);
        // Adding a modifier the default already has changes nothing, and two variants can
        // coincide: from Shift alone, the last two are both Ctrl+Shift.
        if (candidate != preferred && !candidates.contains(candidate))
            candidates.append(candidate);
    }
    for (const Shortcut &candidate : candidates) {
        if (!isTaken(shortcuts, candidate))
            return candidate;
    }
    return preferred;
}

} // namespace

Shortcut ShortcutStore::defaultShortcut(CaptureAction action)
{
    const auto alt = [](quint32 keysym) { return Shortcut(keysym, Qt::AltModifier); };
    switch (action) {
    case CaptureAction::quickCopy: return alt(XKB_KEY_a);
    case CaptureAction::quickSave: return alt(XKB_KEY_s);
    case CaptureAction::quickEdit: return alt(XKB_KEY_f);
    case CaptureAction::quickPin: return alt(XKB_KEY_d);
    case CaptureAction::quickText: return alt(XKB_KEY_w);
    case CaptureAction::scrollCopy: return alt(XKB_KEY_z);
    case CaptureAction::scrollSave: return alt(XKB_KEY_x);
    case CaptureAction::record: return alt(XKB_KEY_r);
    case CaptureAction::history: return alt(XKB_KEY_v);
    }
    // A new action needs a case here and in legacyDefaultShortcut(); running past the switch is
    // undefined behaviour.
    Q_UNREACHABLE();
}

Shortcut ShortcutStore::legacyDefaultShortcut(CaptureAction action)
{
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    switch (action) {
    case CaptureAction::quickCopy: return Shortcut(XKB_KEY_7, ctrlShift);
    case CaptureAction::quickSave: return Shortcut(XKB_KEY_8, ctrlShift);
    case CaptureAction::quickPin: return Shortcut(XKB_KEY_9, ctrlShift);
    case CaptureAction::quickText: return Shortcut(XKB_KEY_0, ctrlShift);
    case CaptureAction::scrollCopy: return Shortcut(XKB_KEY_7, ctrlShift | Qt::AltModifier);
    case CaptureAction::scrollSave: return Shortcut(XKB_KEY_8, ctrlShift | Qt::AltModifier);
    // These have the same default in both generations, so the upgrade loop passes over them.
    case CaptureAction::quickEdit:
    case CaptureAction::record:
    case CaptureAction::history: return defaultShortcut(action);
    }
    Q_UNREACHABLE();
}

ShortcutStore::LoadedShortcuts ShortcutStore::loadShortcuts()
{
    const Stored read = decodeStored(m_preferences.value(QLatin1String(shortcutsKey)));
    const std::map<int, Shortcut> &stored = read.shortcuts;
    // Runs before the upgrades, while the entries are still those the dismissals were made
    // against.
    renameNumericDismissals(m_preferences, read);
    ShortcutMap result;
    for (CaptureAction action : CaptureAction::allCases()) {
        // Stored raw values that belong to no action are left behind here.
        if (const auto it = stored.find(action.rawValue()); it != stored.end())
            result.insert(action, it->second);
    }

    QStringList upgrades;
    // A missing version counts as 0 and so as the oldest defaults.
    const qint64 version = Settings::integer(m_preferences.value(QLatin1String(shortcutDefaultsKey))).value_or(0);
    if (!stored.empty() && version <= 1) {
        for (CaptureAction action : CaptureAction::allCases()) {
            const Shortcut current = defaultShortcut(action);
            const Shortcut former = legacyDefaultShortcut(action);
            const auto it = result.constFind(action);
            // Only an action still on its former default moves, and only if the new one is free.
            // Quick copy on Ctrl+Shift+7 becomes Alt+A, but keeps Ctrl+Shift+7 if another action
            // already has Alt+A.
            if (former == current || it == result.cend() || *it != former || isTaken(result, current))
                continue;
            result.insert(action, current);
            upgrades.append(action.menuTitle() + u' ' + current.display());
        }
    }
    // Written even when nothing was stored or moved. A user who later picks a former default on
    // purpose, such as Ctrl+Shift+7, then keeps it at the next load.
    m_preferences.setValue(QLatin1String(shortcutDefaultsKey), currentDefaultsVersion);

    QStringList reassignments;
    for (CaptureAction action : CaptureAction::allCases()) {
        if (result.contains(action))
            continue;
        const Shortcut preferred = defaultShortcut(action);
        // Looks at stored, upgraded and already assigned shortcuts alike. If quick save is stored
        // as Alt+A and quick copy is missing, quick copy gets Super+Alt+A.
        const Shortcut given = freeVariant(result, preferred);
        result.insert(action, given);
        if (given != preferred)
            reassignments.append(L("「%@」改用 %@", action.menuTitle(), given.display()));
    }

    // Saves when the numeric form must become text, when the number of entries changed or when a
    // default moved. With nothing readable stored, the defaults are returned without being
    // written.
    if (!stored.empty() && (read.numeric || qsizetype(stored.size()) != result.size() || !upgrades.isEmpty()))
        saveShortcuts(result);

    LoadedShortcuts loaded{result, std::nullopt};
    // At most one notice is returned; upgrades take precedence over reassignments.
    if (!upgrades.isEmpty())
        loaded.toastMessage = L("快捷键改成了更好按的两键组合：%@", upgrades.join(L("，")));
    else if (!reassignments.isEmpty())
        loaded.toastMessage = L("快捷键已被占用：%@，可在设置中修改", reassignments.join(L("，")));
    return loaded;
}

void ShortcutStore::saveShortcuts(const ShortcutMap &shortcuts)
{
    // A dictionary of texts, the type by which decodeStored() tells this form from the numeric
    // one.
    QVariantMap stored;
    for (auto it = shortcuts.cbegin(); it != shortcuts.cend(); ++it)
        stored.insert(QString::number(it.key().rawValue()), it.value().text());
    m_preferences.setValue(QLatin1String(shortcutsKey), stored);
}

ShortcutStore::LoadedEditorKeys ShortcutStore::loadEditorKeys()
{
    const EditorKeyBindings::Loaded loaded = EditorKeyBindings::load(m_preferences.value(QLatin1String(editorKeysKey)));
    // Writes repaired bindings back at once, so the next load starts from them.
    if (loaded.needsSave)
        saveEditorKeys(loaded.keys);
    return {loaded.keys, loaded.toastMessage};
}

void ShortcutStore::saveEditorKeys(const EditorKeyMap &keys)
{
    m_preferences.setValue(QLatin1String(editorKeysKey), EditorKeyBindings::encode(keys));
}
