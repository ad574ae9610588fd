/*
 * Follows captures from add to the files on disk, and the limits on waiting for them. An add works
 * in the background: its entry appears once waitForPendingWrites has seen it through. Changes to
 * the entries queue an index save for the next turn of the event loop, so several changes share
 * one write, while flush writes a queued save directly and waits for the writer. The last tests
 * hold up that writer and open a second store on a folder already in use.
 */
#include "HistoryTestSupport.h"

#include <atomic>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <thread>

using namespace historytest;

namespace {

class HistoryWriting : public HistoryFixture {};

// Random pixels hardly compress, which makes a large picture slow to encode. The fixed seed gives
// the same picture in each run.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(7);
    // Filled row by row; an RGB32 pixel is 32 bits, so a row takes w values.
    for (int y = 0; y < h; ++y)
        random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), w);
    return image;
}

} // namespace

TEST_F(HistoryWriting, AddWritesImageThumbnailAndIndex)
{
    auto store = open();
    const QByteArray given = pngBytes(solidImage(40, 30, Qt::red), 300);
    // Moved before each add so the two dates differ and the order of the entries is certain.
    now += seconds(1);
    store->add(solidImage(40, 30, Qt::red), given, 2, QRectF(10, 20, 20, 15),
               HistoryApp{"终端", "org.example.Terminal"});
    now += seconds(1);
    store->add(solidImage(4000, 1000), {}, 2.5, std::nullopt, HistoryApp{std::nullopt, "org.example.NoName"});
    // Neither capture is an entry yet, although both adds have returned.
    EXPECT_EQ(store->pendingWrites(), 2);
    EXPECT_TRUE(store->entries().isEmpty());
    ASSERT_TRUE(store->waitForPendingWrites());
    settle(*store);

    ASSERT_EQ(store->entries().size(), 2);
    const HistoryEntry newest = store->entries()[0], older = store->entries()[1];
    EXPECT_EQ(newest.pixelWidth, 4000);
    EXPECT_EQ(newest.scale, 2.5);
    EXPECT_FALSE(newest.appName);
    EXPECT_EQ(newest.bundleID, QString("org.example.NoName"));
    EXPECT_EQ(older.appName, QString("终端"));
    EXPECT_EQ(older.region, QRectF(10, 20, 20, 15));
    EXPECT_EQ(indexOnDisk(), store->entries());

    // Bytes from the caller are kept as they are; otherwise the store encodes at 72 × scale dpi.
    EXPECT_EQ(readFile(store->imagePath(older.id)), given);
    // 72 × 2.5 = 180.
    EXPECT_EQ(HistoryFiles::readPngHeader(store->imagePath(newest.id))->dotsPerInch, 180);
    const auto thumb = HistoryFiles::readPngHeader(store->thumbnailPath(newest.id));
    ASSERT_TRUE(thumb);
    // The long side goes from 4000 to 480, a factor of 0.12, which takes 1000 to 120.
    EXPECT_EQ(thumb->width, 480);
    EXPECT_EQ(thumb->height, 120);
    EXPECT_EQ(thumb->dotsPerInch, 72);
    EXPECT_EQ(store->cachedThumbnail(newest.id).size(), QSize(480, 120));
    // Readable and writable by the owner alone, for images, thumbnails and index alike.
    for (const QString &name : filesIn(folder))
        EXPECT_EQ(modeOf(path(name)), 0600) << name.toStdString();
}

TEST(HistoryThumbnail, ScalesTheLongSideDownNeverUp)
{
    struct Case {
        QSize in, out;
    };
    // The short side is rounded and kept at one pixel or more: 1 × 480 / 5000 is about 0.1 and
    // becomes 1, while 999 × 480 / 1000 is 479.52 and becomes 480. 300 × 200 is already small
    // enough and stays.
    for (const Case &c : {Case{{4000, 1000}, {480, 120}}, Case{{300, 200}, {300, 200}}, Case{{1, 5000}, {1, 480}},
                          Case{{481, 1}, {480, 1}}, Case{{1000, 999}, {480, 480}}})
        EXPECT_EQ(HistoryStore::thumbnail(solidImage(c.in.width(), c.in.height()), 480).size(), c.out) << c.in.width();
    EXPECT_TRUE(HistoryStore::thumbnail(QImage(), 480).isNull());
}

