/*
 * Works the side panel as a user would, clicking chips, switches and buttons and dragging sliders,
 * then checks what reached the model and what the widgets show in return. Column holds one model,
 * its timeline model and the panel built over both; a test reaches a card through the panel and
 * may also change the model directly. Control runs in a circle: a widget writes the look, the
 * selection or a segment's edit, and the model's change sets values, titles and visibility. Only
 * the last test shows the panel, so visibility is asked relative to an ancestor with isVisibleTo.
 */
#include "ClipFixture.h"
#include "EditorFixture.h"
#include "Eventually.h"
#include "RecordingEditor/EditorControlActions.h"
#include "RecordingEditor/EditorTimelineModel.h"
#include "RecordingEditor/FocusPicker.h"
#include "RecordingEditor/SidePanel/BackgroundCard.h"
#include "RecordingEditor/SidePanel/CursorCard.h"
#include "RecordingEditor/SidePanel/ExportCard.h"
#include "RecordingEditor/SidePanel/LayoutCard.h"
#include "RecordingEditor/SidePanel/PanelCard.h"
#include "RecordingEditor/SidePanel/PanelColumn.h"
#include "RecordingEditor/SidePanel/PanelSlider.h"
#include "RecordingEditor/SidePanel/PanelTexts.h"
#include "RecordingEditor/SidePanel/PanelViews.h"
#include "RecordingEditor/SidePanel/SegmentedChips.h"
#include "RecordingEditor/SidePanel/SelectedSegmentPanel.h"
#include "RecordingEditor/SidePanel/SwatchButton.h"
#include "RecordingEditor/SidePanel/ZoomCard.h"
#include "Settings/SwitchButton.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

// The column over a model of `clip`, in a window the size the editor gives it.
struct Column {
    // The order matters: the timeline and the panel are both built from e's model, and being
    // declared later they are also destroyed before it.
    Editor e;
    EditorTimelineModel timeline{*e.model};
    InspectorColumn column{*e.model, timeline};

    // writeRaw puts a movie at the raw path. Only the export test passes one; the others need no
    // more than the clip's own data.
    explicit Column(RecordedClip clip = {}, const std::function<void(const QString &)> &writeRaw = {})
        : e(std::move(clip), writeRaw)
    {
        column.resize(InspectorColumn::fixedWidth, 800);
    }
    RecordingEditorModel &model() { return *e.model; }
    // Edits a copy and sets it in one go, so the model gets a single finished look however many
    // fields change.
    void changeLook(const std::function<void(RecordingLook &)> &change)
    {
        RecordingLook look = model().look();
        change(look);
        model().setLook(look);
    }
    // Needs at least one segment, so the clip must have a click. The panel is fetched after
    // selecting, because it belongs to the selected segment.
    SelectedSegmentPanel *selectFirst()
    {
        model().setSelectedSegment(model().segments().at(0).id);
        return column.zoomCard()->panel();
    }
};

// The pointer's samples differ from the click's own point, (0.5, 0.5), so a focus taken from the
// pointer can be told from one taken from the click.
RecordedClip clipWithClickAt(double t)
{
    RecordedClip clip;
    clip.clicks = {{t, 0.5, 0.5}};
    clip.cursor = {{0, 0.2, 0.3}, {t, 0.6, 0.7}};
    return clip;
}

} // namespace

