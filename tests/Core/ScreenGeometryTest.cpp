#include "Geometry/ScreenGeometry.h"
#include "Geometry/CaptureTarget.h"

#include <gtest/gtest.h>

TEST(ScreenGeometry, ContainingEdgesAndFallbacks)
{
    // Two side-by-side screens; the second is the main one in the last case.
    const QList<QRectF> frames{{0, 0, 1440, 900}, {1440, 0, 1920, 1080}};
    EXPECT_EQ(ScreenGeometry::containing({1440, 500}, frames, 0), 1); // shared edge: right-hand screen
    EXPECT_EQ(ScreenGeometry::containing({3360, 500}, frames, 0), 1); // outer right edge: inclusive pass
    EXPECT_EQ(ScreenGeometry::containing({5000, 5000}, frames, 1), 1); // nowhere: main screen
    EXPECT_EQ(ScreenGeometry::containing({5000, 5000}, frames, std::nullopt), 0);
    EXPECT_EQ(ScreenGeometry::containing({10, 10}, {}, std::nullopt), std::nullopt);

    // Stacked vertically: the shared edge belongs to the upper screen (y-up "top edge excluded").
    const QList<QRectF> stacked{{0, 0, 800, 600}, {0, 600, 800, 600}};
    EXPECT_EQ(ScreenGeometry::containing({100, 600}, stacked, 0), 0);
}

TEST(ScreenGeometry, DisplayPointsAndPixels)
{
    EXPECT_EQ(ScreenGeometry::toDisplayPoints({1500, 100, 50, 40}, {1440, 0, 1920, 1080}), QRectF(60, 100, 50, 40));
    // Outward to whole pixels at 2x.
    EXPECT_EQ(ScreenGeometry::toPixels({10.3, 10.3, 5.1, 5.1}, 2, {100, 100}), QRect(20, 20, 11, 11));
    // Clipped to the image.
    EXPECT_EQ(ScreenGeometry::toPixels({-10, -10, 30, 30}, 1, {15, 100}), QRect(0, 0, 15, 20));
    EXPECT_FALSE(ScreenGeometry::toPixels({200, 200, 30, 30}, 1, {100, 100}));
    EXPECT_FALSE(ScreenGeometry::toPixels({10, 10, 0, 0}, 1, {100, 100}));
}

TEST(CaptureValues, TargetsAndCandidates)
{
    EXPECT_EQ(CaptureTarget::display(7), CaptureTarget::display(7, std::nullopt));
    EXPECT_NE(CaptureTarget::display(7), CaptureTarget::window(7));
    EXPECT_TRUE(CaptureTarget::display(1, QRectF(0, 0, 0, 0)).isDisplay());
    const WindowCandidate c(3, "Title", {0, 0, 10, 10}, {}, QString("org.example"));
    EXPECT_TRUE(c.app.isEmpty());
    EXPECT_EQ(c.alpha, 1);
    EXPECT_EQ(CaptureFailure(CaptureFailure::encodingFailed).errorDescription(), "无法生成 PNG，请重试。");
}
