/*
 * Checks how settings are stored as JSON, how stored values are read back, and what happens to a
 * settings file that cannot be parsed or opened. The first two tests use the format and the
 * reading functions alone. The others go through the one shared SettingsFile instance, whose state
 * decides whether later writes are allowed, so the fixture resets it around each test. A file with
 * bad contents is moved aside and writing goes on, while a file that cannot be opened blocks
 * writing.
 */
#include "Settings/Settings.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <sys/stat.h>

TEST(Settings, JsonFileKeepsTypes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.json");
    {
        // The inner scope matters: QSettings writes its pending changes when it is destroyed, so
        // the second object below reads what reached the disk.
        QSettings s(path, Settings::jsonFormat());
        s.setValue("flag", true);
        s.setValue("days", 30);
        s.setValue("format", "webp");
        s.setValue("list", QVariantList{"en"});
    }
    QSettings s(path, Settings::jsonFormat());
    EXPECT_EQ(s.value("flag").typeId(), QMetaType::Bool);
    EXPECT_EQ(Settings::integer(s.value("days")), 30);
    EXPECT_EQ(Settings::text(s.value("format")), "webp");
    EXPECT_EQ(s.value("list").toList(), QVariantList{"en"});
    // No conversion takes place: a stored number is not handed out as text.
    EXPECT_FALSE(Settings::text(s.value("days")));
}

TEST(Settings, Readings)
{
    EXPECT_EQ(Settings::strictBool(true), true);
    EXPECT_EQ(Settings::strictBool(qint64(0)), false);
    EXPECT_EQ(Settings::strictBool(qint64(1)), true);
    // Only 0 and 1 pass as strict booleans, while the loose reading below takes 5 as true.
    EXPECT_FALSE(Settings::strictBool(qint64(2)));
    EXPECT_FALSE(Settings::strictBool("true"));
    EXPECT_FALSE(Settings::strictBool(QVariant()));

    EXPECT_TRUE(Settings::looseBool("YES"));
    EXPECT_TRUE(Settings::looseBool("1"));
    EXPECT_TRUE(Settings::looseBool(qint64(5)));
    EXPECT_FALSE(Settings::looseBool("no"));
    EXPECT_FALSE(Settings::looseBool(QVariant()));

    // The fraction is cut off, not rounded: 14.7 gives 14.
    EXPECT_EQ(Settings::integer(14.7), 14);
    EXPECT_FALSE(Settings::integer("14"));
    EXPECT_FALSE(Settings::integer(QVariant()));
}

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened and an empty one both give an empty array, so callers that must
    // tell them apart need a separate check.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed ASSERT leaves only this helper. The calling test goes on, with the failure
    // recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList asideFiles(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList({QStringLiteral("s.unreadable-*.json")}, QDir::Files, QDir::Name);
}

struct SettingsFileTest : ::testing::Test {
    // The instance outlives each test, so a read-only state or a remembered moved file would leak
    // into the next one without these resets.
    void SetUp() override { SettingsFile::instance().reset(); }
    void TearDown() override { SettingsFile::instance().reset(); }
    QTemporaryDir dir;
    // Must stay below dir, because members are initialised in the order of declaration and this
    // one uses it.
    QString path = dir.filePath("s.json");
};

} // namespace

// A hand-typed trailing comma must not cost the user every other setting at the next write.
TEST_F(SettingsFileTest, InvalidFileIsMovedAsideBeforeAWrite)
{
    const QByteArray typed = R"({"imageFormat": "jpeg", "historyDays": 30,})";
    write(path, typed);
    // The spy is attached before the write so that no early signal is missed.
    QSignalSpy moved(&SettingsFile::instance(), &SettingsFile::fileMovedAside);
    {
        QSettings s(path, Settings::jsonFormat());
        s.setValue("shotSelectionRatio", "square");
    }
    const QStringList aside = asideFiles(dir);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contents(dir.filePath(aside[0])), typed);
    EXPECT_EQ(SettingsFile::instance().movedAside(), dir.filePath(aside[0]));
    // wait() counts only signals that arrive while it runs, so this also shows that the signal
    // comes later through the event loop and not during the write itself.
    EXPECT_TRUE(moved.wait(1000));
    QSettings s(path, Settings::jsonFormat());
    EXPECT_EQ(s.value("shotSelectionRatio"), QVariant("square"));
}

