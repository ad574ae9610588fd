// The timeline driven the way a user drives it: presses, drags and releases on its lanes, with the
// editor model's rules kept by a fake.
#include "RecordingEditor/RecordingTimeline.h"
#include "RecordingEditor/TimelineColors.h"
#include "TimelineFakeModel.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace G = TimelineGeometry;

namespace {

// 10 s on a 500-point track: 50 points a second.
constexpr double perSecond = 50;
// Heights that fall inside the ruler, the video lane and the zoom blocks. The blocks do not fill
// their lane: 78 is in the zoom lane but above them.
constexpr double rulerY = 9, videoY = 47, zoomY = 94;

// The widget x of a time, with the label column added: 3 s lies 150 points into the track.
double at(double time) { return G::trackLeft + time * perSecond; }

// Puts a real RecordingTimeline on the fake model and feeds it mouse events, then checks both the
// model and the widget's drag and hover state. The zooms are 2–4 s and 6–7 s, so the lane is free
// before, between and after them.
class TimelineWidget : public ::testing::Test {
protected:
    TimelineWidget() : timeline(model)
    {
        // The label column comes on top of the 500 points, which keeps the track at 50 points a
        // second.
        timeline.resize(int(G::trackLeft + 500), int(G::height));
        model.addSegment({1, 2, 4, 1, {0}});
        model.addSegment({2, 6, 7, 2, {1, 2}});
    }