TEST(InspectorTexts, ValueTexts)
{
    namespace T = InspectorTexts;
    struct Case {
        QString shown, expected;
    };
    // The cursor size drops trailing zeros (2×) while a zoom scale keeps one decimal (2.0×).
    // Percentages round to whole numbers with the half going up, 0.005 to 1%, and a corner is
    // shown in thousandths, 0.025 as 25.
    const Case cases[] = {
        {T::cursorSize(1.5), "1.5×"},   {T::cursorSize(2), "2×"},       {T::cursorSize(3), "3×"},
        {T::cursorSize(0.75), "0.75×"}, {T::cursorSize(1.25), "1.25×"}, {T::percentOrOff(0), "关"},
        {T::percentOrOff(0.1), "10%"},  {T::percent(0.08), "8%"},       {T::percent(0.2), "20%"},
        {T::percent(0.005), "1%"},      {T::corner(0.08), "80"},        {T::corner(0.025), "25"},
        {T::scale(2), "2.0×"},          {T::seconds(2.5), "2.5 秒"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.shown, c.expected);
}

TEST(InspectorSlider, ADragWritesTheNearestStepCountedFromZeroInsideTheRange)
{
    Column c;
    struct Case {
        const char *slider;
        double position, written;
    };
    // The zoom cases show that steps count from zero and not from the lower end: 1.36 is 13.6
    // tenths, rounds to 14 and is written as 1.4, whereas steps counted from 1.25 would give 1.35.
    const Case cases[] = {
        {"cursor", 1.1, 1.0}, {"cursor", 0.7, 0.75}, {"cursor", 3.1, 3.0},
        {"zoom", 1.25, 1.3},  {"zoom", 1.36, 1.4},   {"zoom", 4.04, 4.0},
    };
    for (const Case &k : cases) {
        const bool cursor = QLatin1String(k.slider) == QLatin1String("cursor");
        InspectorSlider *slider = cursor ? c.column.cursorCard()->sizeSlider() : c.column.zoomCard()->scaleSlider();
        slider->drag(k.position);
        const RecordingLook look = c.model().look();
        EXPECT_NEAR(cursor ? look.cursor.size : look.zoom.scale, k.written, 1e-9) << k.slider << " " << k.position;
        // Compared exactly: after the drag the slider holds the value the model took, not the
        // position it was dragged to.
        EXPECT_EQ(slider->value(), cursor ? look.cursor.size : look.zoom.scale);
    }
    // The last cursor case dragged to 3.1, and the badge shows the written 3.
    EXPECT_EQ(c.column.cursorCard()->sizeSlider()->badgeText(), QStringLiteral("3×"));
    // A tie, which no slider position hits exactly, goes away from zero.
    EXPECT_NEAR(EditorControlActions::snappedSliderValue(1.35, 1.25, 4, 0.1), 1.4, 1e-9);
}

TEST(InspectorSlider, ResetWithADefaultOnlyAwayFromItAndExactlyToIt)
{
    Column c;
    InspectorSlider *size = c.column.cursorCard()->sizeSlider();
    QToolButton *reset = size->resetButton();
    // The button stays in place at the default and is only disabled there, as the last check
    // shows.
    EXPECT_TRUE(reset->isVisibleTo(&c.column));
    EXPECT_EQ(reset->accessibleName(), QStringLiteral("恢复光标大小默认值"));
    struct Case {
        double size;
        bool offers;
    };
    // The default is 1.5. A size of 1.6 is still too near to offer a reset, while 1.75 and 1.2 are
    // far enough on either side.
    for (const Case k : {Case{1.5, false}, Case{1.6, false}, Case{1.75, true}, Case{1.2, true}}) {
        c.changeLook([&](RecordingLook &look) { look.cursor.size = k.size; });
        EXPECT_EQ(size->offersReset(), k.offers) << k.size;
    }
    // Starts away from the default, so that the reset is seen to write 1.5 and not the 1.6 from
    // before the drag.
    c.changeLook([](RecordingLook &look) { look.cursor.size = 1.6; });
    size->drag(1.75);
    ASSERT_TRUE(reset->isEnabled());
    reset->click();
    EXPECT_EQ(c.model().look().cursor.size, 1.5);
    EXPECT_FALSE(reset->isEnabled());
}

TEST(SegmentedChips, AChoiceOutsideTheOptionsSelectsNoneAndEveryPressIsHeard)
{
    SegmentedChips chips(QStringLiteral("t"), {QStringLiteral("a"), QStringLiteral("b")});
    QSignalSpy chosen(&chips, &SegmentedChips::chosen);
    // display() takes the options' values and the current one. 7 is not among them, so no chip may
    // stay checked.
    chips.display(QList<int>{1, 2}, 7);
    for (QAbstractButton *chip : chips.chips())
        EXPECT_FALSE(chip->isChecked());
    chips.display(QList<int>{1, 2}, 2);
    chips.chips()[1]->click(); // already selected: heard, and still selected
    chips.chips()[0]->click(); // not selected until the model says so
    // The signal carries the chip's index and not its option's value: 1 for the second chip, then
    // 0 for the first.
    EXPECT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0][0].toInt(), 1);
    EXPECT_EQ(chosen[1][0].toInt(), 0);
    // The press on the first chip changed nothing by itself, since no display() call followed; the
    // checked chip is still the one for value 2.
    EXPECT_FALSE(chips.chips()[0]->isChecked());
    EXPECT_TRUE(chips.chips()[1]->isChecked());
}