TEST_F(HistoryWriting, SavesWithinOneEventLoopTurnAreOneWrite)
{
    auto store = open();
    for (int i = 0; i < 3; ++i) {
        now += seconds(1);
        store->add(solidImage(4, 4), {}, 1, std::nullopt, std::nullopt);
    }
    ASSERT_TRUE(store->waitForPendingWrites());
    settle(*store);
    // Taken once the adds are saved, so that only the changes below are counted.
    const int before = store->indexWrites();
    for (const HistoryEntry &e : store->entries())
        store->setStarred(true, e.id);
    store->remove(store->entries()[1].id);
    // Three stars and a removal have been made, but the save waits for the event loop.
    EXPECT_EQ(store->indexWrites(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(store->indexWrites(), before + 1);
    store->setStarred(false, store->entries()[0].id);
    QCoreApplication::processEvents();
    EXPECT_EQ(store->indexWrites(), before + 2);
    // indexWrites has already counted the save, but the file is certain to be there only after
    // flush.
    store->flush();
    EXPECT_EQ(indexOnDisk(), store->entries());
}

TEST_F(HistoryWriting, UnknownIdsChangeNothing)
{
    auto store = open();
    store->setStarred(true, QUuid::createUuid());
    store->remove(QUuid::createUuid());
    // Gives a wrongly queued save the chance to run and be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(store->indexWrites(), 0);
}

TEST_F(HistoryWriting, FlushWritesPendingSaveAndWaitsForDeletions)
{
    auto store = open();
    store->add(solidImage(4, 4), {}, 1, std::nullopt, std::nullopt);
    ASSERT_TRUE(store->waitForPendingWrites());
    // A copy, since its id is needed after the entry has been removed.
    const HistoryEntry e = store->entries()[0];
    // No events are processed in this test, so flush itself has to write the queued save.
    store->flush();
    EXPECT_EQ(indexOnDisk().size(), 1);
    store->remove(e.id);
    store->flush();
    EXPECT_TRUE(indexOnDisk().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(store->imagePath(e.id)));
    EXPECT_FALSE(QFileInfo::exists(store->thumbnailPath(e.id)));
}

TEST_F(HistoryWriting, ClearDuringAnAddDeletesItsFiles)
{
    auto store = open();
    store->add(solidImage(64, 64), {}, 1, std::nullopt, std::nullopt);
    // The add is still under way. Its capture must not turn up as an entry afterwards, and files
    // it has written must go.
    store->clear();
    ASSERT_TRUE(store->waitForPendingWrites());
    settle(*store);
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_EQ(filesIn(folder), QStringList{"index.json"});
}

TEST_F(HistoryWriting, CaptureThatCannotBeEncodedIsLeftOut)
{
    auto store = open();
    // No picture and no bytes, so there is nothing to store. The add must still end, or the wait
    // below would never succeed.
    store->add(QImage(), {}, 1, std::nullopt, std::nullopt);
    ASSERT_TRUE(store->waitForPendingWrites());
    settle(*store);
    EXPECT_EQ(store->pendingWrites(), 0);
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_EQ(store->indexWrites(), 0);
}

TEST_F(HistoryWriting, WaitForPendingWritesIsBounded)
{
    auto store = open();
    // With nothing pending, even an expired deadline succeeds.
    EXPECT_TRUE(store->waitForPendingWrites(QDeadlineTimer(0)));
    // Large enough to be still encoding when the next line looks.
    store->add(noise(1500, 1500), {}, 1, std::nullopt, std::nullopt);
    EXPECT_FALSE(store->waitForPendingWrites(QDeadlineTimer(0)));
    EXPECT_TRUE(store->waitForPendingWrites());
    EXPECT_EQ(store->entries().size(), 1);
}

TEST_F(HistoryWriting, FlushIsBoundedWhenTheDiskHangs)
{
    // Outlives the test: the stuck writer is left running, as it would be at quit.
    auto release = std::make_shared<std::atomic<bool>>(false);
    HistoryStore::Environment env = environment();
    // Holds the flag by value, so it stays alive for the writer after the test's own variables are
    // gone.
    env.writeIndexFile = [release](const QString &file, const QByteArray &bytes) {
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return FileToolkit::writeAtomically(file, bytes);
    };
    auto store = std::make_unique<HistoryStore>(7, env);
    store->add(solidImage(4, 4), {}, 1, std::nullopt, std::nullopt);
    ASSERT_TRUE(store->waitForPendingWrites());
    // Gives up after 100 milliseconds and reports that the save is not done.
    EXPECT_FALSE(store->flush(QDeadlineTimer(100)));
    store.reset(); // hangs here if the stuck writer were waited for
    EXPECT_FALSE(QFileInfo::exists(path("index.json")));
    release->store(true);
}

TEST_F(HistoryWriting, SecondInstanceChangesNothingOnDisk)
{
    auto first = open();
    first->add(solidImage(4, 4), {}, 1, std::nullopt, std::nullopt);
    ASSERT_TRUE(first->waitForPendingWrites());
    settle(*first);
    const QByteArray index = readFile(path("index.json"));
    const QStringList files = filesIn(folder);

    // Opened while the first still holds the folder, and with one day instead of seven. It can
    // read the entries but not change the files.
    auto second = open(1);
    EXPECT_TRUE(first->ownsFolder());
    EXPECT_FALSE(second->ownsFolder());
    EXPECT_EQ(second->entries(), first->entries());
    second->add(solidImage(4, 4), {}, 1, std::nullopt, std::nullopt);
    second->setStarred(true, second->entries()[0].id);
    second->clear();
    // A year on, the entry is far past the one day kept, so a store that owned the folder would
    // drop it.
    second->prune(now + days(365));
    settle(*second);
    // The add was refused outright, not left waiting.
    EXPECT_EQ(second->pendingWrites(), 0);
    EXPECT_EQ(readFile(path("index.json")), index);
    EXPECT_EQ(filesIn(folder), files);

    // The folder passes on once the first instance has gone.
    first.reset();
    // Both are closed, so the new store meets no other holder.
    second.reset();
    EXPECT_TRUE(open()->ownsFolder());
}
