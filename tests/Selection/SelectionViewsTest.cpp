// Loupe, pixel snapshot and crosshair; the backdrop; the glass pieces; the ratio bar.
#include "Selection/SelectionViews.h"
#include "Capture/CaptureAction.h"
#include "Glass/ClickThroughButton.h"
#include "Glass/GlassLabel.h"
#include "Glass/GlassSurface.h"
#include "PrivateSettings.h"
#include "Selection/Loupe.h"
#include "Selection/SelectionRatioBar.h"
#include "Settings/Settings.h"

#include <gtest/gtest.h>
#include <QPainter>
#include <QPaintEvent>

namespace {

// Red carries the column, green the row and blue stays 128, so a sampled colour tells which pixel
// it came from. The constant blue also keeps pixel (0, 0) distinct from the black used beyond the
// image.
QImage gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, 128));
    return img;
}

} // namespace

TEST(PixelSnapshot, SamplesTheBlockAroundAPixelWithBlackBeyondTheImage)
{
    auto snap = PixelSnapshot::make(gradient(40, 30), 2);
    ASSERT_TRUE(snap);
    // A zero-width picture yields no snapshot, so callers have to test the result of make before
    // sampling.
    EXPECT_FALSE(PixelSnapshot::make(QImage(0, 5, QImage::Format_ARGB32), 1));
    // The block is 17 by 11 cells with the asked pixel in cell (8, 5), so cell (cx, cy) shows
    // pixel (x + cx - 8, y + cy - 5). Around (0, 0), cell (7, 5) is therefore pixel (-1, 0) and
    // cell (8, 4) is pixel (0, -1), both off the picture.
    const PixelSnapshot::Sample corner = snap->sample(0, 0, 17, 11);
    ASSERT_EQ(corner.image.size(), QSize(17, 11));
    EXPECT_EQ(corner.image.pixelColor(8, 5).rgb(), qRgb(0, 0, 128)); // the middle cell is the corner pixel
    EXPECT_EQ(corner.image.pixelColor(7, 5).rgb(), qRgb(0, 0, 0)); // beyond the image: black
    EXPECT_EQ(corner.image.pixelColor(8, 4).rgb(), qRgb(0, 0, 0));
    EXPECT_EQ((std::tuple{corner.red, corner.green, corner.blue}), (std::tuple{0, 0, 128}));
    const PixelSnapshot::Sample inside = snap->sample(20, 10, 17, 11);
    EXPECT_EQ((std::tuple{inside.red, inside.green, inside.blue}), (std::tuple{20, 10, 128}));

    // A picture without alpha is opaque whatever its padding bytes hold.
    QImage padded(4, 4, QImage::Format_RGB32);
    // Writing the words directly leaves the top byte at zero. Read as alpha, that byte would make
    // the pixel transparent and the sample would lose its colour.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<QRgb *>(padded.scanLine(y))[x] = 0x0015181c;
    const auto dark = PixelSnapshot::make(padded, 1)->sample(1, 1, 17, 11);
    EXPECT_EQ((std::tuple{dark.red, dark.green, dark.blue}), (std::tuple{0x15, 0x18, 0x1c}));
    EXPECT_EQ(dark.image.pixelColor(8, 5), QColor(0x15, 0x18, 0x1c));

    // Here the format does have alpha: fully transparent pixels read as 0, 0, 0.
    QImage clear(4, 4, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const auto s = PixelSnapshot::make(clear, 1)->sample(2, 2, 17, 11);
    EXPECT_EQ((std::tuple{s.red, s.green, s.blue}), (std::tuple{0, 0, 0}));
}

TEST(LoupeView, ReadsPositionAndColourAndPrefersALivePatchThatHoldsTheBlock)
{
    QWidget surface;
    surface.resize(1440, 900);
    LoupeView loupe(&surface);
    QImage white(2880, 1800, QImage::Format_ARGB32);
    white.fill(Qt::white);
    const auto snapshot = PixelSnapshot::make(white, 2);
    const QRectF bounds(0, 0, 1440, 900);

    // The pointer is on the right edge, one past the last point. Held at 1439.99 it reads as 1439;
    // at two pixels per point, 1440 would ask for column 2880 of a picture whose last column is
    // 2879.
    loupe.show({1440, 0}, bounds, snapshot, nullptr);
    EXPECT_EQ(loupe.positionText(), QStringLiteral("1439, 0")); // held 0.01 inside the screen
    EXPECT_EQ(loupe.valueText(), QStringLiteral("#FFFFFF  255,255,255"));
    ASSERT_TRUE(loupe.swatch());

    QImage red(240, 240, QImage::Format_ARGB32);
    red.fill(QColor(255, 128, 0));
    // The patch starts at pixel 400 and is 240 wide, so at two pixels per point it runs from 400 /
    // 2 = 200 to 640 / 2 = 320. Its orange differs from the white snapshot, so the value text
    // shows which source was read.
    const auto live = PixelSnapshot::make(red, 2, 400, 400); // covers points 200-320
    loupe.show({250, 250}, bounds, snapshot, live);
    EXPECT_EQ(loupe.valueText(), QStringLiteral("#FF8000  255,128,0"));
    loupe.show({700, 700}, bounds, snapshot, live); // the patch lacks the block: the snapshot
    EXPECT_EQ(loupe.valueText(), QStringLiteral("#FFFFFF  255,255,255"));
    // The position depends on the pointer alone, so it is still reported when neither source can
    // supply a colour.
    loupe.show({700, 700}, bounds, nullptr, live); // only a patch, far away: no readout
    EXPECT_TRUE(loupe.valueText().isEmpty());
    EXPECT_FALSE(loupe.swatch());
    EXPECT_EQ(loupe.positionText(), QStringLiteral("700, 700"));
    EXPECT_TRUE(loupe.isVisible() || !surface.isVisible());
}

TEST(LoupeView, SitsBelowRightOfThePointerUnlessTheScreenEnds)
{
    QWidget surface;
    surface.resize(1440, 900);
    LoupeView loupe(&surface);
    const QRectF bounds(0, 0, 1440, 900);
    // Both sources may be null: placement needs only the pointer and the bounds. The frame starts
    // 22 from the pointer on both axes, giving 500 + 22 = 522 and 300 + 22 = 322.
    loupe.show({500, 300}, bounds, nullptr, nullptr);
    EXPECT_EQ(loupe.loupeFrame(), QRect(522, 322, 167, 153));
    // The two axes flip independently. Staying right would end at 1340 + 22 + 167 = 1529, past
    // 1440, so only x changes, to 1151. In the next case 800 + 22 + 153 = 975 passes 900, so only
    // y changes, to 625.
    loupe.show({1340, 300}, bounds, nullptr, nullptr); // 100 from the right edge: to the left
    EXPECT_EQ(loupe.loupeFrame().topLeft(), QPoint(1340 - 22 - 167, 322));
    loupe.show({500, 800}, bounds, nullptr, nullptr); // 100 above the bottom: above
    EXPECT_EQ(loupe.loupeFrame().topLeft(), QPoint(522, 800 - 22 - 153));
}

TEST(CrosshairView, SnapsDownToDevicePixels)
{
    CrosshairView crosshair;
    crosshair.resize(200, 100);
    // At scale 2 the lines sit on half points: 10.3 becomes 20.6 device pixels, cut to 20, which
    // is 10.0 again, and 20.8 becomes 41.6, cut to 41, which is 20.5. Rounding to nearest would
    // give 10.5 and 21.0 instead.
    crosshair.move(QPointF(10.3, 20.8), 2);
    EXPECT_EQ(crosshair.linesAt(), QPointF(10.0, 20.5));
    crosshair.move(QPointF(10.6, 20.2), 2);
    EXPECT_EQ(crosshair.linesAt(), QPointF(10.5, 20.0));
    // No position means no lines, and the widget hides itself as well.
    crosshair.move(std::nullopt, 2);
    EXPECT_FALSE(crosshair.linesAt());
    EXPECT_TRUE(crosshair.isHidden());
}

TEST(BackdropView, ShowsTheImagePixelForPixelWithoutSmoothing)
{
    BackdropView view;
    // The view is twice the picture in both directions, so each picture pixel covers a 2 by 2
    // block. Columns 1 and 2 meet at the colour edge, which is where smoothing would mix red and
    // blue.
    view.resize(4, 2);
    QImage checker(2, 1, QImage::Format_RGB32);
    checker.setPixel(0, 0, qRgb(255, 0, 0));
    checker.setPixel(1, 0, qRgb(0, 0, 255));
    view.setImage(checker);
    QImage out(4, 2, QImage::Format_RGB32);
    out.fill(Qt::black);
    view.render(&out);
    EXPECT_EQ(out.pixel(1, 1), qRgb(255, 0, 0)); // stretched with hard edges
    EXPECT_EQ(out.pixel(2, 0), qRgb(0, 0, 255));
}

TEST(GlassLabel, FitsItsTextAndSymbolIntoAPill)
{
    GlassLabel label;
    label.setText(QStringLiteral("hello"));
    // The argument to fit is an upper limit on the width, so 1000 leaves the text its natural
    // size. The plain size is kept as the baseline for the symbol checks.
    const QSize plain = label.fit(1000);
    label.setSymbol(QStringLiteral("scan"));
    ASSERT_TRUE(label.showsIcon());
    const QSize withIcon = label.fit(1000);
    EXPECT_EQ(withIcon.width() - plain.width(), 15 + 7);
    // A radius of half the height makes the ends full half circles; it has to follow the height
    // that fit arrives at.
    EXPECT_EQ(label.surface()->cornerRadius(), withIcon.height() / 2.0);
    // An unknown name removes the icon shown before it, and the space reserved for it goes too, so
    // the size returns to the plain one.
    label.setSymbol(QStringLiteral("no-such-symbol"));
    EXPECT_FALSE(label.showsIcon());
    EXPECT_EQ(label.fit(1000), plain);
    EXPECT_EQ(label.fit(30).width(), 30);
    label.setText(QStringLiteral("hellohello"));
    EXPECT_GT(label.fit(1000).width(), plain.width());
    // Mouse events pass through the label to whatever lies beneath it.
    EXPECT_TRUE(label.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(GlassSurface, CapsTheWashAndPaintsOpaqueAsAWindowWithoutACompositor)
{
    // A wash stronger than 0.28 is cut to that alpha, a weaker one keeps its own, and no colour
    // means no wash at all.
    GlassSurface strong(12, false, false, QColor::fromRgbF(1, 0, 0, 0.5f));
    EXPECT_NEAR(strong.wash()->alphaF(), 0.28, 0.01);
    GlassSurface faint(12, false, false, QColor::fromRgbF(1, 0, 0, 0.1f));
    EXPECT_NEAR(faint.wash()->alphaF(), 0.1, 0.01);
    GlassSurface none(12, false, false, std::nullopt);
    EXPECT_FALSE(none.wash());

    // Offscreen there is no compositor: as a window of its own the surface is opaque and shaped.
    GlassSurface window(10, false, false, std::nullopt);
    window.resize(100, 40);
    EXPECT_FALSE(window.isTranslucent());
    // With a radius of 10, the corner pixel lies about 13 from the arc's centre and so falls
    // outside the mask, while the middle of the window stays inside.
    EXPECT_FALSE(window.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(window.mask().contains(QPoint(50, 20)));
    // Inside another window it blends with what that window draws.
    QWidget host;
    host.resize(300, 300);
    GlassSurface child(10, false, false, std::nullopt, GlassSurface::Blending::behindWindow, &host);
    child.setGeometry(10, 10, 100, 40);
    EXPECT_TRUE(child.isTranslucent());
}

TEST(ClickThroughButton, DimsItsTitleWhileDisabled)
{
    ClickThroughButton button(QStringLiteral("OK"));
    EXPECT_EQ(button.shownTitleColor().alphaF(), 1.0f);
    // Only the alpha of the title drops, to 0.4, and enabling the button again restores it in
    // full.
    button.setEnabled(false);
    EXPECT_NEAR(button.shownTitleColor().alphaF(), 0.4, 0.01);
    button.setEnabled(true);
    EXPECT_EQ(button.shownTitleColor().alphaF(), 1.0f);
}

TEST(SelectionRatioBar, StoresPicksPerActionGroupAndReloads)
{
    auto settings = Settings::open();
    // The two groups start from different states, an unknown stored value and a missing key, and
    // both must read as automatic.
    settings->setValue(QStringLiteral("shotSelectionRatio"), QStringLiteral("no-longer-a-ratio"));
    settings->remove(QStringLiteral("recordSelectionRatio"));
    settings->sync();
    SelectionRatioBar shot(CaptureAction::quickCopy);
    EXPECT_EQ(shot.selectedRatio(), CanvasRatio::automatic); // an unknown stored ratio: the first
    int changes = 0;
    shot.onChange = [&] { ++changes; };
    // pick takes the position of a segment. The bar was made for quickCopy, yet quickPin reads the
    // new ratio because the shot actions share one stored value; record has its own and stays
    // automatic.
    shot.pick(3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(CaptureAction(CaptureAction::quickPin).selectionRatio(), CanvasRatio::square);
    EXPECT_EQ(CaptureAction(CaptureAction::record).selectionRatio(), CanvasRatio::automatic);

    SelectionRatioBar record(CaptureAction::record);
    record.pick(5);
    EXPECT_EQ(CaptureAction(CaptureAction::record).selectionRatio(), CanvasRatio::tall);
    EXPECT_EQ(CaptureAction(CaptureAction::quickEdit).selectionRatio(), CanvasRatio::square);
    // A bar built later starts from what the first one stored, although it serves a different
    // action of the group.
    SelectionRatioBar other(CaptureAction::quickSave);
    EXPECT_EQ(other.selectedRatio(), CanvasRatio::square);
    EXPECT_GE(other.preferredSize().height(), 44);
    EXPECT_EQ(SelectionRatioBar::key(CanvasRatio::portraitStandard), QStringLiteral("4"));
}

TEST(SelectionRatioBar, TakesThePointerOnlyOverItsShownSegments)
{
    QWidget host;
    host.resize(1000, 600);
    SelectionRatioBar bar(CaptureAction::quickCopy, &host);
    bar.setGeometry(QRect(QPoint(100, 500), bar.preferredSize()));
    host.show();
    // takesPointer is given points in the host's coordinates, so the segments' rectangle is mapped
    // there first.
    const QRect segments(bar.segments()->mapTo(&host, QPoint(0, 0)), bar.segments()->size());
    EXPECT_TRUE(bar.takesPointer(segments.center()));
    // The area that takes the pointer reaches slightly past the segments: 3.5 to the left still
    // counts, 4.5 does not.
    EXPECT_TRUE(bar.takesPointer(QPointF(segments.left() - 3.5, segments.center().y())));
    EXPECT_FALSE(bar.takesPointer(QPointF(segments.left() - 4.5, segments.center().y())));
    // An almost invisible bar lets the pointer through. Alpha goes back to 1 before hiding, so the
    // last check depends on hiding alone.
    bar.setAlpha(0.01);
    EXPECT_FALSE(bar.takesPointer(segments.center()));
    bar.setAlpha(1);
    bar.hide();
    EXPECT_FALSE(bar.takesPointer(segments.center()));
}