TEST(InspectorCards, ChipsWriteTheLookAndFollowIt)
{
    Column c;
    SegmentedChips *ratio = c.column.layoutCard()->ratioChips();
    EXPECT_EQ(ratio->chips()[0]->text(), QStringLiteral("自动"));
    ratio->chips()[3]->click();
    // Chips stand in the order of allCases(), so a chip's index is also the index of the value it
    // writes.
    EXPECT_EQ(c.model().look().ratio, CanvasRatio::allCases()[3]);
    EXPECT_EQ(ratio->selected(), 3);
    SegmentedChips *resolution = c.column.exportCard()->resolutionChips();
    resolution->chips()[2]->click();
    EXPECT_EQ(c.model().look().resolution, ExportResolution::allCases()[2]);
    EXPECT_TRUE(resolution->chips()[2]->isChecked());
}

TEST(InspectorCards, NoBackdropHidesBlurAndLocksTheCanvasCard)
{
    Column c;
    BackgroundCard *background = c.column.backgroundCard();
    LayoutCard *layout = c.column.layoutCard();
    // The tab's enum value serves as the chip's index, so the enum and the row of chips have to
    // keep the same order.
    background->tabChips()->chips()[int(RecordingEditorModel::BackgroundTab::colors)]->click();
    ASSERT_EQ(c.model().backgroundTab(), RecordingEditorModel::BackgroundTab::colors);
    SwatchButton *none = background->swatches().at(0);
    ASSERT_TRUE(none->swatch().background.isNone());
    none->click();
    EXPECT_EQ(c.model().look().background, QStringLiteral("none"));
    EXPECT_TRUE(none->isChecked());
    EXPECT_FALSE(background->blurSlider()->isVisibleTo(background));
    EXPECT_TRUE(layout->accessory()->isVisibleTo(&c.column));
    EXPECT_FALSE(layout->isEnabled());
    EXPECT_EQ(InspectorViews::opacity(layout), 0.4);
    // A disabled card must swallow presses. The whole look is compared, so a change to any field
    // would show, not just the ratio or the shadow.
    const RecordingLook before = c.model().look();
    layout->ratioChips()->chips()[2]->click();
    layout->shadowSwitch()->click();
    EXPECT_EQ(c.model().look(), before);

    // A picture whose thumbnail has not come yet still selects its backdrop.
    background->tabChips()->chips()[int(RecordingEditorModel::BackgroundTab::images)]->click();
    SwatchButton *picture = background->swatches().at(1);
    // Cuts off every listener, so no thumbnail can reach the card before the click and the choice
    // has to work without one.
    c.model().disconnect(SIGNAL(thumbnailsChanged()));
    picture->click();
    EXPECT_EQ(c.model().look().background, picture->swatch().id());
    EXPECT_TRUE(background->blurSlider()->isVisibleTo(background));
    EXPECT_FALSE(layout->accessory()->isVisibleTo(&c.column));
    EXPECT_TRUE(layout->isEnabled());
    EXPECT_EQ(InspectorViews::opacity(layout), 1.0);
    // The slider comes back with a blur of zero, which reads as off instead of 0%.
    EXPECT_EQ(background->blurSlider()->badgeText(), QStringLiteral("关"));
}

