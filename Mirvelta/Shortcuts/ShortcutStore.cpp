#include "Shortcuts/ShortcutStore.h"

#include "Commands/CommandJson.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Settings/Settings.h"
#include "Shortcuts/KeyCodeMap.h"

#include <map>
#include <QRegularExpression>

namespace {

constexpr int currentDefaultsVersion = 2;

using namespace KeyCodeMap;

// An action's raw value read from a member name: decimal digits with an optional sign.
std::optional<int> rawValueOf(const std::string &name)
{
    const QString text = QString::fromStdString(name);
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::map<int, Shortcut> decodeStoredOrNothing(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        return {};
    const std::optional<nlohmann::json> root = CommandJson::parse(value.toByteArray());
    if (!root || !root->is_object())
        return {};
    std::map<int, Shortcut> stored;
    for (auto it = root->begin(); it != root->end(); ++it) {
        const std::optional<int> raw = rawValueOf(it.key());
        const std::optional<Shortcut> shortcut = Shortcut::fromJson(it.value());
        if (!raw || !shortcut)
            return {};
        stored.insert_or_assign(*raw, *shortcut);
    }
    return stored;
}

// The stored map; empty when absent or when any part of it cannot be read, which the user is not
// told about: the defaults stand in until the next save.
std::map<int, Shortcut> decodeStored(const QVariant &value)
{
    std::map<int, Shortcut> stored = decodeStoredOrNothing(value);
    if (stored.empty() && value.isValid())
        qCWarning(lcSettings) << "stored shortcuts are unreadable; the defaults are used";
    return stored;
}

bool isTaken(const ShortcutMap &shortcuts, const Shortcut &combination)
{
    for (const Shortcut &s : shortcuts) {
        if (s.sameCombination(combination))
            return true;
    }
    return false;
}

// The default, or the first variant of it that no action holds; the default again when all are held.
Shortcut freeVariant(const ShortcutMap &shortcuts, const Shortcut &preferred)
{
    if (!isTaken(shortcuts, preferred))
        return preferred;
    const quint32 f = preferred.flags();
    QList<Shortcut> candidates;
    for (quint32 flags : {f | control, f | shift, f | control | shift, f | command, quint32(shift | command)}) {
        const Shortcut candidate(preferred.keyCode(), flags, preferred.key());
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
    switch (action) {
    case CaptureAction::quickCopy: return Shortcut(0, option, QStringLiteral("A"));
    case CaptureAction::quickSave: return Shortcut(1, option, QStringLiteral("S"));
    case CaptureAction::quickEdit: return Shortcut(3, option, QStringLiteral("F"));
    case CaptureAction::quickPin: return Shortcut(2, option, QStringLiteral("D"));
    case CaptureAction::quickText: return Shortcut(13, option, QStringLiteral("W"));
    case CaptureAction::scrollCopy: return Shortcut(6, option, QStringLiteral("Z"));
    case CaptureAction::scrollSave: return Shortcut(7, option, QStringLiteral("X"));
    case CaptureAction::record: return Shortcut(15, option, QStringLiteral("R"));
    case CaptureAction::history: return Shortcut(9, option, QStringLiteral("V"));
    }
    Q_UNREACHABLE();
}

Shortcut ShortcutStore::legacyDefaultShortcut(CaptureAction action)
{
    switch (action) {
    case CaptureAction::quickCopy: return Shortcut(26, shift | command, QStringLiteral("7"));
    case CaptureAction::quickSave: return Shortcut(28, shift | command, QStringLiteral("8"));
    case CaptureAction::quickPin: return Shortcut(25, shift | command, QStringLiteral("9"));
    case CaptureAction::quickText: return Shortcut(29, shift | command, QStringLiteral("0"));
    case CaptureAction::scrollCopy: return Shortcut(26, option | shift | command, QStringLiteral("7"));
    case CaptureAction::scrollSave: return Shortcut(28, option | shift | command, QStringLiteral("8"));
    case CaptureAction::quickEdit:
    case CaptureAction::record:
    case CaptureAction::history: return defaultShortcut(action);
    }
    Q_UNREACHABLE();
}

ShortcutStore::LoadedShortcuts ShortcutStore::loadShortcuts()
{
    const std::map<int, Shortcut> stored = decodeStored(m_preferences.value(QLatin1String(shortcutsKey)));
    ShortcutMap result;
    for (CaptureAction action : CaptureAction::allCases()) {
        if (const auto it = stored.find(action.rawValue()); it != stored.end())
            result.insert(action, it->second);
    }

    QStringList upgrades;
    const qint64 version = Settings::integer(m_preferences.value(QLatin1String(shortcutDefaultsKey))).value_or(0);
    if (!stored.empty() && version <= 1) {
        for (CaptureAction action : CaptureAction::allCases()) {
            const Shortcut current = defaultShortcut(action);
            const Shortcut former = legacyDefaultShortcut(action);
            const auto it = result.constFind(action);
            if (former == current || it == result.cend() || *it != former || isTaken(result, current))
                continue;
            result.insert(action, current);
            upgrades.append(action.menuTitle() + u' ' + current.display());
        }
    }
    m_preferences.setValue(QLatin1String(shortcutDefaultsKey), currentDefaultsVersion);

    QStringList reassignments;
    for (CaptureAction action : CaptureAction::allCases()) {
        if (result.contains(action))
            continue;
        const Shortcut preferred = defaultShortcut(action);
        const Shortcut given = freeVariant(result, preferred);
        result.insert(action, given);
        if (given != preferred)
            reassignments.append(L("「%@」改用 %@", action.menuTitle(), given.display()));
    }

    if (!stored.empty() && (qsizetype(stored.size()) != result.size() || !upgrades.isEmpty()))
        saveShortcuts(result);

    LoadedShortcuts loaded{result, std::nullopt};
    if (!upgrades.isEmpty())
        loaded.toastMessage = L("快捷键改成了更好按的两键组合：%@", upgrades.join(L("，")));
    else if (!reassignments.isEmpty())
        loaded.toastMessage = L("快捷键已被占用：%@，可在设置中修改", reassignments.join(L("，")));
    return loaded;
}

void ShortcutStore::saveShortcuts(const ShortcutMap &shortcuts)
{
    nlohmann::json coded = nlohmann::json::object();
    for (auto it = shortcuts.cbegin(); it != shortcuts.cend(); ++it)
        coded[std::to_string(it.key().rawValue())] = it.value().toJson();
    m_preferences.setValue(QLatin1String(shortcutsKey), QString::fromUtf8(CommandJson::dump(coded)));
}

ShortcutStore::LoadedEditorKeys ShortcutStore::loadEditorKeys()
{
    const EditorKeyBindings::Loaded loaded = EditorKeyBindings::load(m_preferences.value(QLatin1String(editorKeysKey)));
    if (loaded.needsSave)
        saveEditorKeys(loaded.keys);
    return {loaded.keys, loaded.toastMessage};
}

void ShortcutStore::saveEditorKeys(const EditorKeyMap &keys)
{
    m_preferences.setValue(QLatin1String(editorKeysKey), EditorKeyBindings::encode(keys));
}
