/*
 * Checks the drawn pointer from its parts to the finished frame: when CursorOverlay::make gives no
 * overlay, how opacity and click pulse run over time, where the pointer falls on the canvas, and
 * which pixels RecordingRenderer paints. The clips come from restingClip, whose pointer stands
 * still, so differences over time come from the hidden changes and clicks a test adds.
 */
#include "RecordingExport/CursorOverlay.h"
#include "RecordingExport/RecordingRenderer.h"

#include <gtest/gtest.h>
#include <QPainter>

namespace {

// A 64 × 64 shape, clear but for an opaque red 4 × 4 block whose top-left corner is the hot spot.
CursorShape markedShape()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(20, 24, 4, 4, Qt::red);
    return {image, QPointF(20, 24)};
}

// A 1000-pixel-wide recording, the pointer resting at `at` (normalised).
RecordedClip restingClip(QPointF at, double seconds = 3)
{
    RecordedClip clip;
    clip.pixelSize = QSizeF(1000, 500);
    clip.duration = seconds;
    // Equal samples at both ends keep the pointer in place for the whole clip.
    clip.cursor = {{0, at.x(), at.y()}, {seconds, at.x(), at.y()}};
    clip.pointer.shapes = {markedShape()};
    return clip;
}

// Canvas, content and recording have the same size, so a normalised 0.5, 0.5 is simply pixel 500,
// 250.
CanvasLayout plainLayout() { return {QSizeF(1000, 500), QRectF(0, 0, 1000, 500)}; }

} // namespace

TEST(CursorOverlay, AbsentWhenThereIsNothingToDraw)
{
    CursorLook hidden;
    hidden.shown = false;
    EXPECT_FALSE(CursorOverlay::make(restingClip({0.5, 0.5}), hidden, plainLayout()));
    RecordedClip noShapes = restingClip({0.5, 0.5});
    noShapes.pointer.shapes.clear();
    EXPECT_FALSE(CursorOverlay::make(noShapes, {}, plainLayout()));
    RecordedClip noWidth = restingClip({0.5, 0.5});
    noWidth.pixelSize = QSizeF(0, 500);
    EXPECT_FALSE(CursorOverlay::make(noWidth, {}, plainLayout()));
    // The unchanged clip with the default look does give an overlay, so the refusals above come
    // from the one thing altered in each.
    EXPECT_TRUE(CursorOverlay::make(restingClip({0.5, 0.5}), {}, plainLayout()));
}

TEST(CursorOverlay, FadesPulsesAndLevels)
{
    RecordedClip clip = restingClip({0.5, 0.5});
    clip.pointer.hidden = {{2.04, false}, {0, false}, {2, true}}; // sorted by the overlay
    clip.clicks = {{1, 0.5, 0.5}};
    const auto o = CursorOverlay::make(clip, {}, plainLayout());
    ASSERT_TRUE(o);
    // The pointer hides at 2 s and returns at 2.04 s, when it is half faded. The return is
    // unfinished 0.02 s later and complete 0.08 s after it began.
    EXPECT_DOUBLE_EQ(o->opacity(1.9), 1);
    EXPECT_NEAR(o->opacity(2.04), 0.5, 1e-9);
    EXPECT_LT(o->opacity(2.06), 1);
    EXPECT_DOUBLE_EQ(o->opacity(2.12), 1);

    // The pulse peaks at the click itself, at 1 s, and is gone 0.05 s before and 0.3 s after.
    EXPECT_NEAR(o->pulse(1), 0.18, 1e-12);
    EXPECT_NEAR(o->pulse(0.95), 0, 1e-12);
    EXPECT_NEAR(o->pulse(1.3), 0, 1e-12);
    EXPECT_GT(o->pulse(1.1), 0);

    // The values fit halving steps: 0.5 * 4 is an enlargement and takes the full picture, 0.2 is a
    // fivefold reduction and allows two halvings, and 0.01 would allow six but a chain of three
    // ends at index 2.
    EXPECT_EQ(CursorOverlay::level(0.5, 4, 6), 0);
    EXPECT_EQ(CursorOverlay::level(0.2, 1, 6), 2);
    EXPECT_EQ(CursorOverlay::level(0.01, 1, 3), 2); // no deeper than the chain
}

TEST(CursorOverlay, DrawnOnlyInsideTheRecordedArea)
{
    // On 1000 pixels these lie 1 and 3 pixels past the right edge, so a small overshoot is still
    // drawn.
    EXPECT_TRUE(CursorOverlay::make(restingClip({1.001, 0.5}), {}, plainLayout())->position(1));
    EXPECT_FALSE(CursorOverlay::make(restingClip({1.003, 0.5}), {}, plainLayout())->position(1));
    const auto placed =
        CursorOverlay::make(restingClip({0.25, 0.5}), {}, {QSizeF(1200, 700), QRectF(100, 100, 1000, 500)})
            ->position(1);
    ASSERT_TRUE(placed);
    // Content offset plus share of its size: 100 + 0.25 * 1000 across and 100 + 0.5 * 500 down.
    EXPECT_EQ(*placed, QPointF(350, 350));
}

TEST(CursorOverlay, HotSpotLandsOnThePointerInTheFrame)
{
    // Scale 2 × look 1 × (1000 / 1000) / 8 = 0.25 canvas pixels per shape pixel: the 4-pixel block
    // becomes one canvas pixel, right below and right of the pointer.
    CursorLook look;
    look.size = 1;
    const RecordedClip clip = restingClip({0.3, 0.4});
    const CanvasLayout layout = plainLayout();
    RecordingLook none;
    none.background = QStringLiteral("none");
    const RecordingRenderer r(std::make_shared<RecordingScene>(RecordingScene::make(layout, none)), ZoomCamera(),
                              std::make_shared<CursorOverlay>(*CursorOverlay::make(clip, look, layout)));
    QImage black(1000, 500, QImage::Format_RGB32);
    black.fill(Qt::black);
    const QImage frame = r.renderFrame(black, 1);
    // The pointer is at 0.3 * 1000, 0.4 * 500. The limits are loose to allow for filtering, yet a
    // hot spot misplaced by one canvas pixel, four shape pixels, would leave this one dark.
    EXPECT_GT(qRed(frame.pixel(300, 200)), 200);
    EXPECT_LT(qRed(frame.pixel(299, 199)), 60);
    EXPECT_LT(qRed(frame.pixel(302, 202)), 60);
}
