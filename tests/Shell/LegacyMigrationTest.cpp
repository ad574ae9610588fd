/*
 * Checks that a former product's settings file and data folder are carried over without
 * overwriting what ours already holds. The tests lay out old and new files under the paths of a
 * Migration, call LegacyMigration::run, and then inspect the settings and both folders. Two flags
 * in the settings record progress, one for the preference step and one for the whole migration;
 * once the second is set, a later run leaves everything alone.
 */
#include "Shell/LegacyMigration.h"
#include "Settings/Settings.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <QDir>
#include <QFile>

namespace {

constexpr const char *idA = "AAAAAAAA-0000-0000-0000-000000000001";
constexpr const char *idB = "BBBBBBBB-0000-0000-0000-000000000002";
constexpr const char *idC = "CCCCCCCC-0000-0000-0000-000000000003";

// The ASSERT leaves this helper alone, not the calling test, and needs the void return type. The
// destructor of f closes the file, so the bytes are written out before the caller goes on to run
// the migration.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

nlohmann::json entry(const char *id, double date, const char *app)
{
    return {{"id", id}, {"date", date}, {"appName", app}, {"pixelWidth", 10}, {"pixelHeight", 10}, {"scale", 1}};
}

// Members are initialised in the order they are declared, so xdg is in place before
// standardPaths() is asked. Keep xdg first, since the paths may depend on it.
struct Migration {
    PrivateXdg xdg{PrivateXdg::thisProcess};
    LegacyMigration::Paths paths = LegacyMigration::standardPaths();
    QString oldHistory() const { return paths.oldDataFolder + QStringLiteral("/History"); }
    QString newHistory() const { return paths.newDataFolder + QStringLiteral("/History"); }
    // A missing key converts to false, so a migration that has not finished and one that never ran
    // look the same.
    bool done() const { return Settings::open()->value("migratedFromTessaloom").toBool(); }
};

} // namespace

TEST(LegacyMigration, PreferencesFillInOnlyWhatOursLacks)
{
    Migration m;
    write(m.paths.oldSettingsFile,
          R"({"hasRequestedScreenPermission": true, "showsMenuBarIcon": false, "playSound": false})");
    Settings::open()->setValue("showsMenuBarIcon", true);
    LegacyMigration::run(m.paths);
    auto settings = Settings::open();
    // This key is left out on purpose in the carry-over: ours lacks it and the former file has it,
    // yet it must not appear.
    EXPECT_FALSE(settings->contains("hasRequestedScreenPermission"));
    EXPECT_EQ(settings->value("showsMenuBarIcon"), QVariant(true));
    EXPECT_EQ(settings->value("playSound"), QVariant(false));
    EXPECT_TRUE(settings->value("migratedPreferencesFromTessaloom").toBool());
    // Nothing of the former product's data: done at once.
    EXPECT_TRUE(m.done());
}

TEST(LegacyMigration, WithoutFormerSettingsThePreferenceStepStillEnds)
{
    Migration m;
    LegacyMigration::run(m.paths);
    EXPECT_TRUE(Settings::open()->value("migratedPreferencesFromTessaloom").toBool());
}

TEST(LegacyMigration, AnOnlyFormerFolderIsMovedWhole)
{
    Migration m;
    // Our data folder has not been created at this point, so there is nothing to merge with and
    // the former folder can move as a whole.
    write(m.oldHistory() + QStringLiteral("/index.json"), "[]");
    LegacyMigration::run(m.paths);
    EXPECT_TRUE(m.done());
    EXPECT_FALSE(QFileInfo::exists(m.paths.oldDataFolder));
    EXPECT_EQ(read(m.newHistory() + QStringLiteral("/index.json")), QByteArray("[]"));
}