TEST(InspectorCards, TurningAutoZoomOffDimsOnlyTheHoldAndTheCursorSwitchTheSliders)
{
    Column c;
    ZoomCard *zoom = c.column.zoomCard();
    zoom->enabledSwitch()->click();
    EXPECT_FALSE(c.model().look().zoom.enabled);
    // Only the hold is tied to automatic zooms. The scale stays usable because zooms added by hand
    // are still active with the automatic ones off.
    EXPECT_FALSE(zoom->holdSlider()->isEnabled());
    EXPECT_EQ(InspectorViews::opacity(zoom->holdSlider()), 0.45);
    EXPECT_TRUE(zoom->scaleSlider()->isEnabled());
    CursorCard *cursor = c.column.cursorCard();
    cursor->shownSwitch()->click();
    EXPECT_FALSE(c.model().look().cursor.shown);
    EXPECT_FALSE(cursor->sliders()->isEnabled());
    EXPECT_EQ(InspectorViews::opacity(cursor->sliders()), 0.45);
    // Hiding the cursor dims its sliders but leaves their values on display.
    EXPECT_EQ(cursor->smoothingSlider()->badgeText(), QStringLiteral("50%"));
}

TEST(SelectedSegmentPanel, ClickSegmentsOfAnOffAutoZoomAreMarkedManualOnesNot)
{
    Column c(clipWithClickAt(2));
    c.changeLook([](RecordingLook &look) { look.zoom.enabled = false; });
    // Added at 7 seconds, well clear of the click at 2, so it becomes a segment of its own.
    const std::optional<ZoomSegment> manual = c.model().addZoom(7);
    ASSERT_TRUE(manual);
    struct Case {
        int id;
        bool active;
        QString kind;
    };
    // With automatic zoom off, the click's segment loses its active tint and shows the off label;
    // the manual one keeps the tint and has no label.
    for (const Case &k : {Case{c.model().segments()[0].id, false, "1 次点击"}, Case{manual->id, true, "手动添加"}}) {
        c.model().setSelectedSegment(k.id);
        SelectedSegmentPanel *panel = c.column.zoomCard()->panel();
        ASSERT_TRUE(panel && panel->isVisibleTo(&c.column));
        EXPECT_FALSE(c.column.zoomCard()->hint()->isVisibleTo(&c.column));
        EXPECT_EQ(panel->isActiveTint(), k.active) << k.id;
        EXPECT_EQ(panel->offLabel()->isVisibleTo(panel), !k.active) << k.id;
        EXPECT_EQ(panel->kind()->text(), k.kind);
    }
    // The manual segment was selected last and comes second in time, so the title counts it as
    // number two.
    EXPECT_EQ(c.column.zoomCard()->panel()->title()->text(), QStringLiteral("第 2 段"));
    // Closing the panel clears the selection in the model, and that brings the hint back in the
    // panel's place.
    c.column.zoomCard()->panel()->closeButton()->click();
    EXPECT_FALSE(c.model().selectedSegment());
    EXPECT_TRUE(c.column.zoomCard()->hint()->isVisibleTo(&c.column));
    EXPECT_FALSE(c.column.zoomCard()->panel()->isVisibleTo(&c.column));
}

