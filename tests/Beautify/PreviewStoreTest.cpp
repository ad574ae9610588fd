/*
 * Checks that a preview store draws in the background, skips styles that newer ones have
 * overtaken, and publishes only what is still wanted. The first two tests hand the store a
 * renderer they can block, so that they decide when a drawing ends; the last uses the real
 * renderer. Results arrive through the event loop, so the tests wait with qWaitFor instead of
 * reading the preview straight after render().
 */
#include "Beautify/BeautifyPreviewStore.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <QSignalSpy>
#include <QTest>

namespace {

// A renderer that holds its first call until released and records what it drew.
struct SlowRenderer {
    std::mutex lock;
    std::condition_variable released;
    bool open = false;
    // Atomic because the tests poll it without taking the lock while a drawing is held.
    std::atomic<int> started{0};
    QList<int> drawn; // the padding of each style drawn

    BeautifyPreviewStore::Renderer renderer()
    {
        return [this](const BeautifyStyle &style, const MacBookModel &, const QImage &sample) {
            ++started;
            std::unique_lock guard(lock);
            // The flag is tested before sleeping, so a drawing that starts after release() goes
            // straight through.
            released.wait(guard, [this] { return open; });
            drawn << style.padding;
            return sample.scaled(sample.size() / 4);
        };
    }
    void release()
    {
        std::lock_guard guard(lock);
        open = true;
        released.notify_all();
    }
};

BeautifyStyle padded(int padding, bool background = false)
{
    BeautifyStyle s;
    s.padding = padding;
    s.backgroundOn = background;
    return s;
}

const MacBookModel &model() { return MacBookModel::catalog().front(); }

TEST(BeautifyPreviewStore, BurstDrawsTheOneInProgressAndTheLast)
{
    SlowRenderer slow;
    BeautifyPreviewStore store(slow.renderer());
    QSignalSpy published(&store, &BeautifyPreviewStore::previewChanged);
    store.render(padded(0), model());
    // The burst may begin only once style 0 is being drawn. Sent earlier, it could overtake style
    // 0 too, and the list below would lack the 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.started == 1; }));
    for (int padding = 1; padding <= 20; ++padding)
        store.render(padded(padding, padding == 20), model());
    slow.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.preview().isNull(); }));
    EXPECT_EQ(slow.drawn, QList<int>({0, 20}));
    EXPECT_EQ(published.count(), 1); // the overtaken one is never published
    EXPECT_TRUE(store.previewHasBackground());
    EXPECT_EQ(store.previewPointSize(), QSize(330 / 2, 215 / 2)); // halves, rounded down
}

TEST(BeautifyPreviewStore, ClearingDropsTheRenderInFlight)
{
    SlowRenderer slow;
    BeautifyPreviewStore store(slow.renderer());
    store.render(padded(1, true), model());
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.started == 1; }));
    // The drawing is still held here, so it ends after the clearing and its result must be
    // dropped.
    store.clearPreview();
    slow.release();
    // A later render still publishes; the cleared one never did.
    store.render(padded(2), model());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.preview().isNull(); }));
    EXPECT_EQ(slow.drawn, QList<int>({1, 2}));
    // The cleared style had a background and the later one has none, so a leftover of the first
    // would show here.
    EXPECT_FALSE(store.previewHasBackground());
}

TEST(BeautifyPreviewStore, RealRendererAndThumbnails)
{
    BeautifyPreviewStore store;
    BeautifyStyle s;
    s.backgroundOn = true;
    store.render(s, model());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.preview().isNull(); }, 20000));
    EXPECT_LE(store.preview().width(), 1100);

    const BackgroundImage sky = BackgroundImage::gradients().front();
    store.loadThumbnail(sky);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.thumbnails().contains(sky.id); }));
    EXPECT_EQ(store.thumbnails()[sky.id].size(), QSize(264, 168));
    store.removeThumbnail(QStringLiteral("absent"));
    // An empty list of pictures to keep removes the one thumbnail loaded above.
    store.pruneThumbnails({});
    EXPECT_TRUE(store.thumbnails().isEmpty());
}

} // namespace
