// What the history folder holds before a launch, and what the launch leaves of it.
#include "Eventually.h"
#include "HistoryTestSupport.h"

#include <QFileInfo>

using namespace historytest;

namespace {

// Adds nothing to the fixture; the separate name is needed because GoogleTest wants one fixture
// class per suite.
class HistoryLaunch : public HistoryFixture {};

// Keeps the order of the entries, so comparing two lists checks the sorting as well as the ids.
QStringList idsOf(const QList<HistoryEntry> &entries)
{
    QStringList ids;
    for (const HistoryEntry &e : entries)
        ids << HistoryId::canonical(e.id);
    return ids;
}

} // namespace

TEST_F(HistoryLaunch, EmptyFolderGivesAnEmptyHistoryAndWritesNothing)
{
    auto store = open();
    settle(*store);
    EXPECT_TRUE(store->entries().isEmpty());
    // An empty history must not leave an index file behind, yet the folder and its parent must end
    // up open to their owner only.
    EXPECT_TRUE(filesIn(folder).isEmpty());
    EXPECT_EQ(store->indexWrites(), 0);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(root.filePath("data/Mirvelta")), 0700);
}

TEST_F(HistoryLaunch, EntriesWithoutImagesAreDroppedAndStrayThumbnailsDeleted)
{
    makeFolder();
    const QUuid kept = QUuid::createUuid(), lost = QUuid::createUuid(), orphanThumb = QUuid::createUuid();
    // Three states are set up: kept has entry, image and thumbnail, lost has an entry and a
    // thumbnail but no image, and orphanThumb has only a thumbnail. Only the first may survive.
    writeIndex({makeEntry(kept, now - hours(1)), makeEntry(lost, now - hours(2))});
    writeImage(kept);
    writeThumb(kept);
    writeThumb(lost);
    writeThumb(orphanThumb);
    // The ending "-thumb.png" is enough for a stray thumbnail to be deleted, even without a valid
    // id before it. The next three files don't have the exact form of our names, not even the one
    // with the id and an upper-case ending, so they must stay.
    writeFile(path("not-a-uuid-thumb.png"), "x");
    writeFile(path("Screenshot.png"), "x");
    writeFile(path("notes.txt"), "x");
    writeFile(path(HistoryId::canonical(kept) + ".PNG"), "x");

    auto store = open();
    settle(*store);
    EXPECT_EQ(idsOf(store->entries()), QStringList{HistoryId::canonical(kept)});
    EXPECT_EQ(idsOf(indexOnDisk()), QStringList{HistoryId::canonical(kept)});
    QStringList expected{
        imageName(kept), thumbName(kept), "Screenshot.png", "notes.txt", HistoryId::canonical(kept) + ".PNG",
        "index.json"};
    // The ids are random, so the place of their files among the other names changes from run to
    // run.
    expected.sort();
    EXPECT_EQ(filesIn(folder), expected);
}

TEST_F(HistoryLaunch, ImagesMissingFromTheIndexBecomeEntries)
{
    makeFolder();
    struct Case {
        std::optional<double> dpi;
        double scale;
    };
    // The scale is the resolution divided by 72: 144 gives 2 and 216 gives 3. 36 would give 0.5
    // and is raised to 1, and an image that states no resolution gets 2.
    const QList<Case> cases{{144, 2}, {std::nullopt, 2}, {72, 1}, {36, 1}, {216, 3}};
    // Keyed by id, so the check does not depend on the order in which the rebuilt entries are
    // listed.
    QHash<QUuid, double> expected;
    for (const Case &c : cases) {
        const QUuid id = QUuid::createUuid();
        writeImage(id, c.dpi);
        expected.insert(id, c.scale);
    }
    // The name is right but the content is no image, so it must not become an entry; the size
    // check below would show one too many.
    writeFile(path(HistoryId::canonical(QUuid::createUuid()) + ".png"), "not a png");
    writeIndex({});

    auto store = open();
    settle(*store);
    ASSERT_EQ(store->entries().size(), cases.size());
    // Rebuilt entries are dated by the real clock, not by the fixture's now; the 60 seconds leave
    // room for a slow run.
    const double realNow = HistoryEntry::referenceSeconds(system_clock::now());
    for (const HistoryEntry &e : store->entries()) {
        EXPECT_EQ(e.scale, expected.value(e.id)) << HistoryId::canonical(e.id).toStdString();
        EXPECT_EQ(e.pixelWidth, 4);
        EXPECT_EQ(e.pixelHeight, 3);
        EXPECT_NEAR(e.date, realNow, 60);
        EXPECT_FALSE(e.appName || e.region || e.text || e.starred);
    }
    EXPECT_EQ(indexOnDisk().size(), cases.size());
    // Every rebuilt entry is queued for recognition, one at a time.
    QTest::qWait(0);
    ASSERT_EVENTUALLY_EQ(recognizer.requests.size(), 1);
}