TEST(SelectedSegmentPanel, DurationWritesBothEndsKeepsTheEditAndStopsAtTheRoom)
{
    RecordedClip clip;
    clip.clicks = {{2, 0.5, 0.5}, {6, 0.5, 0.5}};
    Column c(clip);
    // A short hold keeps the zooms for the clicks at 2 and 6 seconds apart; a longer one might
    // join them.
    c.changeLook([](RecordingLook &look) { look.zoom.holdSeconds = 1; });
    ASSERT_EQ(c.model().segments().size(), 2);
    // The first at its shortest, and the second right behind it: no room to grow.
    c.model().setEnd(0, c.model().segments()[0]);
    // Both zeros ask for more than is possible: an end before the first segment's start, then a
    // start before the first segment itself. The model stops them at the minimum length and at the
    // neighbour.
    c.model().move(c.model().segments()[1], 0);
    SelectedSegmentPanel *panel = c.selectFirst();
    const ZoomSegment first = c.model().segments()[0];
    // An edit made beforehand, to show that dragging the duration adds to it and does not replace
    // it.
    c.model().setScale(3, first);
    const double roomEnd = c.model().room(c.model().segments()[0]).upper;
    // Guards the setup: with more room than this, the slider's upper end might fit and the limit
    // would not be tested.
    ASSERT_LT(roomEnd - first.start, ZoomPlanner::minimumLength + 0.4);
    InspectorSlider *duration = panel->durationSlider();
    // A duration has no default to return to, so its slider offers no reset.
    EXPECT_FALSE(duration->resetButton()->isVisibleTo(panel));
    EXPECT_EQ(duration->setup().range.lower, ZoomPlanner::minimumLength);
    // Even without room to grow, the range keeps at least a tenth of a second, so the slider never
    // collapses to a single point.
    EXPECT_GE(duration->setup().range.upper, ZoomPlanner::minimumLength + 0.1);
    // The upper end may lie beyond the room because of that tenth; the end written to the model
    // must still stop at the neighbour.
    duration->drag(duration->setup().range.upper);
    const ZoomEdit edit = c.model().edits().value(first.id);
    EXPECT_EQ(edit.start, first.start);
    ASSERT_TRUE(edit.end);
    EXPECT_LE(*edit.end, roomEnd + 1e-9);
    EXPECT_EQ(edit.scale, 3.0);
    // The 0:0 prefix is fixed text, so this expectation holds only for times below ten seconds.
    EXPECT_EQ(panel->time()->text(), QStringLiteral("放大 %1 – %2")
                                         .arg(QStringLiteral("0:0%1").arg(first.start, 0, 'f', 1),
                                              QStringLiteral("0:0%1").arg(*edit.end, 0, 'f', 1)));
}

TEST(SelectedSegmentPanel, ScaleFollowsTheLookUntilMovedAndResetsToIt)
{
    Column c(clipWithClickAt(2));
    SelectedSegmentPanel *panel = c.selectFirst();
    InspectorSlider *scale = panel->scaleSlider();
    EXPECT_EQ(scale->setup().title, QStringLiteral("这一段的倍数（跟随整体）"));
    EXPECT_FALSE(scale->resetButton()->isVisibleTo(panel));
    // 3.04 is 30.4 tenths and is written as 3.0. From then on the segment has a scale of its own,
    // and the title no longer says that it follows the whole.
    scale->drag(3.04);
    const ZoomSegment s = c.model().segments()[0];
    EXPECT_EQ(c.model().edits().value(s.id).scale, 3.0);
    EXPECT_EQ(scale->setup().title, QStringLiteral("这一段的倍数"));
    EXPECT_EQ(scale->badgeText(), QStringLiteral("3.0×"));
    ASSERT_TRUE(scale->offersReset());
    scale->resetButton()->click();
    // The reset removes the segment's scale and does not write 2.0 into it, so later changes to
    // the look reach the segment again.
    EXPECT_FALSE(c.model().edits().value(s.id).scale);
    EXPECT_EQ(scale->badgeText(), QStringLiteral("2.0×"));
    EXPECT_FALSE(scale->resetButton()->isVisibleTo(panel));
}