TEST(LegacyMigration, BothFoldersMergeEntryByEntry)
{
    Migration m;
    const nlohmann::json oldIndex{entry(idA, 300, "old A"), entry(idB, 100, "old B"), "damaged"};
    // Ours holds an element it cannot read (a newer version's): it must survive the rewrite.
    const nlohmann::json newIndex{entry(idB, 100, "new B"), entry(idC, 200, "new C"), {{"id", "not an id"}}};
    write(m.oldHistory() + QStringLiteral("/index.json"), QByteArray::fromStdString(oldIndex.dump()));
    write(m.newHistory() + QStringLiteral("/index.json"), QByteArray::fromStdString(newIndex.dump()));
    write(m.oldHistory() + QStringLiteral("/") + idA + QStringLiteral(".png"), "A");
    write(m.oldHistory() + QStringLiteral("/") + idB + QStringLiteral(".png"), "old B");
    write(m.newHistory() + QStringLiteral("/") + idB + QStringLiteral(".png"), "new B");
    write(m.paths.oldDataFolder + QStringLiteral("/Backdrops/one.jpg"), "backdrop");

    LegacyMigration::run(m.paths);

    const nlohmann::json merged =
        nlohmann::json::parse(read(m.newHistory() + QStringLiteral("/index.json")).toStdString());
    // Six elements go in and four come out: B is in both lists and counts once, and the former
    // list's "damaged" string is dropped.
    ASSERT_EQ(merged.size(), 4U);
    // Entries are ordered by date, newest first: A at 300, C at 200, B at 100. For B, which both
    // sides have, our version wins.
    EXPECT_EQ(merged[0]["appName"], "old A");
    EXPECT_EQ(merged[1]["appName"], "new C");
    EXPECT_EQ(merged[2]["appName"], "new B");
    // The element ours could not read has no usable date, so it comes after the dated entries,
    // unchanged.
    EXPECT_EQ(merged[3], newIndex[2]);
    // The former index goes once it is merged, even though B's old image keeps the folder around
    // it alive.
    EXPECT_FALSE(QFileInfo::exists(m.oldHistory() + QStringLiteral("/index.json")));
    EXPECT_EQ(read(m.newHistory() + QStringLiteral("/") + idA + QStringLiteral(".png")), QByteArray("A"));
    // A name in both: ours stays, the old file stays behind with its folder.
    EXPECT_EQ(read(m.newHistory() + QStringLiteral("/") + idB + QStringLiteral(".png")), QByteArray("new B"));
    EXPECT_EQ(read(m.oldHistory() + QStringLiteral("/") + idB + QStringLiteral(".png")), QByteArray("old B"));
    EXPECT_EQ(read(m.paths.newDataFolder + QStringLiteral("/Backdrops/one.jpg")), QByteArray("backdrop"));
    EXPECT_FALSE(QFileInfo::exists(m.paths.oldDataFolder + QStringLiteral("/Backdrops")));
    EXPECT_TRUE(m.done());
}

TEST(LegacyMigration, ADamagedFormerIndexKeepsTheHistoryBackAndRetries)
{
    Migration m;
    // This text does not parse as JSON, so the entries belonging to the former images cannot be
    // known.
    write(m.oldHistory() + QStringLiteral("/index.json"), "{not json");
    write(m.oldHistory() + QStringLiteral("/") + idA + QStringLiteral(".png"), "A");
    write(m.newHistory() + QStringLiteral("/index.json"), "[]");
    write(m.paths.oldDataFolder + QStringLiteral("/Frames/f.png"), "frame");
    LegacyMigration::run(m.paths);
    // The image stays where it is: moved without its entry, it would lie in our History with
    // nothing in the index naming it.
    EXPECT_TRUE(QFileInfo::exists(m.oldHistory() + QStringLiteral("/") + idA + QStringLiteral(".png")));
    EXPECT_FALSE(QFileInfo::exists(m.newHistory() + QStringLiteral("/") + idA + QStringLiteral(".png")));
    // Trouble in History does not hold up the other folders; Frames still moves.
    EXPECT_EQ(read(m.paths.newDataFolder + QStringLiteral("/Frames/f.png")), QByteArray("frame"));
    // The flag stays unset, so the next run tries the history again.
    EXPECT_FALSE(m.done());
}

TEST(LegacyMigration, LinksMoveAsLinksAndAreNeverFollowed)
{
    Migration m;
    QTemporaryDir elsewhere;
    write(elsewhere.filePath(QStringLiteral("secret")), "secret");
    QDir().mkpath(m.paths.oldDataFolder);
    QDir().mkpath(m.paths.newDataFolder + QStringLiteral("/Pictures"));
    // The former folder's "Pictures" is a link to a folder elsewhere, facing our real folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), m.paths.oldDataFolder + QStringLiteral("/Pictures")));
    // Unlike "Pictures", this name is free on our side, so the link itself can simply be moved.
    ASSERT_TRUE(QFile::link(elsewhere.path(), m.paths.oldDataFolder + QStringLiteral("/Other")));
    LegacyMigration::run(m.paths);
    // The target must keep its file: merging or deleting through the link would reach outside the
    // data folder.
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("secret"))));
    EXPECT_FALSE(QFileInfo::exists(m.paths.newDataFolder + QStringLiteral("/Pictures/secret")));
    EXPECT_TRUE(QFileInfo(m.paths.newDataFolder + QStringLiteral("/Other")).isSymLink());
}

TEST(LegacyMigration, OnceDoneNothingRunsAgain)
{
    Migration m;
    // With nothing to migrate, the first run already sets the final flag. The former files written
    // afterwards would be picked up by a run that ignored it.
    LegacyMigration::run(m.paths);
    ASSERT_TRUE(m.done());
    write(m.paths.oldSettingsFile, R"({"playSound": false})");
    write(m.oldHistory() + QStringLiteral("/index.json"), "[]");
    LegacyMigration::run(m.paths);
    EXPECT_FALSE(Settings::open()->contains("playSound"));
    EXPECT_TRUE(QFileInfo::exists(m.oldHistory() + QStringLiteral("/index.json")));
}