TEST_F(SettingsFileTest, CheckMovesEachBadFileToANameOfItsOwn)
{
    // Nesting this deep would overflow the stack of a recursive reader.
    const QByteArray deep = "{\"a\":" + QByteArray(50000, '[') + QByteArray(50000, ']') + "}";
    // Four ways to be bad: a trailing comma, valid JSON whose root is not an object, bytes after a
    // NUL, and deep nesting. The explicit length 13 keeps the NUL and the four letters after it,
    // which a plain C string would lose.
    const QList<QByteArray> bad = {"{\"a\": 1,}", "[1, 2]", QByteArray("{\"a\": 1}\0junk", 13), deep};
    for (const QByteArray &bytes : bad) {
        write(path, bytes);
        SettingsFile::instance().check(path);
        EXPECT_FALSE(QFile::exists(path));
    }
    const QStringList aside = asideFiles(dir);
    // One file per bad input proves that a later move never replaces an earlier one, even when
    // they follow each other at once.
    ASSERT_EQ(aside.size(), bad.size());
    QList<QByteArray> kept;
    for (const QString &name : aside)
        kept.append(contents(dir.filePath(name)));
    for (const QByteArray &bytes : bad)
        EXPECT_TRUE(kept.contains(bytes)) << bytes.toStdString();
    // Moving a bad file away leaves the path free, so writing stays allowed.
    EXPECT_FALSE(SettingsFile::instance().isReadOnly());
}

TEST_F(SettingsFileTest, GoodAndEmptyFilesAreLeftAlone)
{
    for (const QByteArray &bytes : {QByteArray(R"({"a": true})"), QByteArray("  \n")}) {
        write(path, bytes);
        SettingsFile::instance().check(path);
        EXPECT_EQ(contents(path), bytes);
    }
    // A missing file is the normal state of a first start, so it neither counts as unreadable nor
    // leaves anything aside.
    SettingsFile::instance().check(dir.filePath("missing.json"));
    EXPECT_TRUE(asideFiles(dir).isEmpty());
    EXPECT_FALSE(SettingsFile::instance().isReadOnly());
}

TEST_F(SettingsFileTest, WrittenFileIsPrivate)
{
    // With this mask a new file would normally get 0644, so a result of 0600 must come from the
    // writing code. The old file starts at 0644 to show that a rewrite tightens it too.
    const mode_t mask = ::umask(022);
    write(dir.filePath("old.json"), R"({"a": 1})");
    QFile::setPermissions(dir.filePath("old.json"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    for (const char *name : {"new.json", "old.json"}) {
        SCOPED_TRACE(name);
        {
            QSettings s(dir.filePath(name), Settings::jsonFormat());
            s.setValue("historyDays", 3);
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(name)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    ::umask(mask);
}

// A file that cannot be read is not known to be bad: nothing may be written over it that launch.
TEST_F(SettingsFileTest, UnreadableFileMakesSettingsReadOnly)
{
    write(path, R"({"historyDays": 30})");
    // s.json is a regular file, so a path below it fails to open for a reason other than being
    // missing.
    const QString blocked = dir.filePath("s.json/inner.json"); // ENOTDIR, as an I/O error would be
    SettingsFile::instance().check(blocked);
    // The block belongs to the instance and not to the path that failed: the write to the readable
    // s.json below is refused as well.
    EXPECT_TRUE(SettingsFile::instance().isReadOnly());
    {
        QSettings s(path, Settings::jsonFormat());
        s.setValue("historyDays", 1);
        // Forces the write attempt now, so that status() reports its failure while the object
        // still exists.
        s.sync();
        EXPECT_NE(s.status(), QSettings::NoError);
    }
    EXPECT_EQ(contents(path), R"({"historyDays": 30})");
}
