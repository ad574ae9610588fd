// Another process writing the same history: killed in the middle of saves, and running beside us.
#include "HistoryTestSupport.h"

#include <QProcess>
#include <QRandomGenerator>

using namespace historytest;

namespace {

class HistoryCrash : public HistoryFixture {
protected:
    // An index large enough that a save takes a while, with an image per entry.
    QList<HistoryEntry> seed(int count)
    {
        makeFolder();
        const QByteArray png = pngBytes(solidImage(4, 3), 144);
        QList<HistoryEntry> entries;
        const auto realNow = system_clock::now();
        for (int i = 0; i < count; ++i) {
            HistoryEntry e = makeEntry(QUuid::createUuid(), realNow - seconds(i), true);
            e.appName = "终端";
            e.text = QString("第 %1 张截图里的文字 ").repeated(40).arg(i);
            e.textComplete = true;
            writeFile(path(imageName(e.id)), png);
            entries << e;
        }
        writeIndex(entries);
        return entries;
    }
};

} // namespace

TEST_F(HistoryCrash, KilledWriterLeavesAReadableIndex)
{
    const int count = 1000;
    seed(count);
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        child.start(HISTORY_CRASH_WRITER, {folder, dragFolder});
        ASSERT_TRUE(child.waitForReadyRead(20000)) << round;
        ASSERT_EQ(child.readLine().trimmed(), "ready");
        if (round == 0) {
            // Another instance beside the running one reads the history and leaves the folder alone.
            auto beside = open(1);
            EXPECT_FALSE(beside->ownsFolder());
            EXPECT_EQ(beside->entries().size(), count);
            beside->clear();
            beside->prune(now + days(3650));
            settle(*beside);
        }
        QTest::qSleep(QRandomGenerator::global()->bounded(2, 40));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

        const auto reading = HistoryIndex::decode(readFile(path("index.json")));
        ASSERT_TRUE(reading) << "round " << round;
        EXPECT_EQ(reading->dropped, 0);
        EXPECT_EQ(reading->entries.size(), count);
    }
    auto store = open(30);
    EXPECT_EQ(store->entries().size(), count);
    EXPECT_TRUE(QDir(folder).entryList({"index-unreadable-*"}).isEmpty());
    EXPECT_TRUE(QDir(folder).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
}
