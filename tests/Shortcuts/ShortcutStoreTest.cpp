#include "Shortcuts/ShortcutStore.h"
#include "Commands/CommandJson.h"
#include "Settings/Settings.h"
#include "Shortcuts/KeyCodeMap.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace KeyCodeMap;

namespace {

class ShortcutStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<QSettings> preferences =
        std::make_unique<QSettings>(dir.filePath("s.json"), Settings::jsonFormat());
    ShortcutStore store{*preferences};

    void storeShortcuts(const QString &json) { preferences->setValue(ShortcutStore::shortcutsKey, json); }
    QVariant stored() const { return preferences->value(ShortcutStore::shortcutsKey); }
    static ShortcutMap defaults()
    {
        ShortcutMap map;
        for (CaptureAction a : CaptureAction::allCases())
            map.insert(a, ShortcutStore::defaultShortcut(a));
        return map;
    }
    static QString coded(const ShortcutMap &map)
    {
        nlohmann::json j = nlohmann::json::object();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            j[std::to_string(it.key().rawValue())] = it.value().toJson();
        return QString::fromUtf8(CommandJson::dump(j));
    }
};

} // namespace

TEST_F(ShortcutStoreTest, DefaultTables)
{
    const struct {
        CaptureAction action;
        quint32 code;
        const char *label;
        quint32 legacyCode;
        quint32 legacyFlags;
        const char *legacyLabel;
    } rows[] = {
        {CaptureAction::quickCopy, 0, "A", 26, shift | command, "7"},
        {CaptureAction::quickSave, 1, "S", 28, shift | command, "8"},
        {CaptureAction::quickEdit, 3, "F", 3, option, "F"},
        {CaptureAction::quickPin, 2, "D", 25, shift | command, "9"},
        {CaptureAction::quickText, 13, "W", 29, shift | command, "0"},
        {CaptureAction::scrollCopy, 6, "Z", 26, option | shift | command, "7"},
        {CaptureAction::scrollSave, 7, "X", 28, option | shift | command, "8"},
        {CaptureAction::record, 15, "R", 15, option, "R"},
        {CaptureAction::history, 9, "V", 9, option, "V"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(ShortcutStore::defaultShortcut(r.action), Shortcut(r.code, option, r.label));
        EXPECT_EQ(ShortcutStore::legacyDefaultShortcut(r.action), Shortcut(r.legacyCode, r.legacyFlags, r.legacyLabel));
    }
}

TEST_F(ShortcutStoreTest, FirstLaunchGivesTheDefaultsAndWritesOnlyTheVersion)
{
    const auto loaded = store.loadShortcuts();
    EXPECT_EQ(loaded.shortcuts, defaults());
    EXPECT_FALSE(loaded.toastMessage);
    EXPECT_EQ(preferences->value(ShortcutStore::shortcutDefaultsKey).toInt(), 2);
    EXPECT_FALSE(preferences->contains(ShortcutStore::shortcutsKey));
}

TEST_F(ShortcutStoreTest, AnOldDefaultMovesToTodays)
{
    storeShortcuts(R"({"1":{"keyCode":26,"flags":1179648,"key":"7"}})");
    const auto loaded = store.loadShortcuts();
    EXPECT_EQ(loaded.shortcuts, defaults());
    EXPECT_EQ(loaded.toastMessage, "快捷键改成了更好按的两键组合：截图并复制 Alt+A");
    EXPECT_EQ(stored(), coded(defaults()));

    // Loaded again, version 2: nothing changes, nothing is written.
    preferences->remove(ShortcutStore::shortcutsKey);
    storeShortcuts(R"({"1":{"keyCode":26,"flags":1179648,"key":"7"}})");
    const auto again = store.loadShortcuts();
    EXPECT_EQ(again.shortcuts.value(CaptureAction::quickCopy, Shortcut(0, 0, "")),
              ShortcutStore::legacyDefaultShortcut(CaptureAction::quickCopy));
    EXPECT_FALSE(again.toastMessage);
}

TEST_F(ShortcutStoreTest, AnOldDefaultStaysWhenTodaysIsTaken)
{
    // Another action already has Alt+A (labels are not compared).
    storeShortcuts(R"({"1":{"keyCode":26,"flags":1179648,"key":"7"},"2":{"keyCode":0,"flags":524288,"key":"Q"}})");
    const auto loaded = store.loadShortcuts();
    EXPECT_EQ(loaded.shortcuts.value(CaptureAction::quickCopy, Shortcut(0, 0, "")),
              ShortcutStore::legacyDefaultShortcut(CaptureAction::quickCopy));
    EXPECT_FALSE(loaded.toastMessage);
}

TEST_F(ShortcutStoreTest, OldDefaultsWithVersionTwoStay)
{
    ShortcutMap legacy;
    for (CaptureAction a : CaptureAction::allCases())
        legacy.insert(a, ShortcutStore::legacyDefaultShortcut(a));
    storeShortcuts(coded(legacy));
    preferences->setValue(ShortcutStore::shortcutDefaultsKey, 2);
    const auto loaded = store.loadShortcuts();
    EXPECT_EQ(loaded.shortcuts, legacy);
    EXPECT_FALSE(loaded.toastMessage);
}

TEST_F(ShortcutStoreTest, AMissingActionGetsAFreeVariantOfItsDefault)
{
    const struct {
        const char *name;
        QList<std::pair<CaptureAction, Shortcut>> taken; // besides the other defaults
        Shortcut given;
    } cases[] = {
        {"default taken", {{CaptureAction::quickCopy, Shortcut(15, option, "R")}}, Shortcut(15, control | option, "R")},
        {"first variant taken too",
         {{CaptureAction::quickCopy, Shortcut(15, option, "R")},
          {CaptureAction::quickSave, Shortcut(15, control | option, "R")}},
         Shortcut(15, option | shift, "R")},
        {"every variant taken",
         {{CaptureAction::quickCopy, Shortcut(15, option, "R")},
          {CaptureAction::quickSave, Shortcut(15, control | option, "R")},
          {CaptureAction::quickEdit, Shortcut(15, option | shift, "R")},
          {CaptureAction::quickPin, Shortcut(15, control | option | shift, "R")},
          {CaptureAction::quickText, Shortcut(15, option | command, "R")},
          {CaptureAction::scrollCopy, Shortcut(15, shift | command, "R")}},
         Shortcut(15, option, "R")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShortcutMap map = defaults();
        map.remove(CaptureAction::record);
        for (const auto &[action, shortcut] : c.taken)
            map.insert(action, shortcut);
        storeShortcuts(coded(map));
        preferences->setValue(ShortcutStore::shortcutDefaultsKey, 2);

        const auto loaded = store.loadShortcuts();
        EXPECT_EQ(loaded.shortcuts.value(CaptureAction::record, Shortcut(0, 0, "")), c.given);
        map.insert(CaptureAction::record, c.given);
        EXPECT_EQ(stored(), coded(map)); // entry counts differed: saved
        if (c.given == ShortcutStore::defaultShortcut(CaptureAction::record))
            EXPECT_FALSE(loaded.toastMessage);
        else
            EXPECT_EQ(loaded.toastMessage, "快捷键已被占用：「录屏」改用 " + c.given.display() + "，可在设置中修改");
    }
}

TEST_F(ShortcutStoreTest, UnreadableStoredShortcutsCountAsNone)
{
    for (const char *bad : {R"({"copy":{"keyCode":0,"flags":524288,"key":"A"}})",
                            R"({"1":{"keyCode":0,"flags":524288}})", R"({"1":)", R"([1,2])", R"("text")"}) {
        SCOPED_TRACE(bad);
        storeShortcuts(bad);
        const auto loaded = store.loadShortcuts();
        EXPECT_EQ(loaded.shortcuts, defaults());
        EXPECT_FALSE(loaded.toastMessage);
        EXPECT_EQ(stored(), bad); // left in place until the next save
    }
}

TEST_F(ShortcutStoreTest, AnEntryForNoActionIsDroppedAndTheMapSaved)
{
    ShortcutMap map = defaults();
    map.insert(CaptureAction::quickCopy, Shortcut(0, control | option, "A"));
    QString json = coded(map);
    json.insert(1, R"("42":{"keyCode":1,"flags":524288,"key":"S"},)");
    storeShortcuts(json);
    preferences->setValue(ShortcutStore::shortcutDefaultsKey, 2);
    const auto loaded = store.loadShortcuts();
    EXPECT_EQ(loaded.shortcuts, map);
    EXPECT_EQ(stored(), coded(map));
}

TEST_F(ShortcutStoreTest, SavedShortcutsSurviveTheFile)
{
    ShortcutMap map = defaults();
    map.insert(CaptureAction::quickSave, Shortcut(1, control | shift, "S"));
    store.saveShortcuts(map);
    preferences.reset();
    QSettings reopened(dir.filePath("s.json"), Settings::jsonFormat());
    EXPECT_EQ(ShortcutStore(reopened).loadShortcuts().shortcuts, map);
}

TEST_F(ShortcutStoreTest, EditorKeysAreRepairedSavedAndReadBack)
{
    EXPECT_EQ(store.loadEditorKeys().keys, EditorCommand::defaultKeys());
    EXPECT_FALSE(preferences->contains(ShortcutStore::editorKeysKey)); // nothing stored, nothing written

    preferences->setValue(ShortcutStore::editorKeysKey, QVariantMap{{"rectangle", "2"}});
    const auto loaded = store.loadEditorKeys();
    EXPECT_TRUE(loaded.toastMessage);
    EXPECT_EQ(preferences->value(ShortcutStore::editorKeysKey).toMap(), EditorKeyBindings::encode(loaded.keys));

    preferences.reset();
    QSettings reopened(dir.filePath("s.json"), Settings::jsonFormat());
    const auto again = ShortcutStore(reopened).loadEditorKeys();
    EXPECT_EQ(again.keys, loaded.keys);
    EXPECT_FALSE(again.toastMessage);
}
