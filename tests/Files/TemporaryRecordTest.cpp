#include "Files/TemporaryRecord.h"
#include "Files/FileToolkit.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

struct Record : ::testing::Test {
    QTemporaryDir state, user;
    QString records = state.filePath("temporaries");
    QString userFile(const QString &name) const { return user.filePath(name); }
    static void touch(const QString &path) { QFile(path).open(QIODevice::WriteOnly); }
};

} // namespace

TEST_F(Record, APendingFileIsRecordedOnlyWhileItIsUnplaced)
{
    TemporaryRecord record(records);
    {
        FileToolkit::PendingFile file(userFile("shot.png"), "bytes", 0600, &record);
        ASSERT_TRUE(file.written());
        EXPECT_EQ(record.running(), QStringList{userFile(file.temporaryName().section(u'/', -1))});
        ASSERT_TRUE(file.place(userFile("shot.png"), FileToolkit::Existing::keep));
        EXPECT_TRUE(record.running().isEmpty());
    }
    {
        FileToolkit::PendingFile dropped(userFile("other.png"), "bytes", 0600, &record);
        EXPECT_EQ(record.running().size(), 1);
    }
    EXPECT_TRUE(record.running().isEmpty());
    EXPECT_EQ(QDir(user.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"shot.png"});
}

TEST_F(Record, RunningTemporariesAreRemovedWhenAQuitCutsThemOff)
{
    TemporaryRecord record(records);
    // A save's and a movie export's.
    const QStringList paths{userFile(".shot.png.AbC123.part"), userFile(FileToolkit::hiddenTemporaryName("mp4"))};
    for (const QString &path : paths) {
        record.add(path);
        touch(path);
    }
    record.removeRunning();
    for (const QString &path : paths)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(record.running(), paths);
}

// Run by the next test as a process of its own, which is killed in the middle of a write.
TEST_F(Record, ChildWritesAndIsKilled)
{
    const QByteArray folder = qgetenv("MIRVELTA_RECORD_CHILD");
    if (folder.isEmpty())
        GTEST_SKIP() << "only as the child of the next test";
    auto *record = new TemporaryRecord(QString::fromUtf8(folder) + "/temporaries");
    for (const char *name : {".shot.png.AbC123.part", ".mirvelta-6F9619FF-8B86-D011-B42D-00C04FC964FF.mp4"}) {
        const QString path = QString::fromUtf8(folder) + "/user/" + name;
        record->add(path);
        touch(path);
    }
    ::raise(SIGKILL);
}

TEST_F(Record, TemporariesOfAKilledProcessGoAtTheNextStartAndNothingElse)
{
    QDir(state.path()).mkpath("user");
    // A save's and a movie export's.
    const QStringList left{state.filePath("user/.shot.png.AbC123.part"),
                           state.filePath("user/.mirvelta-6F9619FF-8B86-D011-B42D-00C04FC964FF.mp4")};
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIRVELTA_RECORD_CHILD", state.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Record.ChildWritesAndIsKilled"});
    ASSERT_TRUE(child.waitForFinished(20000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    for (const QString &path : left)
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    // A record of a process that still runs is left to it; what no temporary of ours is stays.
    TemporaryRecord alive(records);
    const QString aliveTemporary = userFile(".b.png.XyZ789.part");
    alive.add(aliveTemporary);
    touch(aliveTemporary);
    const QString notOurs = userFile("holiday.png"), linked = userFile(".c.png.Qwe456.part");
    touch(notOurs);
    ASSERT_TRUE(QFile::link(notOurs, linked));
    {
        TemporaryRecord killedToo(records);
        killedToo.add(notOurs);
        killedToo.add(linked);
        // Its lock goes with it, as a killed process's does; its record stays.
    }

    TemporaryRecord next(records);
    for (const QString &path : left)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(aliveTemporary));
    EXPECT_TRUE(QFileInfo::exists(notOurs));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    // Only the live process's record and lock and this one's lock are left.
    const QStringList kept = QDir(records).entryList(QDir::Files);
    EXPECT_EQ(kept.size(), 3) << kept.join(' ').toStdString();
}
