// The editor's control actions.
#include "RecordingEditor/EditorControlActions.h"
#include "TimelineFakeModel.h"

#include <gtest/gtest.h>

namespace A = EditorControlActions;

namespace {

// Gives each test a 10 s model with two recorded zooms, 2–4 s and 6–7 s. click and next keep their
// first values; what an action changed is read back through the model.
class EditorControls : public ::testing::Test {
protected:
    EditorControls()
    {
        model.addSegment(click);
        model.addSegment(next);
    }
    // Looks the zoom up with its edits applied; an unknown id gives a default ZoomSegment.
    ZoomSegment shown(int id) const
    {
        for (const ZoomSegment &s : model.segments())
            if (s.id == id)
                return s;
        return {};
    }

    ZoomSegment click{1, 2, 4, 1, {0}};
    ZoomSegment next{2, 6, 7, 2, {1, 2}};
    TimelineFakeModel model;
};

} // namespace

TEST_F(EditorControls, AddZoomMovesThePlayheadOnlyWhenOneWasAdded)
{
    // 8 s plus the 0.7 s ramp puts the new zoom at 8.7 s, clear of the one ending at 7, and the
    // playhead goes to that start.
    model.setCurrentTime(8);
    const auto added = A::addZoomAtPlayhead(model);
    ASSERT_TRUE(added);
    EXPECT_NEAR(model.currentTime(), 8.7, 1e-9);
    EXPECT_FALSE(model.isPlaying());

    model.setCurrentTime(3); // on a zoom: it is selected, nothing added
    EXPECT_FALSE(A::addZoomAtPlayhead(model));
    EXPECT_DOUBLE_EQ(model.currentTime(), 3);
    EXPECT_EQ(model.selectedSegment(), 1);
}

TEST_F(EditorControls, DeleteActsOnTheSelectionOnly)
{
    A::deleteSelected(model);
    EXPECT_TRUE(model.calls.isEmpty());
    model.setSelectedSegment(2);
    A::deleteSelected(model);
    // A recorded zoom stays in the list marked as removed, so it can still be looked up by id.
    EXPECT_TRUE(model.isRemoved(shown(2)));
    A::deselect(model);
    EXPECT_FALSE(model.selectedSegment());
}

TEST_F(EditorControls, HoldDurationKeepsTheMinimumAndTheRoomInOneWrite)
{
    model.setScale(3, click);
    model.setFocus(QPointF(0.2, 0.3), click);
    struct Case {
        double seconds, end;
    } cases[] = {{1, 3}, {0.1, 2.3}, {9, 6}};
    // Lengths count from the start at 2 s: 1 s ends at 3, 0.1 s is raised to the 0.3 s minimum,
    // and 9 s stops at 6, where the next zoom begins.
    for (const auto &c : cases) {
        const int writes = model.editWrites;
        A::setHoldDuration(model, shown(1), c.seconds);
        EXPECT_EQ(model.editWrites, writes + 1);
        EXPECT_DOUBLE_EQ(shown(1).start, 2) << c.seconds;
        EXPECT_DOUBLE_EQ(shown(1).end, c.end) << c.seconds;
    }
    // The new times are merged into the stored edit, so the scale and focus set earlier survive.
    const ZoomEdit kept = model.edits().value(1);
    EXPECT_EQ(kept.scale, 3.0);
    EXPECT_EQ(kept.focus, QPointF(0.2, 0.3));
}

TEST_F(EditorControls, ScaleTitleFollowsTheLookUntilTheSegmentHasItsOwn)
{
    EXPECT_TRUE(A::followsLookScale(model, click));
    EXPECT_EQ(A::scaleTitle(model, click), QStringLiteral("这一段的倍数（跟随整体）"));
    model.setScale(2.5, click);
    EXPECT_EQ(A::scaleTitle(model, click), QStringLiteral("这一段的倍数"));
    // An empty scale clears the segment's own value, and the look's applies again.
    model.setScale(std::nullopt, click);
    EXPECT_TRUE(A::followsLookScale(model, click));
}

TEST_F(EditorControls, FocusSwitchStartsAtThePointerAndClears)
{
    // A clip that recorded no pointer: the model's centre.
    A::setCustomFocus(model, click, true);
    EXPECT_EQ(model.focus(click), QPointF(0.5, 0.5));
    EXPECT_TRUE(A::hasCustomFocus(model, click));
    A::setCustomFocus(model, click, false);
    EXPECT_FALSE(A::hasCustomFocus(model, click));
}

TEST_F(EditorControls, RemoveButtonRemovesAndRestores)
{
    EXPECT_EQ(A::removeButton(model, click).title, QStringLiteral("删除这段缩放"));
    EXPECT_EQ(A::removeButton(model, click).symbol, QStringLiteral("trash-2"));
    A::removeOrRestore(model, click);
    EXPECT_TRUE(model.isRemoved(click));
    EXPECT_EQ(A::removeButton(model, click).title, QStringLiteral("恢复这段缩放"));
    A::removeOrRestore(model, click);
    EXPECT_FALSE(model.isRemoved(click));
    // The log holds the flag, then the id: "1 1" removes zoom 1 and "0 1" brings it back.
    EXPECT_EQ(model.calls.filter(QStringLiteral("setRemoved")),
              (QStringList{QStringLiteral("setRemoved 1 1"), QStringLiteral("setRemoved 0 1")}));
}

TEST_F(EditorControls, ASwatchReplacesTheLooksBackground)
{
    const RecordingLook before = model.look();
    const auto swatch = RecordingBackground::fromStored(QStringLiteral("color:#112233"));
    A::chooseBackground(model, swatch);
    EXPECT_EQ(model.look().background, swatch.stored());
    // The fake keeps the look that setLook() replaced, here the one from before the swatch.
    EXPECT_EQ(model.previousLook, before);
    EXPECT_EQ(model.look().zoom, before.zoom);
}

TEST(InspectorSlider, SnapsToTheNearestStepInsideTheRange)
{
    struct Case {
        double value, written;
    } cases[] = {{2.04, 2.0}, {2.06, 2.1}, {3.4, 3.0}, {0.95, 1.0}, {-0.25, 1.0}};
    // 2.06 rounds up to 2.1, while 3.4 and -0.25 are held to the ends, 3 and 1. Steps of 0.1 are
    // not exact in binary, hence the tolerance.
    for (const auto &c : cases)
        EXPECT_NEAR(A::snappedSliderValue(c.value, 1, 3, 0.1), c.written, 1e-12) << c.value;
}

TEST(InspectorSlider, ResetPrefersTheSlidersOwnThenItsDefault)
{
    std::optional<double> value;
    int resets = 0;
    const auto set = [&](double v) { value = v; };
    A::resetSlider({}, std::nullopt, set);
    EXPECT_FALSE(value);
    A::resetSlider({}, 2.0, set);
    EXPECT_EQ(value, 2.0);
    // The slider's own reset runs in place of the setter, so value keeps 2.0 and the default 4.0
    // is ignored.
    A::resetSlider([&] { ++resets; }, 4.0, set);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(value, 2.0);
}
