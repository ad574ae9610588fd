#include "Scrolling/ScrollControls.h"
#include "Editor/ToolbarButton.h"
#include "Glass/ElidedText.h"
#include "Scrolling/RegionClickBlocker.h"
#include "Scrolling/ScrollMask.h"
#include "Scrolling/ScrollPlacement.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

using Event = RegionClickBlocker::Event;

namespace {

const QRectF usable(8, 8, 1904, 1064); // a 1920 × 1080 screen

} // namespace

TEST(ScrollPlacement, ThePanelGoesBelowThenAboveThenBesideTheRegion)
{
    struct Case {
        QRectF region;
        QPointF panel;
    };
    const Case cases[] = {
        {{600, 200, 400, 500}, {562, 710}}, // below
        {{600, 600, 400, 450}, {562, 540}}, // too close to the bottom: above
        {{600, 40, 400, 1000}, {1010, 8}}, // neither: beside it at the top, on the right
        {{1000, 40, 880, 1000}, {514, 8}}, // no room on the right: on the left
        {{400, 40, 1100, 1000}, {712, 8}}, // no room either side: centred over it
        {{0, 100, 100, 300}, {8, 410}}, // clamped to the left edge
        {{1850, 100, 70, 300}, {1436, 410}}, // and to the right
    };
    for (const Case &c : cases) {
        const QRectF panel = ScrollPlacement::controlPanel(c.region, usable);
        EXPECT_EQ(panel.topLeft(), c.panel) << c.region.x() << "," << c.region.y();
        EXPECT_EQ(panel.size(), QSizeF(476, 50));
    }
}

TEST(ScrollPlacement, ARegionWithNoRoomOutsideItLeavesItsBottomToThePanel)
{
    struct Case {
        QRectF region;
        QRectF kept;
    };
    const Case cases[] = {
        {{600, 200, 400, 500}, {600, 200, 400, 500}}, // room below: as selected
        {{600, 40, 400, 1000}, {600, 40, 400, 1000}}, // room beside: as selected
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1012}}, // the whole screen: the panel goes below what is kept
        {{400, 40, 1100, 1000}, {400, 40, 1100, 972}},
    };
    for (const Case &c : cases) {
        const QRectF kept = ScrollPlacement::roomForControls(c.region, usable);
        EXPECT_EQ(kept, c.kept) << c.region.x() << "," << c.region.y();
        if (kept != c.region) {
            EXPECT_FALSE(ScrollPlacement::controlPanel(kept, usable).intersects(kept));
        }
    }
    // On a screen 166 points high, under 100 points would stay: the region is left as selected.
    const QRectF low(400, 8, 1100, 150);
    EXPECT_EQ(ScrollPlacement::roomForControls(low, QRectF(8, 8, 1904, 150)), low);
}

TEST(ScrollPlacement, TheEditorsSelectionScrollsWithinItsScreenFromASizeUp)
{
    const QRectF screen(1920, 0, 1280, 800);
    struct Case {
        QRectF selection;
        std::optional<QRectF> scrolled;
    };
    const Case cases[] = {
        {{2000, 100, 48, 100}, QRectF(2000, 100, 48, 100)},
        {{2000, 100, 47, 400}, std::nullopt},
        {{2000, 100, 400, 99}, std::nullopt},
        {{1800, 100, 400, 300}, QRectF(1920, 100, 280, 300)}, // the part on the screen
        {{1800, 750, 400, 300}, std::nullopt}, // 50 points high on it
        {{0, 0, 500, 500}, std::nullopt}, // on another screen
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScrollPlacement::scrollableSelection(c.selection, screen), c.scrolled) << c.selection.x();
}

TEST(ScrollPlacement, ThePreviewFitsBesideTheRegionOrIsNotShown)
{
    const QRectF region(600, 200, 400, 500);
    const QRectF panelBelow = ScrollPlacement::controlPanel(region, usable);
    // A short image is 180 points wide; its top is level with the region's.
    EXPECT_EQ(ScrollPlacement::previewPanel(QSize(800, 400), region, usable, panelBelow), QRectF(1012, 194, 192, 102));
    // A very tall one is as tall as the usable area allows and at least 24 points wide.
    EXPECT_EQ(ScrollPlacement::previewPanel(QSize(100, 24000), region, usable, panelBelow), QRectF(1012, 8, 36, 1064));
    // With the panel to the right of the region, the preview goes left.
    const QRectF tall(600, 40, 400, 1000);
    const QRectF panelRight = ScrollPlacement::controlPanel(tall, usable);
    EXPECT_EQ(ScrollPlacement::previewPanel(QSize(800, 400), tall, usable, panelRight)->right(), 600 - 12);
    // No room on either side: never over the region.
    EXPECT_FALSE(ScrollPlacement::previewPanel(QSize(800, 400), QRectF(100, 100, 1700, 800), usable, panelBelow));
    EXPECT_FALSE(ScrollPlacement::previewPanel(QSize(0, 400), region, usable, panelBelow));
}

