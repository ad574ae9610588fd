#include "Eventually.h"
#include "History/HistoryTextWorker.h"
#include "HistoryTestSupport.h"
#include <thread>

#include <atomic>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QTimer>
#include <unistd.h>

using namespace historytest;

namespace {

class HistoryImages : public HistoryFixture {
protected:
    std::unique_ptr<HistoryStore> storeWith(int count)
    {
        auto store = open();
        for (int i = 0; i < count; ++i) {
            now += seconds(1);
            store->add(solidImage(600, 300), {}, 2, std::nullopt, std::nullopt);
            EXPECT_TRUE(store->waitForPendingWrites());
        }
        settle(*store);
        return store;
    }
    template <typename T> static T await(QFuture<T> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }));
        return future.result();
    }
};

} // namespace

TEST_F(HistoryImages, MissingThumbnailIsRebuiltFromTheImage)
{
    const QUuid id = storeWith(1)->entries()[0].id;
    ASSERT_TRUE(QFile::remove(path(thumbName(id))));
    auto store = open();
    EXPECT_TRUE(store->cachedThumbnail(id).isNull());
    EXPECT_TRUE(store->thumbnail(id).isNull());
    EXPECT_EQ(await(store->loadThumbnail(id)).size(), QSize(480, 240));
    EXPECT_TRUE(QFileInfo::exists(path(thumbName(id))));
    EXPECT_EQ(store->cachedThumbnail(id).size(), QSize(480, 240));
    EXPECT_EQ(await(store->image(id)).size(), QSize(600, 300));
    EXPECT_EQ(await(store->pngData(id)), readFile(path(imageName(id))));
    EXPECT_TRUE(await(store->image(QUuid::createUuid())).isNull());
    EXPECT_TRUE(await(store->pngData(QUuid::createUuid())).isEmpty());
}

// A browser asks for the image no larger than its screen: fitted into the box with its
// proportions, never enlarged, its size in points the capture's; the full image stays to be had.
TEST_F(HistoryImages, ImageFittedIntoABoxKeepsItsPoints)
{
    auto store = storeWith(1);
    const QUuid id = store->entries()[0].id;
    const struct {
        QSize box;
        QSize pixels;
    } cases[] = {{{300, 300}, {300, 150}}, {{1000, 100}, {200, 100}}, {{4000, 4000}, {600, 300}}, {{}, {600, 300}}};
    for (const auto &c : cases) {
        const QImage image = await(store->image(id, c.box));
        EXPECT_EQ(image.size(), c.pixels) << c.box.width() << "x" << c.box.height();
        EXPECT_EQ(image.deviceIndependentSize(), QSizeF(300, 150)) << c.box.width() << "x" << c.box.height();
    }
    EXPECT_EQ(await(store->image(id)).size(), QSize(600, 300)) << "a fitted image in the cache is not the full one";
}

TEST_F(HistoryImages, LateLoadsAreReturnedButNotCached)
{
    auto store = storeWith(2);
    const QUuid kept = store->entries()[0].id, deleted = store->entries()[1].id;
    store.reset();
    store = open();

    auto loading = store->loadThumbnail(kept);
    // A load that is done before the release (its continuation may even run inside the call) was
    // not late, and is rightly kept.
    const bool late = !loading.isFinished();
    store->releaseImages();
    EXPECT_FALSE(await(loading).isNull());
    if (late) {
        EXPECT_TRUE(store->cachedThumbnail(kept).isNull());
    }

    auto loadingDeleted = store->loadThumbnail(deleted);
    store->remove(deleted);
    await(loadingDeleted);
    EXPECT_TRUE(store->cachedThumbnail(deleted).isNull());

    EXPECT_FALSE(store->thumbnail(kept).isNull());
    EXPECT_FALSE(store->cachedThumbnail(kept).isNull());
}

// Thumbnails a capture put in the cache are dropped once nothing was put in for a while, unless the
// browser holds them; a thumbnail asked for again comes back from its file.
TEST_F(HistoryImages, UnheldThumbnailsAreDroppedAfterTheIdleLimit)
{
    HistoryStore::Environment quick = environment();
    quick.thumbnailIdleLimit = std::chrono::milliseconds(150);
    HistoryStore store(7, quick);
    store.add(solidImage(600, 300), {}, 2, std::nullopt, std::nullopt);
    ASSERT_TRUE(store.waitForPendingWrites());
    settle(store);
    const QUuid id = store.entries()[0].id;
    EXPECT_FALSE(store.cachedThumbnail(id).isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.cachedThumbnail(id).isNull(); }, 3000));

    store.holdThumbnails(true);
    EXPECT_FALSE(store.thumbnail(id).isNull());
    QTest::qWait(400);
    EXPECT_FALSE(store.cachedThumbnail(id).isNull()) << "dropped while held";
    store.holdThumbnails(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.cachedThumbnail(id).isNull(); }, 3000));
}