TEST(SelectedSegmentPanel, FixedFocusStartsAtThePointerAndShowsThePicker)
{
    Column c(clipWithClickAt(2));
    SelectedSegmentPanel *panel = c.selectFirst();
    const ZoomSegment s = c.model().segments()[0];
    // Index 1 follows the pointer and index 0 fixes the focus.
    EXPECT_EQ(panel->focusChips()->selected(), 1);
    // The picker may not exist before a fixed focus is first chosen, hence the null check.
    EXPECT_FALSE(panel->focusPicker() && panel->focusPicker()->isVisibleTo(panel));
    panel->focusChips()->chips()[0]->click();
    ASSERT_TRUE(c.model().focus(s));
    // The fixed point begins where the pointer is at the segment's start, so switching over does
    // not make the view jump there.
    EXPECT_EQ(*c.model().focus(s), c.model().pointer(s.start));
    ASSERT_TRUE(panel->focusPicker());
    EXPECT_TRUE(panel->focusPicker()->isVisibleTo(panel));
    EXPECT_EQ(panel->focusPicker()->focus(), c.model().pointer(s.start));
    // Following the pointer again drops the stored focus; the picker stays but is hidden.
    panel->focusChips()->chips()[1]->click();
    EXPECT_FALSE(c.model().focus(s));
    EXPECT_FALSE(panel->focusPicker()->isVisibleTo(panel));
}

TEST(SelectedSegmentPanel, DeletingAClickZoomOffersRestoreAManualOneIsGone)
{
    Column c(clipWithClickAt(2));
    SelectedSegmentPanel *panel = c.selectFirst();
    EXPECT_EQ(panel->removeButton()->text(), QStringLiteral("删除这段缩放"));
    panel->removeButton()->click();
    // A deleted click zoom stays in the list, marked as removed, so the same button can bring it
    // back.
    EXPECT_TRUE(c.model().isRemoved(c.model().segments()[0]));
    EXPECT_EQ(panel->removeButton()->text(), QStringLiteral("恢复这段缩放"));
    EXPECT_FALSE(panel->details()->isVisibleTo(panel));
    // The off label speaks of automatic zoom being off, not of a removed segment, though both lose
    // the active tint.
    EXPECT_FALSE(panel->offLabel()->isVisibleTo(panel));
    EXPECT_FALSE(panel->isActiveTint());
    panel->removeButton()->click();
    EXPECT_FALSE(c.model().isRemoved(c.model().segments()[0]));
    EXPECT_TRUE(panel->details()->isVisibleTo(panel));

    ASSERT_TRUE(c.model().addZoom(7));
    ASSERT_TRUE(c.model().selectedSegment());
    // A zoom added by hand has no click to be restored from, so it leaves the list at once, taking
    // the selection with it. The one segment left is the click's.
    c.column.zoomCard()->panel()->removeButton()->click();
    EXPECT_EQ(c.model().segments().size(), 1);
    EXPECT_FALSE(c.model().selectedSegment());
    EXPECT_TRUE(c.column.zoomCard()->hint()->isVisibleTo(&c.column));
}

TEST(ExportCard, InfoLineNamesTheCodecOfTheExportSize)
{
    struct Case {
        QSizeF pixels;
        ExportResolution resolution;
        QString info;
    };
    // The codec follows the size of the export, not of the recording: 1920 × 1080 enlarged to 3840
    // × 2160 is still H.264, while 5120 × 2880 gets HEVC.
    const Case cases[] = {
        {{1920, 1080}, ExportResolution::uhd, "3840 × 2160  ·  MP4（H.264）  ·  60 帧"},
        {{5120, 2880}, ExportResolution::original, "5120 × 2880  ·  MP4（HEVC）  ·  60 帧"},
    };
    for (const Case &k : cases) {
        RecordedClip clip;
        clip.pixelSize = k.pixels;
        Column c(clip);
        c.changeLook([&](RecordingLook &look) {
            look.setBackgroundChoice({});
            look.resolution = k.resolution;
        });
        EXPECT_EQ(c.column.exportCard()->info()->text(), k.info);
    }
}

