/*
 * Checks how stored shortcuts and editor keys are read, migrated, repaired and written back. A
 * test plants a value in a JSON settings file in a temporary directory, loads it through the
 * store, then compares the shortcuts, the toast message and what is stored afterwards. Loading can
 * write as well as read, so many tests look at both sides. Tests that inspect the file destroy the
 * QSettings first, since its changes are on disk by then. A stored defaults version of 2 switches
 * off the move from old defaults to new ones.
 */
#include "Shortcuts/ShortcutStore.h"
#include "Settings/Settings.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier,
                                super = Qt::MetaModifier;

class ShortcutStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Held by pointer so that a test can destroy it, which flushes it and lets the file be read or
    // replaced. The store was built on this object, so after a reset a test makes a new store on
    // newly opened settings.
    std::unique_ptr<QSettings> preferences =
        std::make_unique<QSettings>(dir.filePath("s.json"), Settings::jsonFormat());
    ShortcutStore store{*preferences};

    // The numeric form of older versions: JSON text.
    void storeNumeric(const QString &json) { preferences->setValue(ShortcutStore::shortcutsKey, json); }
    // The current form: a map from the action's number to text, such as "1" to "Alt+A".
    void storeText(const QVariantMap &texts) { preferences->setValue(ShortcutStore::shortcutsKey, texts); }
    QVariant stored() const { return preferences->value(ShortcutStore::shortcutsKey); }
    static ShortcutMap defaults()
    {
        ShortcutMap map;
        for (CaptureAction a : CaptureAction::allCases())
            map.insert(a, ShortcutStore::defaultShortcut(a));
        return map;
    }
    // Builds exactly what a save should leave in the settings, so a stored value can be compared
    // whole.
    static QVariantMap texts(const ShortcutMap &map)
    {
        QVariantMap t;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            t.insert(QString::number(it.key().rawValue()), it.value().text());
        return t;
    }
};

// Stands for a missing action in lookups and equals no shortcut expected here.
const Shortcut none(0, {});

} // namespace