TEST(RegionClickRules, PressesDecideTheirWholeGesture)
{
    const QPoint in(50, 50), out(500, 500), exempt(95, 95);
    struct Step {
        Event event;
        int button;
        QPoint at;
        bool dropped;
    };
    const std::vector<std::vector<Step>> gestures = {
        {{Event::down, 0, in, true}, {Event::up, 0, in, true}},
        // Over the controls inside the region, a click goes through.
        {{Event::down, 0, exempt, false}, {Event::up, 0, exempt, false}},
        // From outside into the region: whole.
        {{Event::down, 0, out, false}, {Event::drag, 0, in, false}, {Event::up, 0, in, false}},
        // From inside out: all dropped.
        {{Event::down, 0, in, true}, {Event::drag, 0, out, true}, {Event::up, 0, out, true}},
        {{Event::down, 2, in, true}, {Event::up, 2, out, true}, {Event::other, 0, out, false}},
    };
    int rightClicks = 0;
    RegionClickBlocker::Rules rules(QRect(0, 0, 100, 100), [&] { ++rightClicks; });
    rules.exempt(QRect(90, 90, 20, 20));
    for (size_t g = 0; g < gestures.size(); ++g)
        for (size_t s = 0; s < gestures[g].size(); ++s) {
            const Step &step = gestures[g][s];
            EXPECT_EQ(rules.shouldDrop(step.event, step.button, step.at), step.dropped) << g << "/" << s;
        }
    EXPECT_EQ(rightClicks, 0);
    // A dropped right press cancels once it is released, when its own answer has long been given:
    // a grab ended while the press still waits would let it through to the page.
    EXPECT_TRUE(rules.shouldDrop(Event::down, 1, in));
    EXPECT_EQ(rightClicks, 0);
    EXPECT_TRUE(rules.shouldDrop(Event::up, 1, out));
    EXPECT_EQ(rightClicks, 1);
}

TEST(ScrollControls, OutputsWaitForTheFirstHeightAndFollowTheAction)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRectF region(QRectF(screen->geometry()).center() - QPointF(100, 100), QSizeF(200, 150));
    std::vector<CaptureAction> finished;
    int cancels = 0;
    ScrollControls controls(
        region, screen, CaptureAction::scrollSave, false, [&](CaptureAction a) { finished.push_back(a); },
        [&] { ++cancels; });
    controls.onEdit = [] {};
    controls.show();
    EXPECT_EQ(controls.counter()->text(), QStringLiteral("—"));
    for (ToolbarButton *b : {controls.finishButton(), controls.otherButton(), controls.editButton()})
        EXPECT_FALSE(b->isEnabled());
    controls.update(QStringLiteral("hint"), 2400, false);
    EXPECT_EQ(controls.counter()->text(), QStringLiteral("2400 px"));
    // A status line longer than its room ends in an ellipsis; the whole of it is the tooltip.
    const QString longHint = QStringLiteral("向下滚动").repeated(20);
    controls.update(longHint, std::nullopt, true);
    QCoreApplication::processEvents();
    const QString shown = controls.title()->shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(longHint.startsWith(shown.chopped(1)));
    EXPECT_EQ(controls.title()->toolTip(), longHint);
    controls.finishButton()->click();
    controls.otherButton()->click();
    controls.cancelButton()->click();
    EXPECT_EQ(finished, (std::vector<CaptureAction>{CaptureAction::scrollSave, CaptureAction::scrollCopy}));
    EXPECT_EQ(cancels, 1);
    // The masks: one per screen, the region's screen with its hole; a right click cancels.
    ASSERT_EQ(controls.masks().size(), QGuiApplication::screens().size());
    EXPECT_EQ(controls.masks().first()->hole(), region.translated(-screen->geometry().topLeft()).toAlignedRect());
    QTest::mouseClick(controls.masks().first(), Qt::RightButton, {}, QPoint(2, 2));
    QTest::mouseClick(controls.masks().first(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(cancels, 2);
    controls.hide();
    EXPECT_FALSE(controls.panel()->isVisible());
}

TEST(ScrollControls, TheTooltipWaitsThenShowsAtOnceOnTheNextButton)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRectF region(QRectF(screen->geometry()).center() - QPointF(100, 100), QSizeF(200, 150));
    ScrollControls controls(
        region, screen, CaptureAction::scrollCopy, false, [](CaptureAction) {}, [] {});
    controls.show();
    controls.cancelButton()->onHover(true);
    EXPECT_FALSE(controls.tipPanel()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls.tipPanel()->isVisible(); }, 2000));
    controls.cancelButton()->onHover(false);
    EXPECT_FALSE(controls.tipPanel()->isVisible());
    controls.finishButton()->onHover(true);
    EXPECT_TRUE(controls.tipPanel()->isVisible());
}

// The panel follows a growing picture: what it shows between its insets is the picture scaled to
// that room, down to the last row, at every size.
TEST(ScrollControls, ThePreviewShowsTheWholePictureAsItGrows)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRectF region(QRectF(screen->geometry()).center() - QPointF(100, 100), QSizeF(200, 150));
    ScrollControls controls(region, screen, CaptureAction::scrollCopy, false, [](CaptureAction) {}, [] {});
    controls.show();
    QWidget *panel = controls.previewPanel();
    const auto *label = panel->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    for (const int rows : {120, 700, 1500, 4000}) {
        SCOPED_TRACE(rows);
        // Red rises with the row, so that a row out of place shows as well as one missing.
        QImage picture(180, rows, QImage::Format_RGB32);
        for (int y = 0; y < rows; ++y)
            std::fill_n(reinterpret_cast<QRgb *>(picture.scanLine(y)), 180, qRgb(40 + 200 * y / rows, 90, 160));
        controls.showPreview(picture);
        QCoreApplication::processEvents();
        ASSERT_TRUE(panel->isVisible());
        const QRect room(label->mapTo(panel, QPoint(0, 0)), label->size());
        EXPECT_EQ(room, panel->rect().adjusted(6, 6, -6, -6));
        const QImage shown = panel->grab().toImage().copy(room);
        const QImage expected = picture.scaled(room.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The middle column, clear of the rounded corners.
        for (int y = 0; y < room.height(); ++y) {
            const QColor got = shown.pixelColor(room.width() / 2, y), want = expected.pixelColor(room.width() / 2, y);
            ASSERT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green())
                          + std::abs(got.blue() - want.blue()),
                      6)
                << "row " << y << " of " << room.height() << ": " << got.name().toStdString() << " for "
                << want.name().toStdString();
        }
    }
}