TEST_F(HistoryImages, RecognitionsRunOneAfterAnotherAndFailuresLeaveTextAbsent)
{
    auto store = storeWith(3);
    ASSERT_EVENTUALLY_EQ(recognizer.requests.size(), 1);
    const QList<HistoryEntry> added = store->entries();
    // Queued in the order the adds finished: oldest first; the middle one goes before its turn.
    store->remove(added[1].id);
    recognizer.answer(0, "第一张");
    ASSERT_EVENTUALLY_EQ(recognizer.requests.size(), 2);
    recognizer.fail(1);
    QTest::qWait(20);
    EXPECT_EQ(recognizer.requests.size(), 2);
    EXPECT_EQ(recognizer.mostAtOnce, 1);
    EXPECT_EQ(store->entries()[1].text, QString("第一张"));
    EXPECT_FALSE(store->entries()[0].text);
    EXPECT_EQ(store->entries()[0].textFailures, 1);
    settle(*store);
    EXPECT_EQ(indexOnDisk(), store->entries());

    // The next launch tries again every entry that has no text.
    store.reset();
    FakeRecognizer again;
    recognizer.requests.clear();
    auto next = std::make_unique<HistoryStore>(
        7, HistoryStore::Environment{folder, dragFolder, [this] { return now; }, again.function(), {}, {}});
    ASSERT_EVENTUALLY_EQ(again.requests.size(), 1);
    again.answer(0, "");
    ASSERT_EVENTUALLY_EQ(next->entries()[0].text, QString(""));
    QTest::qWait(20);
    EXPECT_EQ(again.requests.size(), 1);
}

// Texts cut short are read again: one an older reader stored (it serves search until then), and
// one whose reading quitting cut off, which the next launch takes up; a whole text is not read twice.
TEST_F(HistoryImages, TextsCutShortAreReadAgainAtTheNextLaunch)
{
    makeFolder();
    const QUuid newer = QUuid::createUuid(), older = QUuid::createUuid();
    writeImage(newer);
    writeImage(older);
    HistoryEntry partial = makeEntry(older, now - minutes(2));
    partial.text = "第一行";
    writeIndex({makeEntry(newer, now - minutes(1)), partial});
    const auto launch = [&](FakeRecognizer &reader) {
        return std::make_unique<HistoryStore>(
            7, HistoryStore::Environment{folder, dragFolder, [this] { return now; }, reader.function(), {}, {}});
    };

    auto store = launch(recognizer);
    ASSERT_EVENTUALLY_EQ(recognizer.requests.size(), 1);
    EXPECT_TRUE(store->entries()[1].matches("第一行"));
    recognizer.answer(0, "整页的文字");
    ASSERT_EVENTUALLY_EQ(recognizer.requests.size(), 2);
    recognizer.requests[1]->future().cancel(); // quitting ends the reading of the older one
    recognizer.requests[1]->finish();
    EXPECT_TRUE(store->stopRecognition(QDeadlineTimer(5000)));
    settle(*store);
    store.reset();
    ASSERT_EQ(indexOnDisk().size(), 2);
    EXPECT_TRUE(indexOnDisk()[0].textComplete);
    EXPECT_FALSE(indexOnDisk()[1].textComplete);
    EXPECT_EQ(indexOnDisk()[1].textFailures, 0);

    FakeRecognizer second;
    store = launch(second);
    ASSERT_EVENTUALLY_EQ(second.requests.size(), 1);
    second.answer(0, "第一行\n最后一行");
    ASSERT_EVENTUALLY(store->entries()[1].matches("最后一行"));
    settle(*store);
    store.reset();

    FakeRecognizer third;
    store = launch(third);
    QTest::qWait(50);
    EXPECT_TRUE(third.requests.isEmpty());
}

// A language pack that is missing fails every recognition: each entry is tried at a few launches,
// then left alone, and the count of failures lives in the index.
TEST_F(HistoryImages, FailedRecognitionIsRetriedAtLaterLaunchesAFewTimesOnly)
{
    makeFolder();
    const QUuid id = QUuid::createUuid();
    writeImage(id);
    writeIndex({makeEntry(id, now)});
    for (int launch = 1; launch <= HistoryStore::textAttempts + 1; ++launch) {
        FakeRecognizer failing;
        auto store = std::make_unique<HistoryStore>(
            7, HistoryStore::Environment{folder, dragFolder, [this] { return now; }, failing.function(), {}, {}});
        if (launch <= HistoryStore::textAttempts) {
            ASSERT_EVENTUALLY_EQ(failing.requests.size(), 1);
            failing.fail(0);
            ASSERT_EVENTUALLY_EQ(store->entries()[0].textFailures, launch);
        } else {
            QTest::qWait(20);
            EXPECT_TRUE(failing.requests.isEmpty());
        }
        settle(*store);
        EXPECT_EQ(indexOnDisk()[0].textFailures, std::min(launch, HistoryStore::textAttempts));
        EXPECT_FALSE(indexOnDisk()[0].text);
    }
}