    // sendEvent() delivers before it returns, so a test can check the result on the next line
    // without an event loop.
    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, p, timeline.mapToGlobal(p), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&timeline, &e);
    }
    void press(QPointF p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    // A move names no changed button but carries the held one; that is what tells a drag from
    // hover().
    void moveTo(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void hover(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void release(QPointF p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    // Goes through the midpoint, so the widget sees a move on the way as well as one at the end.
    void drag(QPointF from, QPointF to)
    {
        press(from);
        moveTo((from + to) / 2);
        moveTo(to);
        release(to);
    }
    void leave()
    {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(&timeline, &e);
    }
    ZoomSegment shown(int id) const
    {
        for (const ZoomSegment &s : model.segments())
            if (s.id == id)
                return s;
        return {};
    }

    // Declared before the timeline, which takes it by reference: it is built first and destroyed
    // last.
    TimelineFakeModel model;
    RecordingTimeline timeline;
};

} // namespace

TEST_F(TimelineWidget, PressesFindHandlesBeforeBlocksBeforeLanes)
{
    using T = RecordingTimeline::Target;
    struct Case {
        QPointF point;
        RecordingTimeline::Hit hit;
    } cases[] = {
        {{at(3), rulerY}, {T::ruler}},
        {{at(3), 21}, {}}, // the empty strip under the ruler
        {{20, videoY}, {}}, // the label column
        {{at(3), videoY}, {T::video}},
        {{at(0) + 2, videoY}, {T::trimLeading}},
        {{at(0) - 3, videoY}, {T::trimLeading}}, // the hit area reaches 4 points out
        {{at(10) - 2, videoY}, {T::trimTrailing}},
        {{at(10) - 2, 72}, {T::trimTrailing}},
        {{at(3), zoomY}, {T::block, 1}},
        {{at(2) + 5, zoomY}, {T::edgeLeading, 1}},
        {{at(4) - 5, zoomY}, {T::edgeTrailing, 1}},
        {{at(5), zoomY}, {T::lane}},
        {{at(3), 78}, {T::lane}}, // above the block
    };
    // Targets overlap, so the order of the checks shows: 5 points into block 1 is also inside its
    // 10-point handle, and the handle wins.
    for (const auto &c : cases)
        EXPECT_EQ(timeline.hitTest(c.point), c.hit) << c.point.x() << "," << c.point.y();
}

TEST_F(TimelineWidget, ScrubbingOnTheRulerAndTheVideoLaneSeeksAtOnce)
{
    press({at(3), rulerY});
    EXPECT_DOUBLE_EQ(model.currentTime(), 3);
    moveTo({at(5), rulerY});
    EXPECT_DOUBLE_EQ(model.currentTime(), 5);
    release({at(5), rulerY});
    // The playhead lets the press through to the lane under it.
    press({at(5) + 3, videoY});
    release({at(5) + 3, videoY});
    // 3 points at 50 a second are 0.06 s.
    EXPECT_DOUBLE_EQ(model.currentTime(), 5.06);
    EXPECT_FALSE(model.calls.join(',').contains(QStringLiteral("true")));
}

TEST_F(TimelineWidget, TrimDragPausesOnceAndStopsHalfASecondBeforeTheOtherEnd)
{
    // Set directly, so no seek is logged and the playhead stays at 0.
    model.m_trimEnd = 8;
    model.togglePlay();
    model.calls.clear();
    // Taken 6 points into the 12-point handle. The later points carry the same 6, so the distance
    // dragged is a whole number of seconds.
    press({at(0) + 6, videoY});
    EXPECT_EQ(model.calls.count(QStringLiteral("pause")), 1);
    EXPECT_FALSE(model.isPlaying());
    EXPECT_EQ(timeline.state().trimBase, 0.0);
    moveTo({at(2) + 6, videoY});
    EXPECT_DOUBLE_EQ(model.trimStart(), 2);
    moveTo({at(9.5) + 6, videoY});
    // 9.5 s is past the limit: the trim end at 8 less half a second.
    EXPECT_DOUBLE_EQ(model.trimStart(), 7.5);
    EXPECT_DOUBLE_EQ(model.currentTime(), 7.5);
    release({at(9.5) + 6, videoY});
    EXPECT_EQ(model.calls.count(QStringLiteral("pause")), 1);
    EXPECT_FALSE(timeline.state().trimBase);

    // The next drag starts from where the last one stopped.
    press({at(7.5) + 6, videoY});
    moveTo({at(6.5) + 6, videoY});
    // One second back from the stored 7.5, not from the 9.5 that the pointer had reached.
    EXPECT_DOUBLE_EQ(model.trimStart(), 6.5);
    release({at(6.5) + 6, videoY});
    // A scrub after it does not start playback again.
    drag({at(7), rulerY}, {at(7.2), rulerY});
    EXPECT_FALSE(model.isPlaying());
}

TEST_F(TimelineWidget, ClickingABlockSelectsItAndSeeksToItsStart)
{
    // Both a still click and one that slips by 3 points count as clicks; 4 points begin a drag, as
    // the next test shows.
    for (double travel : {0.0, 3.0}) {
        model.setCurrentTime(9);
        model.setSelectedSegment(std::nullopt);
        press({at(3), zoomY});
        EXPECT_EQ(model.selectedSegment(), 1);
        EXPECT_TRUE(timeline.state().dragBase);
        moveTo({at(3) + travel, zoomY});
        EXPECT_FALSE(timeline.state().dragMoved) << travel;
        // The press selects, but the seek waits for the release, when it is known that this was no
        // drag.
        EXPECT_DOUBLE_EQ(model.currentTime(), 9);
        release({at(3) + travel, zoomY});
        EXPECT_DOUBLE_EQ(model.currentTime(), 2) << travel;
        EXPECT_DOUBLE_EQ(shown(1).start, 2) << travel;
        EXPECT_FALSE(timeline.state().dragBase);
    }
}

TEST_F(TimelineWidget, MovingABlockFollowsThePointerStopsAtNeighboursAndSnaps)
{
    // Parks the playhead away from the moves that follow, since an end within 6 points of it, 0.12
    // s here, would snap.
    model.setCurrentTime(9.5);
    press({at(3), zoomY});
    moveTo({at(3) + 4, zoomY});
    EXPECT_TRUE(timeline.state().dragMoved);
    moveTo({at(3.5), zoomY});
    // Half a second from the press at 3 s, added to the start of 2 s.
    EXPECT_DOUBLE_EQ(shown(1).start, 2.5);
    // Far past the next block: it stops against it, measured from where the drag began.
    moveTo({at(9), zoomY});
    // Six seconds to the right would put the start at 8; the neighbour at 6 holds it to 4.
    EXPECT_DOUBLE_EQ(shown(1).end, 6);
    moveTo({at(4), zoomY});
    // One second from the press, added to the original start of 2. Counting from the stopped
    // position would give another result.
    EXPECT_DOUBLE_EQ(shown(1).start, 3);
    release({at(4), zoomY});
    EXPECT_DOUBLE_EQ(model.currentTime(), 9.5); // a move does not seek
    EXPECT_FALSE(timeline.state().dragMoved);

    // The start lands 5 points from the playhead: it goes on the playhead.
    model.setCurrentTime(1.2);
    // 95 points are 1.9 s, so the start would land at 1.1, 0.1 s from the playhead.
    drag({at(4), zoomY}, {at(4) - 95, zoomY});
    EXPECT_DOUBLE_EQ(shown(1).start, 1.2);
    // Not near at the start, but the end is: the end goes on it.
    model.setCurrentTime(4.5);
    // 70 points are 1.4 s: the block would span 2.6 to 4.6, its end 5 points from the playhead.
    drag({at(2), zoomY}, {at(2) + 70, zoomY});
    EXPECT_DOUBLE_EQ(shown(1).end, 4.5);
}

TEST_F(TimelineWidget, ARemovedBlockIsSelectedAndSeeksButNeverMoves)
{
    model.setRemoved(true, shown(2));
    model.setCurrentTime(1);
    // 3 points in would be the leading edge of a live block; a removed one has no handles, so the
    // press finds the block.
    EXPECT_EQ(timeline.hitTest({at(6) + 3, zoomY}).target, RecordingTimeline::Target::block);
    press({at(6.5), zoomY});
    EXPECT_EQ(model.selectedSegment(), 2);
    moveTo({at(8.5), zoomY});
    EXPECT_DOUBLE_EQ(shown(2).start, 6);
    // It never counts as moved, so even a long drag seeks on release.
    EXPECT_FALSE(timeline.state().dragMoved);
    EXPECT_DOUBLE_EQ(model.currentTime(), 1);
    release({at(8.5), zoomY});
    // The seek goes to the block's own start, not to where the pointer was let go.
    EXPECT_DOUBLE_EQ(model.currentTime(), 6);
}

TEST_F(TimelineWidget, EdgeDragsKeepTheMinimumLengthAndStopAtTheNextZoom)
{
    model.setCurrentTime(9.9);
    press({at(2) + 2, zoomY});
    EXPECT_EQ(model.selectedSegment(), 1);
    // The pointer asks for nearly 5 s. The end at 4 less the 0.3 s minimum stops the start at 3.7.
    moveTo({at(5), zoomY});
    EXPECT_DOUBLE_EQ(shown(1).start, 3.7);
    EXPECT_DOUBLE_EQ(shown(1).end, 4);
    release({at(5), zoomY});
    EXPECT_FALSE(timeline.state().dragBase);

    // Four seconds to the right would end at 8; the next zoom begins at 6. The start, from the
    // drag before, must not change.
    drag({at(4) - 2, zoomY}, {at(8) - 2, zoomY});
    EXPECT_DOUBLE_EQ(shown(1).end, 6);
    EXPECT_DOUBLE_EQ(shown(1).start, 3.7);

    // An edge near the playhead snaps onto it.
    model.setCurrentTime(3);
    // 30 points are 0.6 s: the start would be 3.1, 5 points from the playhead, so it goes to 3.
    drag({at(3.7) + 2, zoomY}, {at(3.7) + 2 - 30, zoomY});
    EXPECT_DOUBLE_EQ(shown(1).start, 3);
}

TEST_F(TimelineWidget, AnEdgeDragLeavesDragMovedAsTheLastBlockDragLeftIt)
{
    press({at(2) + 2, zoomY});
    moveTo({at(2.5), zoomY});
    // The edge has travelled 23 points, far more than a block needs to count as moved, yet the
    // flag belongs to block drags and stays as it was.
    EXPECT_FALSE(timeline.state().dragMoved);
    release({at(2.5), zoomY});
    press({at(3.5), zoomY});
    EXPECT_FALSE(timeline.state().dragMoved);
    release({at(3.5), zoomY});
}

TEST_F(TimelineWidget, ClickOnFreeLaneAddsAZoomAndALongerDragOnlyScrubs)
{
    model.setCurrentTime(9);
    press({at(8), zoomY});
    EXPECT_DOUBLE_EQ(model.currentTime(), 9); // a press on the lane does not move the playhead
    moveTo({at(8) + 2, zoomY});
    release({at(8.04) + 1, zoomY}); // 3 points in all: still a click, at the release
    ASSERT_EQ(model.segments().size(), 3);
    // segments() is sorted by start, so the new zoom is last because it begins after the other
    // two.
    const ZoomSegment added = model.segments().last();
    EXPECT_TRUE(added.isManual());
    // The release is at 8.06 s and the ramp adds 0.7. A 2 s hold would pass the clip's end, so the
    // zoom ends at 10.
    EXPECT_NEAR(added.start, 8.76, 1e-9);
    EXPECT_DOUBLE_EQ(added.end, 10);
    EXPECT_EQ(model.selectedSegment(), added.id);
    EXPECT_NEAR(model.currentTime(), 8.76, 1e-9);

    // 4 points are past the click limit: the playhead goes to 0.5 + 0.08 s and no zoom is added.
    drag({at(0.5), zoomY}, {at(0.5) + 4, zoomY});
    EXPECT_EQ(model.segments().size(), 3);
    EXPECT_NEAR(model.currentTime(), 0.58, 1e-9);
    EXPECT_FALSE(timeline.state().laneScrubbing);
}

TEST_F(TimelineWidget, ClickInARampSelectsThatZoomAndLeavesThePlayhead)
{
    model.setCurrentTime(9);
    // 5.8 s is on free lane as far as the blocks go, but with the 0.7 s ramp it aims at 6.5,
    // inside zoom 2. addZoom() then selects that one and returns nothing, so there is no new start
    // to seek to.
    press({at(5.8), zoomY});
    release({at(5.8), zoomY});
    EXPECT_EQ(model.selectedSegment(), 2);
    EXPECT_EQ(model.segments().size(), 2);
    EXPECT_DOUBLE_EQ(model.currentTime(), 9);
}

TEST_F(TimelineWidget, DeletingTheDraggedSegmentEndsItsDrag)
{
    press({at(3), zoomY});
    moveTo({at(3) + 20, zoomY});
    ASSERT_TRUE(timeline.state().dragMoved);
    // The drag is tied to the id of its own segment: losing another one must not end it.
    model.removeSegment(2);
    EXPECT_TRUE(timeline.state().dragBase);
    EXPECT_TRUE(timeline.state().dragMoved);
    // The widget learns of this from the model's change alone, with the button still held.
    model.removeSegment(1);
    EXPECT_FALSE(timeline.state().dragBase);
    EXPECT_FALSE(timeline.state().dragMoved);
    release({at(3) + 20, zoomY});
    // The release that follows finds no drag, and the playhead has not left 0.
    EXPECT_DOUBLE_EQ(model.currentTime(), 0);
}

TEST_F(TimelineWidget, TheGhostFollowsTheHoverOverFreeLane)
{
    struct Case {
        double time;
        bool shown;
    } cases[] = {{0.5, true}, {1.5, false}, {3, false}, {4.5, true}, {9, true}};
    // A zoom blocks the ghost from 0.7 s before its start: 1.5 s would aim at 2.2, inside the
    // first zoom, while 4.5 aims at 5.2, before the second.
    for (const auto &c : cases) {
        hover({at(c.time), zoomY});
        EXPECT_DOUBLE_EQ(timeline.state().hover.time.value_or(-1), c.time);
        EXPECT_EQ(timeline.visibleGhost().has_value(), c.shown) << c.time;
    }
    // The last case left the pointer at 9 s, so the ghost starts at 9 × 50 = 450 and runs past the
    // end of the 500-point track.
    const auto ghost = timeline.visibleGhost();
    EXPECT_EQ(ghost->rect, QRectF(450, 4, 135, 28)); // ramp 0.7 s + hold 2 s
    EXPECT_TRUE(ghost->showsCaption);

    // A block drag hides it even over free lane space (the block stops against its neighbour).
    press({at(6.5), zoomY});
    moveTo({at(0.5), zoomY});
    // The block stops at 4, the end of the first zoom, while the pointer goes on to 0.5.
    EXPECT_DOUBLE_EQ(shown(2).start, 4);
    EXPECT_FALSE(timeline.visibleGhost());
    release({at(0.5), zoomY});
    EXPECT_TRUE(timeline.visibleGhost());
    // A removed zoom no longer hides it.
    model.setRemoved(true, shown(1));
    hover({at(3), zoomY});
    EXPECT_TRUE(timeline.visibleGhost());

    // Another lane clears the hover just as leaving the widget does.
    hover({at(3), videoY});
    EXPECT_FALSE(timeline.state().hover.time);
    hover({at(3), zoomY});
    leave();
    EXPECT_FALSE(timeline.state().hover.time);
}

TEST_F(TimelineWidget, HandlesShowTheResizeCursorAndNeverLeaveItBehind)
{
    // Qt does not tell how deep its stack of override cursors is, so this empties it, counts and
    // pushes as many back. The refill keeps the widget's own later pop in balance.
    auto depth = [] {
        int n = 0;
        while (QGuiApplication::overrideCursor()) {
            QGuiApplication::restoreOverrideCursor();
            ++n;
        }
        for (int i = 0; i < n; ++i)
            QGuiApplication::setOverrideCursor(Qt::SizeHorCursor);
        return n;
    };
    hover({at(0) + 2, videoY});
    // A second move on the same handle must not push another cursor.
    hover({at(0) + 4, videoY});
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
    // Straight from a trim handle to a block edge: still one cursor, not one for each handle.
    hover({at(2) + 2, zoomY});
    EXPECT_EQ(depth(), 1);
    hover({at(5), zoomY});
    EXPECT_EQ(depth(), 0);

    // The handle goes away under the pointer: its cursor goes with it, once.
    hover({at(4) - 2, zoomY});
    EXPECT_EQ(depth(), 1);
    model.deleteSegment(shown(1)); // click-made: marked removed, its handles go
    EXPECT_EQ(depth(), 0);
    // The cursor is gone already; leaving must not pop a second time.
    leave();
    EXPECT_EQ(depth(), 0);
}

TEST(ResizeCursor, PushesOnceAndPopsOnlyWhatItPushed)
{
    // Both share the application's one cursor stack, so each has to remember whether it has
    // pushed.
    ResizeCursor a, b;
    a.hover(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    a.hover(true);
    a.hover(true);
    b.hover(true);
    // Pops one entry, which leaves the one that b pushed.
    a.hover(false);
    EXPECT_TRUE(b.isPushed());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    b.disappear();
    // The second call finds nothing pushed and does nothing.
    b.disappear();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(TimelineWidget, ThreeZoomBlocksInTheirColours)
{
    // A selected hand-added zoom, a click zoom and a removed one, over a filmstrip and a trim.
    model.m_trimStart = 0.5;
    // The trim is set straight on the fields, which neither seeks nor sends changed(); later calls
    // do.
    model.m_trimEnd = 9.5;
    for (QColor c : {QColor(40, 60, 90), QColor(70, 90, 120), QColor(30, 40, 50), QColor(90, 110, 140)}) {
        QImage frame(160, 100, QImage::Format_RGB32);
        frame.fill(c);
        model.m_filmstrip.append(frame);
    }
    model.mutableClip().clicks = {{2.1, 0.4, 0.5}, {6.2, 0.7, 0.3}, {8, 1.02, 0.5}};
    model.removeSegment(2);
    model.addSegment({3, 8.2, 9.4, 1, {2}});
    model.setRemoved(true, shown(3));
    // Gives a zoom of 5.2 to 7.2 s, which the model also selects.
    ASSERT_TRUE(model.addZoom(4.5));
    model.setCurrentTime(3);
    // Puts a ghost in the picture too: 0.3 s is free lane.
    hover({at(0.3), zoomY});

    const QImage shot = timeline.grab().toImage();
    const QString file = QStringLiteral(MIRVELTA_BINARY_DIR "/timeline-three-zooms.png");
    EXPECT_TRUE(shot.save(file));

    // The pixels are read clear of other parts: 5.45 s is 12.5 points into the added block, just
    // past its 10-point handle.
    const QRgb zoom = TimelineColors::zoom().rgb();
    const QRgb video = TimelineColors::video().rgb();
    // The selected block is the zoom colour itself; the kept-range border the video colour.
    EXPECT_EQ(shot.pixel(int(at(5.45)), int(zoomY)), zoom);
    EXPECT_EQ(shot.pixel(int(at(4)), int(G::videoTop) + 1), video);
    EXPECT_EQ(shot.pixel(int(at(0.5)) + 2, int(videoY)), video); // the leading trim handle
    // The unselected click zoom is lighter than the selected one; the removed one is gray.
    const QColor unselected = shot.pixelColor(int(at(2.5)), int(zoomY));
    EXPECT_NE(unselected.rgb(), zoom);
    EXPECT_GT(unselected.red(), unselected.blue());
    const QColor removed = shot.pixelColor(int(at(8.8)), int(zoomY));
    // Gray means red and blue nearly level; the difference of 30 allows for a tint.
    EXPECT_LT(std::abs(removed.red() - removed.blue()), 30);
}

TEST_F(TimelineWidget, AssistiveTechnologySeesTheHandlesAndBlocksAndWorksThem)
{
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&timeline);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(QAccessible::Name), "时间线");
    // Past the 10 s clip on purpose: setCurrentTime() does not clamp, and the value has to show
    // minutes and drop the half second.
    model.setCurrentTime(65.5);
    EXPECT_EQ(root->text(QAccessible::Value), "1:05");
    model.setCurrentTime(0);
    // The two trim handles come first, then one element for each zoom in order of start.
    ASSERT_EQ(root->childCount(), 4);

    struct Case {
        int index;
        const char *name, *value;
        QAccessible::Role role;
    } cases[] = {
        {0, "视频开头", "0:00.0", QAccessible::Slider},
        {1, "视频结尾", "0:10.0", QAccessible::Slider},
        {2, "缩放 2.0×", "0:02.0 到 0:04.0", QAccessible::Button},
        {3, "缩放 2.0×", "0:06.0 到 0:07.0", QAccessible::Button},
    };
    for (const Case &c : cases) {
        QAccessibleInterface *element = root->child(c.index);
        ASSERT_TRUE(element) << c.index;
        EXPECT_EQ(element->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.index;
        EXPECT_EQ(element->text(QAccessible::Value), QString::fromUtf8(c.value)) << c.index;
        EXPECT_EQ(element->role(), c.role) << c.index;
        // child() and indexOfChild() have to agree, or a screen reader loses its place among the
        // elements.
        EXPECT_EQ(root->indexOfChild(element), c.index);
        // Accessible rectangles are in screen coordinates, so the widget's own is moved there
        // before they are compared.
        EXPECT_TRUE(timeline.rect().translated(timeline.mapToGlobal(QPoint())).intersects(element->rect())) << c.index;
    }

    root->child(0)->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    // One step of the action is 0.1 s, and the trailing handle takes the same step.
    EXPECT_NEAR(model.trimStart(), 0.1, 1e-9);
    root->child(1)->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(model.trimEnd(), 9.9, 1e-9);
    QAccessibleInterface *second = root->child(3);
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(model.selectedSegment(), 2);
    // Read from an element fetched before the press, so its state has to follow the model.
    EXPECT_TRUE(second->state().selected);

    // A removed block says so; one that goes away takes its element with it.
    model.deleteSegment(shown(1));
    EXPECT_EQ(root->child(2)->text(QAccessible::Name), "缩放 已删除");
    // Now the segment itself goes, and the element of the second zoom moves up from index 3 to 2.
    model.removeSegment(1);
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(2)->text(QAccessible::Value), "0:06.0 到 0:07.0");
}
