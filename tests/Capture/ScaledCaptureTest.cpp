// Captures at two pixels per point: Qt's points and the root's pixels part here.
#include "Awaited.h"
#include "Capture/CaptureEngine.h"
#include "HelperWindow.h"
#include "Pattern.h"
#include "TestEnvironment.h"
#include "WindowServer.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>

// Qt reads the factor when the application starts, which is after every static initialiser.
static const ScopedEnv scaled("QT_SCALE_FACTOR", "2");

namespace {

class ScaledCapture : public OnX11 {
protected:
    void SetUp() override
    {
        // These asserts come first so that a run without the factor stops before a window is
        // opened.
        ASSERT_EQ(qgetenv("QT_SCALE_FACTOR"), "2");
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
        OnX11::SetUp();
        // The tests compare this display with Qt's primary screen, so the first one listed has to
        // be that screen.
        display = WindowServer::system()->displays().first();
    }
    DisplayInfo display;
};

TEST_F(ScaledCapture, DisplaysAreInPointsAndCapturesInPixels)
{
    EXPECT_EQ(display.scale, 2.0);
    EXPECT_EQ(display.frame, QRectF(QGuiApplication::primaryScreen()->geometry()));
    EXPECT_EQ(display.frame.size() * 2, QSizeF(display.pixels.size()));
    const CaptureEngine::Shot shot = awaited(CaptureEngine::capture(CaptureTarget::display(display.id)));
    EXPECT_EQ(shot.image.size(), display.pixels.size());
    EXPECT_EQ(shot.scale, 2.0);
}

TEST_F(ScaledCapture, RegionIsCutOutwardToWholePixels)
{
    HelperWindow window(QRect(201, 101, 300, 200), {"--undecorated", "--seed", "11"});
    const QRect client = clientGeometry(window.id());
    // (110.25, 60.5) to (160.55, 80.7) points: pixels 220.5..321.1 and 121..161.4.
    const CaptureEngine::Shot shot =
        awaited(CaptureEngine::capture(CaptureTarget::display(display.id, QRectF(110.25, 60.5, 50.3, 20.2))));
    // Cut outward, the edges become 220..322 and 121..162, which makes 102 by 41 pixels.
    ASSERT_EQ(shot.image.size(), QSize(102, 41));
    for (int y = 0; y < 41; ++y) {
        for (int x = 0; x < 102; ++x) {
            // Image pixel (0, 0) is root pixel (220, 121). With the client at (201, 101) that is
            // pattern pixel (19, 20), for which patternPixel with seed 11 gives 0xDABF3E. The
            // client's position is read back from the server, not taken from the request.
            const QPoint at = QPoint(220 + x, 121 + y) - client.topLeft();
            ASSERT_EQ(shot.image.pixel(x, y) & 0xFFFFFF, patternPixel(at.x(), at.y(), 11)) << x << "," << y;
        }
    }
    // A crop narrower than a pixel still keeps one.
    const std::optional<QImage> sliver = CaptureEngine::crop(shot.image, QRectF(10.2, 3, 0.2, 5), 2);
    ASSERT_TRUE(sliver);
    // At scale 2 the crop spans 20.4..20.8 by 6..16 pixels, so it widens to column 20 and rows 6
    // to 15.
    EXPECT_EQ(sliver->size(), QSize(1, 10));
    EXPECT_EQ(sliver->pixel(0, 0), shot.image.pixel(20, 6));

    const CaptureEngine::Setup setup = awaited(CaptureEngine::configuration(CaptureTarget::display(display.id), true));
    // This region, 221..221.6 by 121..121.6 pixels, grows to one pixel; the next, 220..260 by
    // 120..140, already lies on whole pixels and gains nothing.
    EXPECT_EQ(awaited(CaptureEngine::capture(setup, QRectF(110.5, 60.5, 0.3, 0.3))).image.size(), QSize(1, 1));
    EXPECT_EQ(awaited(CaptureEngine::capture(setup, QRectF(110, 60, 20, 10))).image.size(), QSize(40, 20));
}

TEST_F(ScaledCapture, WindowsAreMeasuredInPoints)
{
    HelperWindow window(QRect(201, 101, 300, 200), {"--undecorated"});
    // 89 and 90 pixels are 44.5 and 45 points, so this pair brackets the width from which a window
    // is listed; their heights are equal.
    HelperWindow narrow(QRect(700, 100, 89, 60), {"--undecorated"});
    HelperWindow wide(QRect(900, 100, 90, 60), {"--undecorated"});
    QHash<uint32_t, QRectF> bounds;
    for (const WindowCandidate &c : CaptureEngine::windowCandidates())
        bounds.insert(c.id, c.bounds);
    // 201 / 2 and 101 / 2 keep their halves: bounds are not rounded to whole points.
    EXPECT_EQ(bounds.value(window.id()), QRectF(100.5, 50.5, 150, 100));
    EXPECT_FALSE(bounds.contains(narrow.id())); // 44.5 points wide
    EXPECT_TRUE(bounds.contains(wide.id()));

    const CaptureEngine::Shot shot = awaited(CaptureEngine::capture(CaptureTarget::window(window.id())));
    EXPECT_EQ(shot.image.size(), QSize(300, 200));
    EXPECT_EQ(shot.scale, 2.0);
}

} // namespace
