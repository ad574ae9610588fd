/*
 * Checks which entries a store drops on opening, when its period gets shorter and when its clock
 * moves on. The tests seed a folder before open, because the store reads the index as it is made.
 * settle then runs before the disk is looked at, since entries change first and the files follow.
 */
#include "HistoryTestSupport.h"

#include <QFileInfo>

using namespace historytest;

namespace {

class HistoryRetention : public HistoryFixture {
protected:
    // Writes an index of these entries with their images.
    void seed(const QList<HistoryEntry> &entries)
    {
        // Must come first: writeFile does not create missing directories.
        makeFolder();
        for (const HistoryEntry &e : entries)
            writeImage(e.id);
        writeIndex(entries);
    }
};

} // namespace

TEST_F(HistoryRetention, KeepsTheNewestTwoHundredInsideThePeriodAndEveryStar)
{
    QList<HistoryEntry> entries;
    // Thirty days old but starred, so neither the period nor the cap takes it; as the oldest it
    // comes last in entries.
    entries << makeEntry(QUuid::createUuid(), now - days(30), true);
    for (int i = 0; i < 204; ++i)
        entries << makeEntry(QUuid::createUuid(), now - minutes(i));
    const HistoryEntry atCutoff = makeEntry(QUuid::createUuid(), now - days(7));
    const HistoryEntry pastCutoff = makeEntry(QUuid::createUuid(), now - days(7) - milliseconds(1));
    entries << atCutoff << pastCutoff;
    seed(entries);

    auto store = open(7);
    settle(*store);
    // 200 unstarred and the star: of the entries 0 to 203 minutes old, those from 200 on are
    // dropped.
    ASSERT_EQ(store->entries().size(), 201);
    EXPECT_TRUE(store->entries().last().starred);
    // 205 inside the period: the five oldest of them go, the one at the cut-off among them.
    EXPECT_FALSE(QFileInfo::exists(path(imageName(atCutoff.id))));
    EXPECT_FALSE(QFileInfo::exists(path(imageName(pastCutoff.id))));
    EXPECT_EQ(indexOnDisk().size(), 201);
    EXPECT_EQ(QDir(folder).entryList({"*.png"}).size(), 201);
}

TEST_F(HistoryRetention, EntryAtTheCutOffStays)
{
    // Exactly seven days still counts as inside, one millisecond more does not. With two entries
    // the cap plays no part.
    const HistoryEntry atCutoff = makeEntry(QUuid::createUuid(), now - days(7));
    const HistoryEntry pastCutoff = makeEntry(QUuid::createUuid(), now - days(7) - milliseconds(1));
    seed({atCutoff, pastCutoff});
    auto store = open(7);
    settle(*store);
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries()[0].id, atCutoff.id);
    EXPECT_FALSE(QFileInfo::exists(path(imageName(pastCutoff.id))));
}

TEST_F(HistoryRetention, ExpiredCountIgnoresTheCap)
{
    QList<HistoryEntry> entries;
    for (int i = 0; i < 250; ++i)
        entries << makeEntry(QUuid::createUuid(), now - hours(1));
    entries << makeEntry(QUuid::createUuid(), now - days(3)) << makeEntry(QUuid::createUuid(), now - days(3), true);
    seed(entries);
    // An unreadable element holds retention for this launch, so all of them are still there.
    QByteArray file = readFile(path("index.json"));
    // Goes in just after the opening bracket, so the array stays valid JSON but starts with a bare
    // number.
    writeFile(path("index.json"), file.insert(1, "7,"));
    auto store = open(30);
    ASSERT_EQ(store->entries().size(), 252);
    // 251 unstarred entries exceed the cap of 200, yet none is older than seven days.
    EXPECT_EQ(store->expiredCount(7), 0);
    // Of the two entries three days old, the starred one is not counted.
    EXPECT_EQ(store->expiredCount(1), 1);
}

TEST_F(HistoryRetention, ShorterPeriodAndLaterClockPrune)
{
    const HistoryEntry recent = makeEntry(QUuid::createUuid(), now - hours(2));
    const HistoryEntry older = makeEntry(QUuid::createUuid(), now - days(3));
    seed({recent, older});
    auto store = open(7);
    int changes = 0;
    QObject::connect(store.get(), &HistoryStore::entriesChanged, [&] { ++changes; });
    // Setting the same period again must not signal a change.
    store->setKeptDays(7);
    EXPECT_EQ(changes, 0);
    store->setKeptDays(1);
    EXPECT_EQ(store->entries().size(), 1);
    EXPECT_EQ(changes, 1);
    // Two hours plus 23 make the recent entry 25 hours old, past the one day now kept.
    now += hours(23);
    store->prune();
    EXPECT_TRUE(store->entries().isEmpty());
    settle(*store);
    EXPECT_TRUE(indexOnDisk().isEmpty());
    EXPECT_TRUE(QDir(folder).entryList({"*.png"}).isEmpty());
}