TEST_F(HistoryLaunch, LowerCaseFileNamesAreRenamedToTheCanonicalForm)
{
    makeFolder();
    const QUuid id = QUuid::createUuid();
    writeFile(path(id.toString(QUuid::WithoutBraces).toLower() + ".png"), pngBytes(solidImage(4, 3), 144));
    // The index already knows this id, so the renamed image must be matched to its entry and not
    // added a second time.
    writeIndex({makeEntry(id, now)});
    writeFile(path(id.toString(QUuid::WithoutBraces).toLower() + "-thumb.png"), pngBytes(solidImage(4, 3), 72));
    // A second thumbnail in lower case, where the canonical one is already there, is a leftover.
    const QUuid both = QUuid::createUuid();
    // This image has no entry in the index and gets one at the launch, which makes the two entries
    // expected below.
    writeImage(both);
    writeThumb(both);
    writeFile(path(both.toString(QUuid::WithoutBraces).toLower() + "-thumb.png"), "old");
    auto store = open();
    settle(*store);
    EXPECT_EQ(store->entries().size(), 2);
    QStringList expected{imageName(id), thumbName(id), imageName(both), thumbName(both), "index.json"};
    expected.sort();
    EXPECT_EQ(filesIn(folder), expected);
    EXPECT_NE(readFile(path(thumbName(both))), "old");
    // The thumbnail goes with its entry.
    store->remove(id);
    settle(*store);
    EXPECT_FALSE(QFileInfo::exists(path(thumbName(id))));
}

TEST_F(HistoryLaunch, LinkedHistoryFolderIsNeverChangedThrough)
{
    const QString target = root.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(target));
    // Mode 0755 differs on purpose from the 0700 that the history folder normally gets, so a
    // change of mode made through the link would show.
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_TRUE(QDir().mkpath(root.filePath("data/Mirvelta")));
    ASSERT_TRUE(QFile::link(target, folder));
    writeFile(target + "/" + imageName(QUuid::createUuid()), pngBytes(solidImage(4, 3), 144));
    // Hidden names are listed too, so a temporary file left in the target would be noticed.
    const QStringList before = QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    auto store = open();
    store->add(solidImage(8, 8), {}, 1, std::nullopt, std::nullopt);
    // The result is ignored and the wait is bounded, because what matters here is only that the
    // target stays untouched, whether or not the write succeeds.
    store->waitForPendingWrites(QDeadlineTimer(2000));
    settle(*store);
    EXPECT_EQ(modeOf(target), 0755);
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(QFileInfo(folder).isSymLink());
}

TEST_F(HistoryLaunch, CorruptIndexIsMovedAsideAndNothingIsPruned)
{
    makeFolder();
    const QUuid old = QUuid::createUuid();
    writeImage(old);
    writeFile(path("index.json"), "[{\"id\": ");
    // With the 2000 days added below, prune is called for a moment 1600 days after now, far beyond
    // the retention of 1.
    const auto oldEnough = now - days(400);

    auto store = open(1);
    settle(*store);
    // The name carries the fixture's now in whole seconds, so the test can work it out beforehand.
    const QString aside =
        QStringLiteral("index-unreadable-%1.json").arg(duration_cast<seconds>(now.time_since_epoch()).count());
    EXPECT_EQ(readFile(path(aside)), "[{\"id\": ");
    // The rebuilt entry is dated today, but even an old one would stay in this launch.
    store->prune(oldEnough + days(2000));
    EXPECT_EQ(store->entries().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path(imageName(old))));
    EXPECT_EQ(indexOnDisk().size(), 1);
    // The file kept aside is never read again and a second bad index does not replace it.
    writeFile(path("index.json"), "garbage");
    store.reset();
    auto again = open(1);
    EXPECT_EQ(readFile(path(aside)), "[{\"id\": ");
    // The fixture's now has not moved, so the second bad index would get the same name and takes
    // the suffix -1 instead. chopped(5) cuts off ".json" to build that name.
    EXPECT_EQ(readFile(path(aside.chopped(5) + "-1.json")), "garbage");
}

