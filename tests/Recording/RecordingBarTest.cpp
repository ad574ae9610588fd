// The recording bar's looks and placement, its border and the area panel, offscreen.
#include "Recording/RecordingBar.h"
#include "Recording/BarButton.h"
#include "Recording/RecordingAreaPanel.h"
#include "Recording/RecordingBorder.h"
#include "Recording/RecordingSizes.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace {

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. Only the top left corner is compared, as the bar's height is not given here.
struct Placement {
    const char *name;
    QRectF area;
    double width;
    QPointF expected;
};

class BarPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(BarPlacement, GoesUnderOverOrInsideTheArea)
{
    // A 1920 × 1080 screen less a margin of 8, so the usable part ends at 1912 and 1072.
    const QRectF usable(8, 8, 1904, 1064);
    const Placement &p = GetParam();
    EXPECT_EQ(RecordingBar::placement(p.area, usable, p.width).topLeft(), p.expected);
}

// The bar is centred on the area and 12 away from it: x = 300 − 150 = 150 and y = 400 + 12 = 412.
// With no room below it goes above, then to the right at 500 + 12 = 512, then to the left at 1500
// − 12 − 300 = 1188, and last inside the area. The usable left edge holds x at 8, but the right
// edge wins when the bar is too wide: 1912 − 2000 = −88.
INSTANTIATE_TEST_SUITE_P(
    Areas, BarPlacement,
    ::testing::Values(Placement{"Under", QRectF(100, 100, 400, 300), 300, QPointF(150, 412)},
                      Placement{"OverWhenAtTheBottom", QRectF(100, 900, 400, 160), 300, QPointF(150, 842)},
                      Placement{"BesideWhenFullHeight", QRectF(100, 0, 400, 1080), 300, QPointF(512, 1018)},
                      Placement{"LeftWhenFullHeightAtTheRight", QRectF(1500, 0, 420, 1080), 300, QPointF(1188, 1018)},
                      Placement{"InsideWhenFullScreen", QRectF(0, 0, 1920, 1080), 300, QPointF(810, 1018)},
                      Placement{"KeptInsideTheUsableLeft", QRectF(0, 100, 100, 100), 300, QPointF(8, 212)},
                      Placement{"WiderThanUsableEndsAtItsRight", QRectF(0, 100, 100, 100), 2000, QPointF(-88, 212)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RecordingBarTexts, ShowTheRecordedEvenSizeAndUnwrappedMinutes)
{
    EXPECT_EQ(RecordingBar::sizeText(QSizeF(801, 600), 1), QStringLiteral("802 × 600"));
    EXPECT_EQ(RecordingBar::sizeText(QSizeF(960, 540), 2), QStringLiteral("1920 × 1080"));
    EXPECT_EQ(RecordingBar::clockText(std::chrono::seconds(59)), QStringLiteral("00:59"));
    // Minutes run on past an hour instead of starting an hours field.
    EXPECT_EQ(RecordingBar::clockText(std::chrono::minutes(60)), QStringLiteral("60:00"));
    EXPECT_EQ(RecordingBar::clockText(std::chrono::minutes(125)), QStringLiteral("125:00"));
}

// Each test builds its own bar as a local, so the bar and its callbacks are gone before the
// counters and the list they write to.
class RecordingBarTest : public ::testing::Test {
protected:
    std::unique_ptr<RecordingBar> makeBar(bool adjustable, QRectF region = QRectF(100, 100, 400, 300))
    {
        // Tests give the region relative to the screen, while the bar works in desktop
        // coordinates, so the screen's origin is added here. A primary screen away from (0, 0)
        // would otherwise put the area elsewhere.
        auto bar = std::make_unique<RecordingBar>(
            region.translated(screen->geometry().topLeft()), screen, adjustable, CanvasRatio::automatic,
            QStringLiteral("Alt+R"), [this] { ++starts; }, [] {}, [] {}, [this] { ++cancels; });
        bar->onRegionChange = [this](QRectF r) { changes << r; };
        return bar;
    }
    // Asks whether the widget would show if its window did, which also catches a hidden parent
    // between the two. It does not depend on the window itself being on screen.
    static bool shown(QWidget *w) { return w->isVisibleTo(w->window()); }

    PrivateXdg xdg{PrivateXdg::thisProcess};
    QScreen *screen = QGuiApplication::primaryScreen();
    int starts = 0;
    int cancels = 0;
    QList<QRectF> changes;
};

TEST_F(RecordingBarTest, SaysWhenItIsInTheRecording)
{
    // The area fills the screen, which leaves the bar no place outside it, so the tooltip gains
    // its second line.
    auto bar = makeBar(false, QRectF(QPointF(0, 0), screen->geometry().size()));
    bar->show();
    EXPECT_EQ(bar->startButton()->toolTip(), QStringLiteral("开始录制（Alt+R）\n录制栏在录制区域内，会出现在录像中"));
}

TEST_F(RecordingBarTest, EachLookShowsAndEnablesItsOwnControls)
{
    auto bar = makeBar(true);
    bar->show();
    EXPECT_TRUE(shown(bar->startButton()) && bar->startButton()->isEnabled());
    EXPECT_FALSE(shown(bar->stopButton()));
    EXPECT_TRUE(bar->border()->isVisible() && bar->border()->isMovable());
    EXPECT_EQ(bar->startButton()->toolTip(), QStringLiteral("开始录制（Alt+R）"));

    bar->showStarting();
    // Closing must stay possible while the recorder gets ready, although the other controls
    // checked here are off.
    EXPECT_TRUE(bar->closeButton()->isEnabled());
    for (BarButton *b : {bar->startButton(), bar->sizeButton(), bar->systemAudioButton(), bar->reselectButton()})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(bar->startButton()->buttonText(), QStringLiteral("准备中…"));
    EXPECT_FALSE(bar->border()->isMovable());

    auto now = std::chrono::steady_clock::now();
    // The clock is replaced before recording begins, so the start time and the later tick read the
    // same hand-moved time and the test need not sleep.
    bar->setClock([&] { return now; });
    bar->showRecording();
    EXPECT_TRUE(shown(bar->stopButton()) && shown(bar->timeLabel()));
    EXPECT_FALSE(shown(bar->startButton()));
    EXPECT_EQ(bar->closeButton()->toolTip(), QStringLiteral("放弃这次录制"));
    EXPECT_EQ(bar->timeLabel()->text(), QStringLiteral("00:00"));
    EXPECT_EQ(bar->dotOpacity(), 1.0);
    // At 1.5 s the label drops the half second and reads 00:01, while the dot is in its dim half.
    now += std::chrono::milliseconds(1500);
    bar->tick();
    EXPECT_EQ(bar->timeLabel()->text(), QStringLiteral("00:01"));
    EXPECT_EQ(bar->dotOpacity(), 0.35);

    bar->showStopping();
    EXPECT_FALSE(bar->closeButton()->isEnabled() || bar->stopButton()->isEnabled());
    EXPECT_EQ(bar->timeLabel()->text(), QStringLiteral("正在完成…"));

    // The border is a window apart from the bar, so hiding the bar has to hide it too.
    bar->hide();
    EXPECT_FALSE(bar->panel()->isVisible() || bar->border()->isVisible());
}

TEST_F(RecordingBarTest, AWindowAreaShowsItsSizeAsALabelWithoutBorderOrPanel)
{
    auto bar = makeBar(false);
    bar->show();
    // An area that can't be adjusted gets no border object at all, so code that uses the border
    // must allow for null.
    EXPECT_EQ(bar->border(), nullptr);
    EXPECT_TRUE(shown(bar->sizeLabel()));
    EXPECT_FALSE(shown(bar->sizeButton()));
    // The expected text uses the screen's own scale, so the check holds on any display.
    EXPECT_EQ(bar->sizeLabel()->text(), RecordingBar::sizeText(QSizeF(400, 300), screen->devicePixelRatio()));
}

TEST_F(RecordingBarTest, TheBorderTakesTheBandAndHandlesAndLetsTheInsideThrough)
{
    RecordingBorder border(QRectF(100, 100, 400, 300));
    border.setMovable(true);
    // The region is the window inset by 8.
    EXPECT_EQ(border.edges(QPointF(8, 8)), ResizeEdges(ResizeEdges::left | ResizeEdges::top));
    // In window coordinates the region runs from (8, 8) to (408, 308), so this point is on the
    // bottom handle, 8 beyond the edge. The next lies in the band between handles, where an empty
    // set of edges means a move. The last is 22 inside the region, where no value lets the click
    // through.
    EXPECT_EQ(border.edges(QPointF(208, 316)), ResizeEdges(ResizeEdges::bottom));
    EXPECT_EQ(border.edges(QPointF(100, 4)), ResizeEdges());
    EXPECT_EQ(border.edges(QPointF(100, 30)), std::nullopt);
}

TEST_F(RecordingBarTest, DraggingTheBorderMovesTheAreaAndAWholeScreenLosesItsBorderWhenTheDragEnds)
{
    auto bar = makeBar(true);
    bar->show();
    const QRectF start = bar->region();
    bar->dragBegan(ResizeEdges(), QPointF(300, 300));
    // The move is measured from where the drag began: 340 − 300 = 40 and 320 − 300 = 20.
    bar->dragged(QPointF(340, 320));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(bar->region(), start.translated(40, 20));

    bar->dragEnded();
    bar->dragBegan(ResizeEdges(ResizeEdges::left | ResizeEdges::top), QPointF(0, 0));
    // Two resizes pull opposite corners far outside, and each stops at the screen, so together
    // they fill it exactly.
    bar->dragged(QPointF(-5000, -5000));
    bar->dragBegan(ResizeEdges(ResizeEdges::right | ResizeEdges::bottom), QPointF(0, 0));
    bar->dragged(QPointF(5000, 5000));
    EXPECT_EQ(bar->region(), QRectF(screen->geometry()));
    // The border stays up while the drag lasts even though the area already fills the screen; it
    // goes when the drag ends.
    EXPECT_TRUE(bar->border()->isVisible());
    bar->dragEnded();
    EXPECT_FALSE(bar->border()->isVisible());
}

TEST_F(RecordingBarTest, TheAreaPanelSnapsTypedSizesAndStepsWithTheArrows)
{
    auto bar = makeBar(true, QRectF(0, 0, 1000, 500));
    bar->show();
    bar->toggleAreaPanel();
    RecordingAreaPanel *panel = bar->areaPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(bar->sizeButton()->isOn());
    const double scale = screen->devicePixelRatio();

    panel->field(RecordingAreaPanel::width)->setText(QStringLiteral("301"));
    // Setting the text from code does not finish an edit in Qt, so the signal is sent by hand, as
    // Return or a loss of focus would.
    emit panel->field(RecordingAreaPanel::width)->editingFinished();
    EXPECT_EQ(panel->area().width, 302);
    // The panel counts pixels and the bar points, so the width has to be divided by the scale.
    EXPECT_DOUBLE_EQ(bar->region().width(), 302 / scale);

    // Text that is not a whole number is dropped and the field goes back to the last good width.
    panel->field(RecordingAreaPanel::width)->setText(QStringLiteral("300.5"));
    emit panel->field(RecordingAreaPanel::width)->editingFinished();
    EXPECT_EQ(panel->field(RecordingAreaPanel::width)->text(), QStringLiteral("302"));

    // Shift makes the step 20 instead of 2, so 302 becomes 322.
    QTest::keyClick(panel->field(RecordingAreaPanel::width), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(panel->area().width, 322);
    QTest::keyClick(panel->field(RecordingAreaPanel::height), Qt::Key_Down);
    EXPECT_EQ(panel->area().height, int(500 * scale) - 2);

    EXPECT_TRUE(bar->closeAreaPanel(true));
    EXPECT_FALSE(bar->sizeButton()->isOn());
    // The result says whether a panel was there to close, so a second call returns false.
    EXPECT_FALSE(bar->closeAreaPanel(true));
}

TEST(RecordingSizesTest, SavedSizesAreNewestFirstOnceEachAndAtMostSix)
{
    QList<RecordingSizes::Size> saved;
    // Seven sizes go in and six are kept: 700 comes first, and 100, the oldest, drops out.
    for (int w = 100; w <= 700; w += 100)
        saved = RecordingSizes::withSaved(saved, w, 100);
    ASSERT_EQ(saved.size(), RecordingSizes::savedLimit);
    EXPECT_EQ(saved.first().width, 700);
    EXPECT_EQ(saved.last().width, 200);
    // Saving a size already in the list moves it to the front instead of adding it again.
    saved = RecordingSizes::withSaved(saved, 400, 100);
    EXPECT_EQ(saved.first().width, 400);
    EXPECT_EQ(saved.count(RecordingSizes::Size{400, 100, std::nullopt}), 1);
}

TEST(RecordingSizesTest, StoredValuesOfTheWrongShapeReadAsNoneAndBadEntriesAreSkipped)
{
    using V = QVariantList;
    EXPECT_TRUE(RecordingSizes::decode(QStringLiteral("1920x1080")).isEmpty());
    // One element that is not itself a list makes the whole value unusable. In the next call all
    // elements are lists, so just the bad ones go: three numbers where two belong, and a width of
    // zero.
    EXPECT_TRUE(RecordingSizes::decode(V{V{1920, 1080}, QStringLiteral("x")}).isEmpty());
    const auto sizes = RecordingSizes::decode(V{V{1920, 1080}, V{1, 2, 3}, V{0, 100}, V{640, 480}});
    EXPECT_EQ(sizes, (QList<RecordingSizes::Size>{{1920, 1080, std::nullopt}, {640, 480, std::nullopt}}));
    EXPECT_EQ(RecordingSizes::presets()[2].title(), QStringLiteral("1920 × 1080  1080p"));
}

} // namespace