TEST_F(ShortcutStoreTest, DefaultTables)
{
    // Quick edit, record and history have the same old and new default, so the migration has
    // nothing to move for them.
    const struct {
        CaptureAction action;
        const char *text;
        const char *legacyText;
    } rows[] = {
        {CaptureAction::quickCopy, "Alt+A", "Ctrl+Shift+7"},
        {CaptureAction::quickSave, "Alt+S", "Ctrl+Shift+8"},
        {CaptureAction::quickEdit, "Alt+F", "Alt+F"},
        {CaptureAction::quickPin, "Alt+D", "Ctrl+Shift+9"},
        {CaptureAction::quickText, "Alt+W", "Ctrl+Shift+0"},
        {CaptureAction::scrollCopy, "Alt+Z", "Ctrl+Alt+Shift+7"},
        {CaptureAction::scrollSave, "Alt+X", "Ctrl+Alt+Shift+8"},
        {CaptureAction::record, "Alt+R", "Alt+R"},
        {CaptureAction::history, "Alt+V", "Alt+V"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(ShortcutStore::defaultShortcut(r.action).text(), r.text);
        EXPECT_EQ(ShortcutStore::legacyDefaultShortcut(r.action).text(), r.legacyText);
    }
}

TEST_F(ShortcutStoreTest, FirstLaunchGivesTheDefaultsAndWritesOnlyTheVersion)
{
    const auto loaded = store.loadShortcuts();
    EXPECT_EQ(loaded.shortcuts, defaults());
    EXPECT_FALSE(loaded.toastMessage);
    // From here on a legacy combination counts as the user's own choice. The shortcuts stay
    // unwritten, as the defaults can be worked out again on each load.
    EXPECT_EQ(preferences->value(ShortcutStore::shortcutDefaultsKey).toInt(), 2);
    EXPECT_FALSE(preferences->contains(ShortcutStore::shortcutsKey));
}

TEST_F(ShortcutStoreTest, AnOldDefaultMovesToTodays)
{
    // No version is stored, so this counts as old data. Quick copy has its legacy default and
    // moves to Alt+A. The other eight actions are missing and take their defaults, but the toast
    // names only the one that moved.
    storeText({{"1", "Ctrl+Shift+7"}});
    const auto loaded = store.loadShortcuts();
    EXPECT_EQ(loaded.shortcuts, defaults());
    EXPECT_EQ(loaded.toastMessage, "快捷键改成了更好按的两键组合：截图并复制 Alt+A");
    EXPECT_EQ(stored(), texts(defaults()));

    // Loaded again, version 2: nothing changes, nothing is written.
    storeText({{"1", "Ctrl+Shift+7"}});
    const auto again = store.loadShortcuts();
    // The first load stored version 2, so the same text is now kept as it is.
    EXPECT_EQ(again.shortcuts.value(CaptureAction::quickCopy, none),
              ShortcutStore::legacyDefaultShortcut(CaptureAction::quickCopy));
    EXPECT_FALSE(again.toastMessage);
}

TEST_F(ShortcutStoreTest, AnOldDefaultStaysWhenTodaysIsTaken)
{
    // Another action already has Alt+A.
    storeText({{"1", "Ctrl+Shift+7"}, {"2", "Alt+A"}});
    // Quick save holds Alt+A, and moving quick copy there would give two actions one combination.
    // The old default stays, and no toast is shown because nothing moved.
    const auto loaded = store.loadShortcuts();
    EXPECT_EQ(loaded.shortcuts.value(CaptureAction::quickCopy, none),
              ShortcutStore::legacyDefaultShortcut(CaptureAction::quickCopy));
    EXPECT_FALSE(loaded.toastMessage);
}

TEST_F(ShortcutStoreTest, OldDefaultsWithVersionTwoStay)
{
    ShortcutMap legacy;
    for (CaptureAction a : CaptureAction::allCases())
        legacy.insert(a, ShortcutStore::legacyDefaultShortcut(a));
    storeText(texts(legacy));
    // With the version in place all nine legacy combinations are kept, even though each of today's
    // defaults is free or unchanged.
    preferences->setValue(ShortcutStore::shortcutDefaultsKey, 2);
    const auto loaded = store.loadShortcuts();
    EXPECT_EQ(loaded.shortcuts, legacy);
    EXPECT_FALSE(loaded.toastMessage);
}

TEST_F(ShortcutStoreTest, AMissingActionGetsAFreeVariantOfItsDefault)
{
    // Record's default is Alt+R, so only combinations on R can get in its way.
    const auto r = [](Qt::KeyboardModifiers modifiers) { return Shortcut(XKB_KEY_r, modifiers); };
    // The free variant is sought in a fixed order: Alt+R, then Super+Alt+R, then Alt+Shift+R. The
    // last case takes all six combinations. Record then gets Alt+R back although quick copy has it
    // too, so two actions can share a combination after a load.
    const struct {
        const char *name;
        QList<std::pair<CaptureAction, Shortcut>> taken; // besides the other defaults
        Shortcut given;
    } cases[] = {
        {"default taken", {{CaptureAction::quickCopy, r(alt)}}, r(super | alt)},
        {"first variant taken too",
         {{CaptureAction::quickCopy, r(alt)}, {CaptureAction::quickSave, r(super | alt)}},
         r(alt | shift)},
        {"every variant taken",
         {{CaptureAction::quickCopy, r(alt)},
          {CaptureAction::quickSave, r(super | alt)},
          {CaptureAction::quickEdit, r(alt | shift)},
          {CaptureAction::quickPin, r(super | alt | shift)},
          {CaptureAction::quickText, r(alt | ctrl)},
          {CaptureAction::scrollCopy, r(shift | ctrl)}},
         r(alt)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShortcutMap map = defaults();
        map.remove(CaptureAction::record);
        // The taken keys replace these actions' own defaults, so the number of entries stays at
        // eight, with only record missing.
        for (const auto &[action, shortcut] : c.taken)
            map.insert(action, shortcut);
        storeText(texts(map));
        // Keeps the migration of old defaults out of this test.
        preferences->setValue(ShortcutStore::shortcutDefaultsKey, 2);

        const auto loaded = store.loadShortcuts();
        EXPECT_EQ(loaded.shortcuts.value(CaptureAction::record, none), c.given);
        map.insert(CaptureAction::record, c.given);
        EXPECT_EQ(stored(), texts(map)); // entry counts differed: saved
        // A toast is due only for a substitute. In the last case record has its own default, so
        // there is nothing to announce.
        if (c.given == ShortcutStore::defaultShortcut(CaptureAction::record))
            EXPECT_FALSE(loaded.toastMessage);
        else
            EXPECT_EQ(loaded.toastMessage, "快捷键已被占用：「录屏」改用 " + c.given.display() + "，可在设置中修改");
    }
}

TEST_F(ShortcutStoreTest, UnreadableStoredShortcutsCountAsNone)
{
    // One bad entry discards the whole map: in the second row "1" is valid, but "2" has no key,
    // and quick copy's entry goes with it. The other rows have a name instead of an action number,
    // a wrong type, Shift as the only modifier, a missing label, cut-off JSON or a value that is
    // no map.
    const QVariant bad[] = {
        QVariantMap{{"copy", "Alt+A"}},
        QVariantMap{{"1", "Alt+A"}, {"2", "Alt+"}},
        QVariantMap{{"1", 5}},
        QVariantMap{{"1", "Shift+A"}},
        QString(R"({"copy":{"keyCode":0,"flags":524288,"key":"A"}})"),
        QString(R"({"1":{"keyCode":0,"flags":524288}})"),
        QString(R"({"1":)"),
        QString(R"([1,2])"),
        QString(R"("text")"),
        QVariantList{1, 2},
    };
    for (const QVariant &value : bad) {
        SCOPED_TRACE(value.toString().toStdString());
        preferences->setValue(ShortcutStore::shortcutsKey, value);
        const auto loaded = store.loadShortcuts();
        EXPECT_EQ(loaded.shortcuts, defaults());
        EXPECT_FALSE(loaded.toastMessage);
        EXPECT_EQ(stored(), value); // left in place until the next save
    }
}

TEST_F(ShortcutStoreTest, AnEntryForNoActionIsDroppedAndTheMapSaved)
{
    ShortcutMap map = defaults();
    // Moved off its default, so that a kept map can be told from a fall back to the defaults.
    map.insert(CaptureAction::quickCopy, Shortcut(XKB_KEY_a, super | alt));
    QVariantMap withStranger = texts(map);
    // No action has number 42. Unlike a key that is no number, it costs the other entries nothing,
    // and quick save keeps the Alt+S that it also claims.
    withStranger.insert("42", "Alt+S");
    storeText(withStranger);
    preferences->setValue(ShortcutStore::shortcutDefaultsKey, 2);
    const auto loaded = store.loadShortcuts();
    EXPECT_EQ(loaded.shortcuts, map);
    EXPECT_EQ(stored(), texts(map));
}

TEST_F(ShortcutStoreTest, SavedShortcutsSurviveTheFileAsText)
{
    ShortcutMap map = defaults();
    map.insert(CaptureAction::quickSave, Shortcut(XKB_KEY_s, super | shift));
    store.saveShortcuts(map);
    // Destroying the settings writes pending changes out, so the file can be read directly.
    preferences.reset();
    QFile file(dir.filePath("s.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object().value("shortcuts").toObject();
    EXPECT_EQ(saved.value("2").toString(), "Super+Shift+S");
    EXPECT_EQ(saved.value("1").toString(), "Alt+A");
    QSettings reopened(dir.filePath("s.json"), Settings::jsonFormat());
    EXPECT_EQ(ShortcutStore(reopened).loadShortcuts().shortcuts, map);
}

// A settings file as an older version left it: the shortcuts as JSON text of key codes, modifier
// bits and labels.
TEST_F(ShortcutStoreTest, TheNumericFormIsReadOnceAndWrittenAsText)
{
    // Closed before the file is planted, so that it can neither write over it nor answer from
    // memory.
    preferences.reset();
    {
        // The block closes the file, which flushes it, before the settings are opened on it.
        QFile file(dir.filePath("s.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The modifier bits add up: 1572864 is 1048576 for Ctrl plus 524288 for Alt, and 393216 is
        // 262144 for Super plus 131072 for Shift.
        file.write(
            R"({"shortcutDefaultsVersion":2,"shortcuts":"{\"1\":{\"keyCode\":0,\"flags\":1572864,\"key\":\"A\"},)"
            R"(\"2\":{\"keyCode\":83,\"flags\":524288,\"key\":\"1\"},)"
            R"(\"7\":{\"keyCode\":96,\"flags\":393216,\"key\":\"F5\"},)"
            R"(\"8\":{\"keyCode\":49,\"flags\":262144,\"key\":\"空格\"}}",)"
            // Dismissed conflicts: of the stored Ctrl+Alt+A, of the former default Alt+A, of the
            // default Alt+F, of no action, and one already named by text.
            R"("dismissedShortcutConflicts":["1:0:2304:sxhkd","1:0:2048:CopyQ","9:3:2048:Zed: editor",)"
            R"("42:0:2048:x","6:Alt+W:Bob"]})");
    }
    // Actions 3, 4, 5, 6 and 9 are not in the planted file and take their defaults.
    ShortcutMap expected = defaults();
    expected.insert(CaptureAction::quickCopy, Shortcut(XKB_KEY_a, ctrl | alt));
    // The label alone would give the digit key; key code 83 makes it the keypad's 1.
    expected.insert(CaptureAction::quickSave, Shortcut(XKB_KEY_KP_1, alt));
    expected.insert(CaptureAction::record, Shortcut(XKB_KEY_F5, super | shift));
    expected.insert(CaptureAction::history, Shortcut(XKB_KEY_space, super));
    {
        // Destroyed at the end of the block, so that the converted settings are on disk before the
        // file is read.
        QSettings old(dir.filePath("s.json"), Settings::jsonFormat());
        const auto loaded = ShortcutStore(old).loadShortcuts();
        EXPECT_EQ(loaded.shortcuts, expected);
        EXPECT_FALSE(loaded.toastMessage);
    }
    QFile file(dir.filePath("s.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonValue saved = QJsonDocument::fromJson(file.readAll()).object().value("shortcuts");
    // The value is now a JSON object, no longer JSON text inside a string, and it has all nine
    // actions.
    EXPECT_EQ(saved.toObject().toVariantMap(), QVariantMap({{"1", "Ctrl+Alt+A"},
                                                            {"2", "Alt+KP_1"},
                                                            {"3", "Alt+Z"},
                                                            {"4", "Alt+X"},
                                                            {"5", "Alt+D"},
                                                            {"6", "Alt+W"},
                                                            {"7", "Super+Shift+F5"},
                                                            {"8", "Super+space"},
                                                            {"9", "Alt+F"}}));
    QSettings reopened(dir.filePath("s.json"), Settings::jsonFormat());
    // In the first entry 2304 is 2048 for Alt plus 256 for Ctrl, which matches the stored
    // shortcut. The entry for Alt+A goes because quick copy no longer has that key, and the one
    // for 42 because it is no action. A program name may have a colon of its own. The result is in
    // order of action number.
    EXPECT_EQ(reopened.value("dismissedShortcutConflicts").toStringList(),
              QStringList({"1:Ctrl+Alt+A:sxhkd", "6:Alt+W:Bob", "9:Alt+F:Zed: editor"}));
    EXPECT_EQ(ShortcutStore(reopened).loadShortcuts().shortcuts, expected);
}

TEST_F(ShortcutStoreTest, EditorKeysAreRepairedSavedAndReadBack)
{
    EXPECT_EQ(store.loadEditorKeys().keys, EditorCommand::defaultKeys());
    EXPECT_FALSE(preferences->contains(ShortcutStore::editorKeysKey)); // nothing stored, nothing written

    // A stored map that needs repair, unlike the empty settings above: the load reports it and
    // writes the result.
    preferences->setValue(ShortcutStore::editorKeysKey, QVariantMap{{"rectangle", "2"}});
    const auto loaded = store.loadEditorKeys();
    EXPECT_TRUE(loaded.toastMessage);
    // If the stored keys differed from the loaded ones, the next load would have to repair them
    // again and repeat the toast.
    EXPECT_EQ(preferences->value(ShortcutStore::editorKeysKey).toMap(), EditorKeyBindings::encode(loaded.keys));

    preferences.reset();
    QSettings reopened(dir.filePath("s.json"), Settings::jsonFormat());
    const auto again = ShortcutStore(reopened).loadEditorKeys();
    EXPECT_EQ(again.keys, loaded.keys);
    EXPECT_FALSE(again.toastMessage);
}