// A large history without text: recognitions come one at a time and finish on other threads at
// once (as they do for small pictures), the index is written a few times rather than once per
// entry, and the event loop gets its turns throughout.
TEST_F(HistoryImages, BacklogOfManyEntriesIsRecognisedOneByOneWithFewIndexWrites)
{
    makeFolder();
    const int count = 2000;
    const QString source = root.filePath("source.png");
    writeFile(source, pngBytes(solidImage(4, 3), 144));
    QList<HistoryEntry> entries;
    for (int i = 0; i < count; ++i) {
        entries << makeEntry(QUuid::createUuid(), now - seconds(i), true);
        ASSERT_EQ(::link(QFile::encodeName(source).constData(),
                         QFile::encodeName(path(imageName(entries.last().id))).constData()),
                  0);
    }
    writeIndex(entries);

    std::atomic<int> running = 0, mostAtOnce = 0, calls = 0;
    QThreadPool others;
    const HistoryStore::Recognizer instant = [&](const QImage &image) {
        ++calls;
        mostAtOnce = std::max(mostAtOnce.load(), ++running);
        return QtConcurrent::run(&others, [&, size = image.size()] {
            --running;
            return QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
        });
    };
    auto store = std::make_unique<HistoryStore>(
        7, HistoryStore::Environment{folder, dragFolder, [this] { return now; }, instant, {}, {}});
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start(0);
    // Not qWaitFor: it sleeps between its turns, and each entry takes a few.
    QElapsedTimer waited;
    waited.start();
    while (!(calls == count && store->entries().last().text) && waited.elapsed() < 120000)
        QCoreApplication::processEvents();
    ASSERT_EQ(calls, count);
    ASSERT_TRUE(store->entries().last().text);
    settle(*store);
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_GE(turns, count);
    EXPECT_LE(store->indexWrites(), 1 + waited.elapsed() / HistoryStore::textSaveInterval.count());
    const QList<HistoryEntry> onDisk = indexOnDisk();
    ASSERT_EQ(onDisk.size(), count);
    EXPECT_TRUE(std::ranges::all_of(onDisk, [](const HistoryEntry &e) { return e.text == QString("4×3"); }));
}

TEST_F(HistoryImages, TextOfANewCaptureFollowsFromTheAppsTextReader)
{
    QImage capture(720, 160, QImage::Format_RGB32);
    capture.fill(Qt::white);
    {
        QPainter painter(&capture);
        painter.setFont(QFont("Noto Sans CJK SC", 40));
        painter.setPen(Qt::black);
        painter.drawText(capture.rect(), Qt::AlignCenter, "截图历史 History");
    }
    // The app's reader is a child process of the app itself.
    HistoryTextWorker reader(QStringLiteral(MIRVELTA_BINARY_DIR "/Mirvelta/Mirvelta"),
                             {QString::fromLatin1(HistoryTextWorker::argument)});
    HistoryStore store(7, {folder, dragFolder, {}, [&](const QImage &image) { return reader.read(image); }, {}, {}});
    store.add(capture, {}, 1, std::nullopt, std::nullopt);
    ASSERT_TRUE(store.waitForPendingWrites());
    // Real recognition: seconds alone, far longer in the sanitizer build on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.entries()[0].text.has_value(); }, 240000));
    EXPECT_TRUE(store.entries()[0].text->contains("历史")) << store.entries()[0].text->toStdString();
    EXPECT_TRUE(store.entries()[0].text->contains("History")) << store.entries()[0].text->toStdString();
    store.flush();
    QTest::qWait(0);
    store.flush();
    EXPECT_EQ(indexOnDisk(), store.entries());
}

// Quitting while a recognition runs: nothing more starts, the running one is waited for (it is
// finished by another thread, as a real one is), and the store then goes without cancelling it.
TEST_F(HistoryImages, StoppingRecognitionWaitsForTheRunningOneAndStartsNoMore)
{
    for (int delayMs : {0, 3, 15}) {
        recognizer.requests.clear();
        recognizer.running = 0;
        auto store = storeWith(3);
        ASSERT_EVENTUALLY_EQ(recognizer.requests.size(), 1);
        auto running = recognizer.requests[0];
        std::thread finisher([running, delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            running->addResult(QStringLiteral("late"));
            running->finish();
        });
        EXPECT_TRUE(store->stopRecognition(QDeadlineTimer(5000)));
        finisher.join();
        QTest::qWait(20);
        EXPECT_EQ(recognizer.requests.size(), 1) << delayMs;
        store.reset();
    }
    // A recognition that does not end in time is reported, and the store still goes.
    recognizer.requests.clear();
    auto store = storeWith(1);
    ASSERT_EVENTUALLY_EQ(recognizer.requests.size(), 1);
    EXPECT_FALSE(store->stopRecognition(QDeadlineTimer(30)));
    store.reset();
    recognizer.requests[0]->finish();
}
