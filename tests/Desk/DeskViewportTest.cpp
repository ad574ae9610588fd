// How the desk fits, places, zooms and centres its document.
#include "Desk/DeskViewport.h"

#include <gtest/gtest.h>

using namespace DeskViewport;

TEST(DeskViewport, FittingNeverEnlargesAndALongPictureFitsItsWidthOnly)
{
    struct Case {
        QSizeF available;
        QSizeF document;
        bool isLong;
        double expected;
    };
    const Case cases[] = {
        {{1000, 546}, {304, 204}, false, 1},
        {{1000, 546}, {5104, 3004}, false, 546.0 / 3004},
        {{1000, 546}, {2104, 504}, false, 1000.0 / 2104},
        {{600, 546}, {904, 20104}, true, 600.0 / 904},
        {{1000, 546}, {904, 20104}, true, 1},
        {{50, 50}, {100000, 100}, false, minimumMagnification},
        // A view shorter than the bottom strip counts as one point high.
        {{1000, -20}, {304, 204}, false, minimumMagnification},
        {{1000, 546}, {0, 204}, false, 1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(fittingMagnification(c.available, c.document, c.isLong), c.expected)
            << c.available.width() << "x" << c.available.height() << " " << c.document.width() << "x"
            << c.document.height();
}

TEST(DeskViewport, TheWindowTakesAtMostMostOfTheScreenAndAtLeastTheMinimum)
{
    struct Case {
        std::optional<QRect> usable;
        QSizeF document;
        QRect expected;
    };
    const QSize chrome(0, 40);
    const Case cases[] = {
        // 0.86 of the area less the chrome: 1238.4 × 734, centred.
        {QRect(0, 0, 1440, 900), {5104, 3004}, QRect(101, 63, 1238, 774)},
        {std::nullopt, {5104, 3004}, QRect(101, 63, 1238, 774)},
        {QRect(0, 0, 1440, 900), {304, 204}, QRect(240, 240, 960, 420)},
        {QRect(1440, 0, 1920, 1080), {304, 204}, QRect(1920, 330, 960, 420)},
        {QRect(0, 0, 1920, 1080), {1104, 604}, QRect(408, 218, 1104, 644)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(place(c.usable, chrome, c.document), c.expected) << c.document.width() << "x" << c.document.height();
}

TEST(DeskViewport, ADocumentThatFitsIsCentredAboveTheBottomStrip)
{
    // As the view centres its scene rectangle: the document's middle, in view pixels.
    const auto middleInView = [](QSizeF document, double viewHeight, double reserve, double m) {
        const QRectF scene = sceneRect(document, viewHeight / m, reserve / m);
        const double top = scene.height() * m < viewHeight ? (viewHeight - scene.height() * m) / 2 : 0;
        return top + document.height() * m / 2;
    };
    const double view = 600, reserve = 54;
    struct Case {
        QSizeF document;
        double magnification;
        double expected;
    };
    const Case cases[] = {
        {{304, 204}, 1, (view - reserve) / 2},
        {{304, 204}, 2, (view - reserve) / 2},
        {{304, 1000}, 0.5, (view - reserve) / 2},
        // Too tall for the room above the strip, not for the view: centred in the whole height.
        {{304, 560}, 1, view / 2},
        {{304, 1100}, 0.5, view / 2},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(middleInView(c.document, view, reserve, c.magnification), c.expected)
            << c.document.height() << " at " << c.magnification;
    // A taller document scrolls: the scene is the document itself.
    EXPECT_EQ(sceneRect({304, 2000}, view, reserve), QRectF(0, 0, 304, 2000));
}

TEST(DeskViewport, ZoomStepsStayInTheRangeAndTheReadOutRoundsHalvesUp)
{
    EXPECT_DOUBLE_EQ(zoomed(1, Zoom::in), 1.25);
    EXPECT_DOUBLE_EQ(zoomed(1, Zoom::out), 0.8);
    EXPECT_DOUBLE_EQ(zoomed(8, Zoom::in), 8);
    EXPECT_DOUBLE_EQ(zoomed(0.1, Zoom::out), 0.1);
    EXPECT_DOUBLE_EQ(zoomed(3.5, Zoom::actual), 1);
    EXPECT_EQ(zoomText(1), QStringLiteral("100%"));
    EXPECT_EQ(zoomText(0.125), QStringLiteral("13%"));
    EXPECT_EQ(zoomText(546.0 / 3004), QStringLiteral("18%"));
    EXPECT_EQ(documentSize({200, 100}), QSizeF(304, 204));
}