TEST_F(HistoryLaunch, UnreadableIndexIsKeptAndNeverOverwritten)
{
    makeFolder();
    // Too large to be an index of ours (sparse, so it costs no disk): it stays as it is.
    QFile big(path("index.json"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte more than 64 MiB.
    ASSERT_TRUE(big.resize(qint64(64) * 1024 * 1024 + 1));
    big.close();
    const QUuid old = QUuid::createUuid();
    writeImage(old);

    auto store = open(1);
    store->add(solidImage(8, 8), {}, 1, std::nullopt, std::nullopt);
    ASSERT_TRUE(store->waitForPendingWrites());
    store->prune(now + days(3650));
    settle(*store);
    // One entry was rebuilt from the old image and one was just added. Neither is pruned, though
    // the moment given lies ten years ahead.
    EXPECT_EQ(store->entries().size(), 2);
    EXPECT_EQ(QFileInfo(path("index.json")).size(), qint64(64) * 1024 * 1024 + 1);
    // While the index can't be read, entries live in memory and as image files only. Writing an
    // index would destroy the file that was left in place, and no copy is put aside either.
    EXPECT_EQ(store->indexWrites(), 0);
    EXPECT_EQ(filesIn(folder).filter("index").size(), 1);
}

TEST_F(HistoryLaunch, IndexReplacedByAFolderIsKeptAsideAndWrittenAgain)
{
    makeFolder();
    // The folder is not empty, so it can't simply be replaced by a file; it has to be moved aside
    // whole, with its content.
    ASSERT_TRUE(QDir().mkpath(path("index.json/inside")));
    const QUuid old = QUuid::createUuid();
    writeImage(old);

    auto store = open(1);
    settle(*store);
    EXPECT_EQ(idsOf(store->entries()), QStringList{HistoryId::canonical(old)});
    EXPECT_EQ(idsOf(indexOnDisk()), QStringList{HistoryId::canonical(old)});
    const QStringList aside = QDir(folder).entryList({"index-unreadable-*.json"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QFileInfo(path(aside[0] + "/inside")).isDir());
    // Retention waits for a launch that found its index.
    store->prune(now + days(3650));
    EXPECT_EQ(store->entries().size(), 1);
}

TEST_F(HistoryLaunch, DuplicateIdsInTheIndexKeepTheNewerEntry)
{
    makeFolder();
    const QUuid twice = QUuid::createUuid(), other = QUuid::createUuid();
    writeImage(twice);
    writeImage(other);
    HistoryEntry newer = makeEntry(twice, now - hours(1), true);
    // With a complete text the launch has no reason to queue this entry for recognition, so it can
    // be compared unchanged below.
    newer.text = "newer";
    newer.textComplete = true;
    // The older duplicate stands first, so keeping the first one found would fail the test. The
    // newer one, an hour old, must win and sort ahead of the other entry.
    writeIndex({makeEntry(twice, now - hours(3)), makeEntry(other, now - hours(2)), newer});

    auto store = open();
    settle(*store);
    ASSERT_EQ(idsOf(store->entries()), (QStringList{HistoryId::canonical(twice), HistoryId::canonical(other)}));
    EXPECT_EQ(store->entries()[0], newer);
    EXPECT_EQ(indexOnDisk(), store->entries());
    // Deleting it takes its files, and nothing is left that names them.
    store->remove(twice);
    settle(*store);
    EXPECT_EQ(idsOf(indexOnDisk()), QStringList{HistoryId::canonical(other)});
    EXPECT_FALSE(QFileInfo::exists(path(imageName(twice))));
}

TEST_F(HistoryLaunch, PartlyUnreadableIndexIsCopiedAsideAndRetentionHeld)
{
    makeFolder();
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    writeImage(a);
    writeImage(b);
    QByteArray file = HistoryIndex::encode({makeEntry(a, now - days(100)), makeEntry(b, now - days(200))});
    // Position 1 is just after the opening bracket, so the array stays valid JSON and only this
    // element, with its bad id, is dropped.
    file.insert(1, "{\"id\": \"bad\", \"date\": 1},");
    writeFile(path("index.json"), file);

    auto store = open(7);
    settle(*store);
    // At 100 and 200 days both entries are far past the retention of 7, but an index that lost an
    // element can't be relied on for deleting.
    EXPECT_EQ(store->entries().size(), 2);
    const QStringList aside = QDir(folder).entryList({"index-unreadable-*.json"});
    ASSERT_EQ(aside.size(), 1);
    // The copy must equal the original byte for byte, with the unreadable element still in it.
    EXPECT_EQ(readFile(path(aside[0])), file);
    // The next launch, with a whole index again, applies retention.
    store.reset();
    // The first launch has written an index without the bad element, so nothing holds retention
    // back now and both entries go.
    auto next = open(7);
    settle(*next);
    EXPECT_TRUE(next->entries().isEmpty());
}

TEST_F(HistoryLaunch, LostIndexHoldsRetentionForThatLaunch)
{
    makeFolder();
    const QUuid id = QUuid::createUuid();
    writeImage(id);
    // There is an image but no index at all. That counts as a lost index and not as a new history,
    // so even a prune 30 days ahead with a retention of 1 removes nothing.
    auto store = open(1);
    store->prune(now + days(30));
    EXPECT_EQ(store->entries().size(), 1);
}

TEST_F(HistoryLaunch, LeftoverTemporariesOfOurWritesAreRemoved)
{
    makeFolder();
    // Our temporaries are known by the index name in front as well as by the ending. A file that
    // shares only the ending ".part" belongs to someone else and stays.
    writeFile(path(".index.json.Ab3dE9.part"), "half");
    writeFile(path(".keep.part"), "not ours");
    auto store = open();
    EXPECT_EQ(filesIn(folder), QStringList{".keep.part"});
}
