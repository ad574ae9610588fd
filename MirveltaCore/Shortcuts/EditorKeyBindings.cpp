/*
 * Turns the stored value into a usable key map, back into its stored form, and changes single
 * bindings. Loading lays the stored entries over the defaults, moves commands missing from the
 * store off keys that are taken, and only then checks the whole map for duplicates. Assignment
 * swaps keys rather than clearing one, so a map without duplicates stays that way.
 */
#include "Shortcuts/EditorKeyBindings.h"

#include "Localization/Localization.h"
#include "Logging/Logging.h"

#include <algorithm>
#include <QSet>

namespace EditorKeyBindings {

namespace {

bool isDictionaryOfTexts(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = stored.toMap();
    return std::all_of(map.cbegin(), map.cend(), [](const QVariant &v) { return v.typeId() == QMetaType::QString; });
}

// The stored dictionary; empty when it is absent or any value is not a text.
QVariantMap storedDictionary(const QVariant &stored)
{
    if (!stored.isValid())
        return {};
    if (!isDictionaryOfTexts(stored)) {
        qCWarning(lcSettings) << "stored editor keys are unreadable; the defaults are used";
        return {};
    }
    return stored.toMap();
}

std::optional<EditorCommand> boundTo(const EditorKeyMap &keys, const EditorKey &key, EditorCommand except)
{
    // The excepted command is skipped so that its own binding does not count as a conflict.
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (it.key() != except && it.value() == key)
            return it.key();
    }
    return std::nullopt;
}

bool bindsAKeyTwice(const EditorKeyMap &keys)
{
    QSet<QString> seen;
    for (const EditorKey &k : keys) {
        if (seen.contains(k.rawValue()))
            return true;
        seen.insert(k.rawValue());
    }
    return false;
}

std::optional<EditorKey> firstFreeKey(const EditorKeyMap &keys)
{
    // Options are tried in their listed order, so "1" is preferred, then the other digits, then
    // letters.
    for (const EditorKey &option : EditorKey::options()) {
        if (!keys.values().contains(option))
            return option;
    }
    return std::nullopt;
}

} // namespace

Loaded load(const QVariant &stored)
{
    const QVariantMap dictionary = storedDictionary(stored);
    Loaded loaded;
    // With the defaults in place first, the contains test below drops commands that have no
    // default key, and each insert replaces an entry rather than adding one.
    loaded.keys = EditorCommand::defaultKeys();
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        const std::optional<EditorCommand> command = EditorCommand::fromRawValue(it.key());
        const std::optional<EditorKey> key = EditorKey::fromStored(it.value().toString());
        if (command && key && loaded.keys.contains(*command))
            loaded.keys.insert(*command, *key);
    }

    QStringList taken, moves;
    if (!dictionary.isEmpty()) {
        for (EditorCommand command : EditorCommand::configurable()) {
            // The name alone counts as present, even if its key was unusable: that command keeps
            // its default, and a clash is left to the duplicate check below.
            if (dictionary.contains(command.rawValue()))
                continue;
            const EditorKey preferred = *command.defaultKey();
            if (!boundTo(loaded.keys, preferred, command))
                continue;
            const std::optional<EditorKey> free = firstFreeKey(loaded.keys);
            if (!free)
                continue;
            // Inserted at once, so the next search sees this key as taken and two moved commands
            // cannot get the same one.
            loaded.keys.insert(command, *free);
            taken.append(preferred.display());
            moves.append(L("「%@」改用 %@", command.title(), free->display()));
        }
    }

    // Two stored entries can name the same key, and the loop above does not move stored commands.
    // In that case all stored bindings are given up, with no message and no request to save.
    if (bindsAKeyTwice(loaded.keys)) {
        qCWarning(lcSettings) << "stored editor keys bind one key twice; the defaults are used";
        return {EditorCommand::defaultKeys(), std::nullopt, false};
    }
    if (!moves.isEmpty()) {
        loaded.needsSave = true;
        loaded.toastMessage = L("按键 %@ 已被占用：%@，可在设置中修改", taken.join(L("、")), moves.join(L("，")));
    }
    return loaded;
}

QVariantMap encode(const EditorKeyMap &keys)
{
    QVariantMap stored;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        stored.insert(it.key().rawValue(), it.value().rawValue());
    return stored;
}

bool assign(EditorKeyMap &keys, const EditorKey &key, EditorCommand command)
{
    const auto current = keys.constFind(command);
    if (current == keys.cend() || *current == key)
        return false;
    // Copied before the inserts change the map. With A on pencil and B on text, assigning B to
    // pencil first gives text A, then gives pencil B.
    const EditorKey previous = *current;
    if (const std::optional<EditorCommand> other = boundTo(keys, key, command))
        keys.insert(*other, previous);
    keys.insert(command, key);
    return true;
}

} // namespace EditorKeyBindings