TEST(ExportCard, ExportShowsProgressThenTheFileAndCancelEndsIt)
{
    RecordedClip clip;
    clip.pixelSize = QSizeF(320, 180);
    clip.duration = 1;
    // The movie matches the size and length given in the clip, since this export really decodes
    // it.
    Column c(clip, [](const QString &path) {
        ClipFixture::write(path, {.width = 320, .height = 180, .fps = 30, .seconds = 1, .soundTracks = 0});
    });
    // A new, empty folder, so that the count at the end includes nothing but what the exports
    // made.
    c.e.folder = c.e.dir.filePath(QStringLiteral("out"));
    QDir().mkpath(*c.e.folder);
    c.changeLook([](RecordingLook &look) { look.resolution = ExportResolution::hd; });
    ExportCard *card = c.column.exportCard();
    EXPECT_TRUE(card->buttons()->isVisibleTo(card));
    EXPECT_FALSE(card->progressBlock()->isVisibleTo(card));
    EXPECT_FALSE(card->exportedRow()->isVisibleTo(card));
    EXPECT_EQ(card->exportButton()->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(card->saveAsButton()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));

    // What the card shows while the export runs, seen as each progress arrives.
    int seen = 0;
    bool showedProgress = true;
    QObject::connect(c.e.model.get(), &RecordingEditorModel::exportProgressChanged, card, [&] {
        // The signal also comes when the progress is cleared, and by then the card may rightly
        // show its buttons again.
        if (!c.model().exportProgress())
            return;
        ++seen;
        showedProgress = showedProgress && card->progressBlock()->isVisibleTo(card)
                         && !card->buttons()->isVisibleTo(card) && !card->exportedRow()->isVisibleTo(card);
    });
    card->exportButton()->click();
    ASSERT_EVENTUALLY(c.model().exportedFile().has_value(), 60000);
    // showedProgress starts out true and can only turn false, so without at least one progress
    // seen it would prove nothing.
    EXPECT_GE(seen, 1);
    EXPECT_TRUE(showedProgress);
    EXPECT_TRUE(c.e.alerts.isEmpty()) << c.e.alerts.join(' ').toStdString();
    EXPECT_TRUE(card->buttons()->isVisibleTo(card));
    EXPECT_TRUE(card->exportedRow()->isVisibleTo(card));
    EXPECT_EQ(card->exportedName(), QFileInfo(*c.model().exportedFile()).fileName());

    // A second export hides the file's row until it ends; cancelling it brings the buttons back.
    card->exportButton()->click();
    // Waits only until there is a progress value, so that the card is looked at and cancelled
    // before the export can end.
    ASSERT_EVENTUALLY(c.model().exportProgress());
    EXPECT_FALSE(card->exportedRow()->isVisibleTo(card));
    EXPECT_EQ(card->percent()->text(), QLocale().toString(0.0, 'f', 0) + QLocale().percent());
    card->cancelButton()->click();
    ASSERT_EVENTUALLY(!c.model().isExporting(), 10000);
    EXPECT_TRUE(card->buttons()->isVisibleTo(card));
    // The row shows the first export's file again: cancelling the second does not make the model
    // forget it.
    EXPECT_TRUE(card->exportedRow()->isVisibleTo(card));
    // One file, hidden ones included, means the cancelled export took its partial output with it.
    EXPECT_EQ(QDir(*c.e.folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(InspectorColumn, FiveCardsInOrderAndRefreshesKeepScrollAndFocus)
{
    Column c(clipWithClickAt(2));
    QStringList titles;
    for (InspectorCard *card : c.column.cards())
        titles << card->title();
    EXPECT_EQ(titles, (QStringList{"缩放", "光标", "背景", "画面", "导出"}));
    EXPECT_EQ(c.column.width(), InspectorColumn::fixedWidth);
    // Low enough that the cards do not fit, which gives the scroll bar a range to work with.
    c.column.resize(InspectorColumn::fixedWidth, 300);
    c.column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.column));
    QScrollBar *bar = c.column.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Halfway, so that a jump to either end would be noticed.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    InspectorSlider *size = c.column.cursorCard()->sizeSlider();
    size->slider()->setFocus();
    size->drag(2.0);
    // Selecting and deselecting swaps the hint and the segment panel in the topmost card, which
    // changes the height above the visible part. Neither the scroll position nor the keyboard
    // focus may move because of it.
    c.model().setSelectedSegment(c.model().segments()[0].id);
    c.model().setSelectedSegment(std::nullopt);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(size->slider()));
    EXPECT_EQ(c.model().look().cursor.size, 2.0);
}
