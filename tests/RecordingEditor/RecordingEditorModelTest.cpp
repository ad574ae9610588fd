/*
 * Drives the editor's model through an Editor fixture whose player records what it is asked and
 * finishes a seek only when the test calls finishSeek. That makes the time between a request and
 * its completion something a test can hold open, so the order of seeks, clock ticks, plays and
 * closes is fixed by the test. Completions and background results reach the model through the
 * event loop, which is why finishSeek is followed by processEvents and worker results are awaited
 * with the EVENTUALLY macros. The expected numbers rest on the fixture's 10 s clip. Later tests
 * swap in a real save panel or a real timeline widget over the same model.
 */
#include "RecordingEditor/RecordingEditorModel.h"
#include "Beautify/BackgroundColor.h"
#include "EditorFixture.h"
#include "Eventually.h"
#include "Recording/RecordingOptions.h"
#include "RecordingEditor/EditorTimelineModel.h"
#include "RecordingEditor/RecordingTimeline.h"
#include "RecordingEditor/TimelineGeometry.h"
#include "TestEnvironment.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

namespace {

// Runs the event loop for a while, for checks that something does not happen: a late refresh gets
// time to show up before the count is read.
void settle() { QTest::qWait(80); }

} // namespace

// Seeks are merged: one runs, and of those asked for meanwhile just the newest target is kept. A
// slow player therefore never works through a queue of stale positions while the user drags.
TEST(RecordingEditorSeek, RequestsWhileOneRunsEndInOneMoreSeekToTheLast)
{
    Editor e;
    e.model->seek(1, false);
    ASSERT_EQ(e.player->seeks.size(), 1u);
    // Ten requests, for 1.0, 1.5 and so on up to 5.5, all made while the seek to 1 is still open.
    for (int i = 2; i <= 11; ++i)
        e.model->seek(i * 0.5, false);
    EXPECT_EQ(e.model->currentTime(), 5.5); // the playhead follows at once
    e.player->finishSeek();
    QCoreApplication::processEvents();
    ASSERT_EQ(e.player->seeks.size(), 2u);
    EXPECT_DOUBLE_EQ(e.player->seeks[1], 5.5);
    // Finishing the second seek must start no third one: the nine targets in between are gone, not
    // queued.
    e.player->finishSeek();
    QCoreApplication::processEvents();
    EXPECT_EQ(e.player->seeks.size(), 2u);
}

// With 2 to 6 kept, 9 becomes 6, 1 becomes 2, and 4 passes unchanged. The playhead is read without
// finishing any seek, so the clamp has to apply when the request is made, not when the player
// answers.
TEST(RecordingEditorSeek, PlayheadStaysInsideTheTrimRange)
{
    Editor e;
    e.model->setTrimStart(2);
    e.model->setTrimEnd(6);
    struct Case {
        double to, expected;
    };
    for (const Case c : {Case{9, 6}, Case{1, 2}, Case{4, 4}}) {
        e.model->seek(c.to, false);
        EXPECT_EQ(e.model->currentTime(), c.expected) << c.to;
    }
}

TEST(RecordingEditorSeek, PlayAfterSeekStartsOnceTheSeekIsDone)
{
    Editor e;
    e.model->seek(3, true);
    // Playing before the seek is done would show frames from the old position, so the rate must
    // still be 0 here.
    EXPECT_TRUE(e.player->playerRate == 0);
    e.player->finishSeek();
    QCoreApplication::processEvents();
    EXPECT_EQ(e.player->playerRate, 1);
    EXPECT_TRUE(e.model->isPlaying());
}

// Play has nothing left to show at or near the end of the kept range, so it goes back to the trim
// start. 5.97 counts as the end although 6 is 0.03 s away; 7 and 1 lie outside the range
// altogether; 4 plays on from where it is.
TEST(RecordingEditorSeek, TogglePlayRestartsAtTheTrimStartOrCancelsAPendingPlay)
{
    struct Case {
        double playhead;
        bool restarts;
    };
    for (const Case c : {Case{5.97, true}, Case{7, true}, Case{1, true}, Case{4, false}}) {
        Editor e;
        e.model->setTrimStart(2);
        e.model->setTrimEnd(6);
        // Setting both trim bounds can leave one seek running and another waiting behind it. Two
        // rounds clear both, so that the seek counted below can come only from togglePlay.
        e.player->finishSeek();
        QCoreApplication::processEvents();
        e.player->finishSeek();
        QCoreApplication::processEvents();
        const size_t before = e.player->seeks.size();
        // Put the playhead where the case needs it, beyond the clamps when asked.
        e.player->time = c.playhead;
        e.player->timeChanged(c.playhead);
        e.model->togglePlay();
        if (c.restarts) {
            // This has to be an ASSERT, because back() below is meaningless if no seek was added.
            ASSERT_EQ(e.player->seeks.size(), before + 1) << c.playhead;
            EXPECT_EQ(e.player->seeks.back(), 2);
            EXPECT_TRUE(e.model->isPlaying());
            // A second press while that seek is pending takes the wish to play back.
            e.model->togglePlay();
            EXPECT_FALSE(e.model->isPlaying());
            e.player->finishSeek();
            QCoreApplication::processEvents();
            // The cancelled wish must also be gone when the seek completes, not just hidden from
            // isPlaying.
            EXPECT_EQ(e.player->playerRate, 0);
        } else {
            EXPECT_EQ(e.player->seeks.size(), before);
            EXPECT_EQ(e.player->playerRate, 1);
        }
    }
}

// The player waiting for frames is still playing; only a pause stops, and not while a play waits
// for its seek.
TEST(RecordingEditorSeek, PlayingFollowsThePlayersStatus)
{
    using S = PreviewPlayer::Status;
    // The last two rows differ only in playPending: the same paused status means stopped in one,
    // and still playing in the other, where seek(3, true) has yet to finish.
    struct Case {
        bool playPending;
        S status;
        bool playing;
    };
    for (const Case c : {Case{false, S::waiting, true}, Case{false, S::playing, true}, Case{false, S::paused, false},
                         Case{true, S::paused, true}}) {
        Editor e;
        QCoreApplication::processEvents();
        e.model->togglePlay();
        if (c.playPending)
            e.model->seek(3, true);
        emit e.player->statusChanged(c.status);
        EXPECT_EQ(e.model->isPlaying(), c.playing) << int(c.status) << c.playPending;
    }
}

// The player's clock moves the playhead only while no seek is under way; the transport shows play
// while the player plays or a seek will start it.
TEST(RecordingEditorCallbacks, TheClockNeverFightsASeek)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    // Without a seek the player's time is clamped to the clip: -1 gives 0, 12 and infinity give
    // 10. NaN has to end at 0; it compares false with everything, so an ordinary range check alone
    // would not catch it. With a seek to 7 open, a tick of 4 is ignored and 7 stays.
    struct Case {
        double player, rate;
        std::optional<double> seekTo; // a seek under way
        bool playAfter;
        double time;
        bool playing;
    } cases[] = {
        {4, 1, std::nullopt, false, 4, true},
        {-1, 1, std::nullopt, false, 0, true},
        {12, 0, std::nullopt, false, 10, false},
        {nan, 0, std::nullopt, false, 0, false},
        {inf, 0, std::nullopt, false, 10, false},
        {4, 1, 7.0, false, 7, true}, // the seek's target stays
        {4, 0, 7.0, true, 7, true}, // paused, but a seek will start playback
    };
    for (const Case &c : cases) {
        Editor e;
        // Moves the playhead off 0 first, so that a row expecting 0 proves the tick was handled
        // and not merely dropped.
        emit e.player->timeChanged(5);
        ASSERT_EQ(e.model->currentTime(), 5);
        if (c.seekTo)
            e.model->seek(*c.seekTo, c.playAfter);
        // The rate is set before the tick, so it is already in place when the model handles the
        // signal and works out whether it is playing.
        e.player->playerRate = c.rate;
        emit e.player->timeChanged(c.player);
        EXPECT_DOUBLE_EQ(e.model->currentTime(), c.time) << c.player;
        EXPECT_EQ(e.model->isPlaying(), c.playing) << c.player;
    }
}

// The last tick before the end may fall short of it, here 7.9 of 8. The model has to put the
// playhead on the trim end itself when the player reports the end.
TEST(RecordingEditorCallbacks, PlayedToEndRestsAtTheKeptRangesEnd)
{
    Editor e;
    e.model->setTrimStart(2);
    e.model->setTrimEnd(8);
    // Ticks are ignored while a seek is under way, so the seeks left by the two trims must be
    // finished before the tick of 7.9 can count.
    for (int seek = 0; seek < 2; ++seek) {
        e.player->finishSeek();
        QCoreApplication::processEvents();
    }
    e.player->playerRate = 1;
    emit e.player->timeChanged(7.9);
    ASSERT_TRUE(e.model->isPlaying());
    e.player->playerRate = 0;
    emit e.player->reachedEnd();
    EXPECT_DOUBLE_EQ(e.model->currentTime(), 8);
    EXPECT_FALSE(e.model->isPlaying());

    // A seek under way keeps its target, and the wish to play after it is dropped.
    e.model->seek(3, true);
    emit e.player->reachedEnd();
    EXPECT_DOUBLE_EQ(e.model->currentTime(), 3);
    EXPECT_FALSE(e.model->isPlaying());
    // The seek to 3 still completes, but it must not start the player, since the end report took
    // back the play that was to follow.
    e.player->finishSeek();
    QCoreApplication::processEvents();
    EXPECT_EQ(e.player->playerRate, 0);
}

// After the user deletes one of their pictures, its thumbnail goes; the others stay.
TEST(RecordingEditorCallbacks, ReloadedPicturesKeepTheThumbnailsOfWhatStillExists)
{
    Editor e;
    const QDir folder(BackgroundImage::folder());
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    for (const char *name : {"kept.png", "gone.png"}) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(folder.filePath(QString::fromLatin1(name))));
    }
    e.model->refreshUserBackgrounds();
    // Builds the form under which thumbnails are stored: a picture's file name wrapped as an image
    // background, not the bare name.
    const auto key = [](const char *id) {
        return RecordingBackground(RecordingBackground::image, QString::fromLatin1(id)).stored();
    };
    const QString builtIn = e.model->imageSwatches().first().id();
    // All three must be there before the file is deleted. Otherwise a missing thumbnail for
    // gone.png could simply mean it had not been made yet.
    ASSERT_EVENTUALLY(e.model->thumbnails().contains(key("kept.png")) && e.model->thumbnails().contains(key("gone.png"))
                      && e.model->thumbnails().contains(builtIn));

    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("gone.png"))));
    e.model->refreshUserBackgrounds();
    // Read straight after the refresh, without running the event loop: the stale entry goes at
    // once, and the others stay in place instead of being made again.
    EXPECT_FALSE(e.model->thumbnails().contains(key("gone.png")));
    EXPECT_TRUE(e.model->thumbnails().contains(key("kept.png")));
    EXPECT_TRUE(e.model->thumbnails().contains(builtIn));
}

// The kept range is at least 0.5 s long and stays within 0 to 10. The bound being moved gives way,
// not the other one: with the end at 6, a start of 5.8 becomes 5.5, and with the start at 0, an
// end of 0.2 becomes 0.5.
TEST(RecordingEditorTrim, BoundsKeepHalfASecondAndTheClip)
{
    struct Case {
        bool start;
        double t;
        double expectStart, expectEnd;
    };
    // Each row starts from an untrimmed 10 s clip with the end already at 6.
    for (const Case c :
         {Case{true, 5.8, 5.5, 6}, Case{true, -1, 0, 6}, Case{false, 0.2, 0, 0.5}, Case{false, 12, 0, 10}}) {
        Editor e;
        e.model->setTrimEnd(6);
        if (c.start)
            e.model->setTrimStart(c.t);
        else
            e.model->setTrimEnd(c.t);
        EXPECT_DOUBLE_EQ(e.model->trimStart(), c.expectStart) << c.t;
        EXPECT_DOUBLE_EQ(e.model->trimEnd(), c.expectEnd) << c.t;
    }
    Editor e;
    e.model->setTrimEnd(6);
    // The trim end is handed to the player as the time to stop. An end at or past the clip's own
    // end, such as 20, clears it instead of setting 10.
    EXPECT_EQ(e.player->forwardEnd, 6);
    e.model->setTrimEnd(20);
    EXPECT_EQ(e.player->forwardEnd, std::nullopt);
    // Half a millisecond at either end counts as untrimmed, so rounding in a drag does not mark
    // the whole clip as cut.
    e.model->setTrimStart(0.0005);
    e.model->setTrimEnd(10 - 0.0005);
    EXPECT_FALSE(e.model->isTrimmed());
}

TEST(RecordingEditorLook, EqualLookDoesNothingAndQuickChangesMakeOneRenderer)
{
    Editor e;
    // Waits for the renderer made on opening before the spy is attached, so that its refresh is
    // not counted as one caused by setLook.
    ASSERT_EVENTUALLY_EQ(e.player->renderers, 1);
    QSignalSpy refreshed(e.model.get(), &RecordingEditorModel::previewRefreshed);
    e.model->setLook(e.model->look());
    settle();
    EXPECT_EQ(refreshed.count(), 0);
    EXPECT_FALSE(e.model->hasChangesSinceExport());

    // Two changes in one go, with no event loop between them, must end in a single refresh. The
    // second settle is there to catch a late extra one.
    RecordingLook look = e.model->look();
    look.zoom.scale = 3;
    e.model->setLook(look);
    look.cursor.smoothing = 0.2;
    e.model->setLook(look);
    ASSERT_EVENTUALLY_EQ(refreshed.count(), 1);
    settle();
    EXPECT_EQ(refreshed.count(), 1);
    // The look is also kept in RecordingOptions, outside this editor.
    EXPECT_EQ(RecordingOptions::look().zoom.scale, 3);
    EXPECT_TRUE(e.model->hasChangesSinceExport());
}

// Changing the hold plans the segments anew, so a removal has to survive although the segment it
// was made on no longer exists. Click 0 was removed, so the segment that now holds click 0 must be
// removed too, even though it has taken in click 1.
TEST(RecordingEditorLook, NewHoldReplansAndKeepsRemovedClicksRemoved)
{
    RecordedClip clip;
    clip.clicks = {{1, 0.5, 0.5}, {5, 0.5, 0.5}};
    Editor e(clip);
    ASSERT_EQ(e.model->segments().size(), 2);
    e.model->setRemoved(true, e.model->segments()[0]);
    RecordingLook look = e.model->look();
    look.zoom.holdSeconds = 5; // the two clicks now make one segment
    e.model->setLook(look);
    // The loop below would pass on an empty list without checking anything.
    ASSERT_FALSE(e.model->segments().isEmpty());
    for (const ZoomSegment &s : e.model->segments())
        EXPECT_EQ(e.model->isRemoved(s), s.clickIndexes.contains(0)) << s.id;
}

// A new zoom starts 0.7 s after the playhead and lasts the hold time: at 2 with a 1.5 s hold it
// covers 2.7 to 4.2. When it can't be placed, either the segment already there is selected or the
// editor beeps.
TEST(RecordingEditorZoom, AddAtThePlayhead)
{
    struct Case {
        const char *name;
        std::vector<double> clickTimes; // each makes one 1.5 s segment
        double at;
        std::optional<std::pair<double, double>> added;
        bool selectsExisting;
        bool beeps;
    };
    // In the last row 9.8 + 0.7 = 10.5 lies past the clip's end, so the start is pulled back to
    // 9.7. That leaves 0.3 s, the same least length that dragging an edge keeps.
    const Case cases[] = {
        {"empty clip", {}, 2, std::pair{2.7, 4.2}, false, false},
        {"ramp of the next covers the playhead", {5}, 4.5, std::nullopt, true, false},
        {"no room before the end", {8.3}, 9.9, std::nullopt, false, true},
        {"pulled back at the end", {}, 9.8, std::pair{9.7, 10.0}, false, false},
    };
    for (const Case &c : cases) {
        RecordedClip clip;
        for (double t : c.clickTimes)
            clip.clicks.push_back({t, 0.5, 0.5});
        // The only cursor sample; a zoom added by hand takes its focus from the pointer, hence the
        // (0.2, 0.3) expected below.
        clip.cursor = {{0, 0.2, 0.3}};
        Editor e(clip);
        RecordingLook look = e.model->look();
        look.zoom.holdSeconds = 1.5;
        e.model->setLook(look);
        const std::optional<ZoomSegment> made = e.model->addZoom(c.at);
        EXPECT_EQ(e.beeps, c.beeps ? 1 : 0) << c.name;
        if (c.added) {
            ASSERT_TRUE(made) << c.name;
            EXPECT_NEAR(made->start, c.added->first, 1e-9) << c.name;
            EXPECT_NEAR(made->end, c.added->second, 1e-9) << c.name;
            EXPECT_EQ(e.model->selectedSegment(), made->id);
            EXPECT_EQ(e.model->focus(*made), QPointF(0.2, 0.3)) << c.name;
            // Ids of manual segments start at manualIDs, which keeps them apart from the ids of
            // segments planned from clicks.
            EXPECT_GE(made->id, ZoomPlanner::manualIDs);
        } else {
            EXPECT_FALSE(made) << c.name;
            EXPECT_EQ(e.model->selectedSegment().has_value(), c.selectsExisting) << c.name;
        }
    }
}

// A move keeps the segment's length and stops at its neighbour or the clip's ends. Dragging an
// edge changes the length, but never below 0.3 s and never past the segment's other edge.
TEST(RecordingEditorZoom, MovesAndEdgesStopAtNeighboursAndTheClip)
{
    RecordedClip clip;
    clip.clicks = {{2, 0.5, 0.5}, {6, 0.5, 0.5}};
    Editor e(clip);
    RecordingLook look = e.model->look();
    look.zoom.holdSeconds = 1;
    e.model->setLook(look);
    ASSERT_EQ(e.model->segments().size(), 2);
    // Segments are copies, so each step reads the list again. a and b keep the values from before
    // the edits; b.start remains a valid limit as long as the second segment's start is not
    // touched.
    auto first = [&] { return e.model->segments()[0]; };
    auto second = [&] { return e.model->segments()[1]; };
    const ZoomSegment a = first(), b = second();
    EXPECT_EQ(e.model->room(a), (RecordingEditorModel::ClosedRange{0, b.start}));

    e.model->move(a, 100);
    EXPECT_DOUBLE_EQ(first().end, b.start);
    EXPECT_DOUBLE_EQ(first().length(), a.length());
    e.model->move(first(), -5);
    EXPECT_DOUBLE_EQ(first().start, 0);
    e.model->setStart(50, first());
    EXPECT_NEAR(first().start, first().end - 0.3, 1e-9);
    e.model->setEnd(-5, second());
    EXPECT_NEAR(second().end, second().start + 0.3, 1e-9);
    e.model->setEnd(50, second());
    EXPECT_DOUBLE_EQ(second().end, 10);
}

// A click segment stays in the list, marked as removed, so that it can be brought back. A manual
// one has no click to be planned from again, so it leaves the list and the selection with it.
TEST(RecordingEditorZoom, DeleteRemovesClickSegmentsAndDropsManualOnes)
{
    RecordedClip clip;
    clip.clicks = {{2, 0.5, 0.5}};
    Editor e(clip);
    const ZoomSegment click = e.model->segments()[0];
    e.model->deleteSegment(click);
    ASSERT_EQ(e.model->segments().size(), 1);
    EXPECT_TRUE(e.model->isRemoved(e.model->segments()[0]));
    EXPECT_FALSE(e.model->isActive(e.model->segments()[0]));

    const std::optional<ZoomSegment> manual = e.model->addZoom(6);
    ASSERT_TRUE(manual);
    ASSERT_EQ(e.model->segments().size(), 2);
    e.model->deleteSegment(*manual);
    EXPECT_EQ(e.model->segments().size(), 1);
    EXPECT_EQ(e.model->selectedSegment(), std::nullopt);
    const std::optional<ZoomSegment> again = e.model->addZoom(6);
    EXPECT_EQ(again->id, manual->id + 1); // ids are never reused

    e.model->setRemoved(false, e.model->segments()[0]);
    EXPECT_FALSE(e.model->isRemoved(e.model->segments()[0]));
}

// Clicks at 1 and 2 are close enough to share one segment, and removing it removes both clicks.
// Restoring through either click has to clear both, or the group would be left half removed.
TEST(RecordingEditorZoom, RestoringAMemberOfARemovedGroupRestoresTheGroup)
{
    RecordedClip clip;
    clip.clicks = {{1, 0.5, 0.5}, {2, 0.5, 0.5}};
    Editor e(clip);
    ASSERT_EQ(e.model->segments().size(), 1);
    const ZoomSegment group = e.model->segments()[0];
    ASSERT_EQ(group.clickIndexes, (QList<int>{0, 1}));
    e.model->setRemoved(true, group);
    // Both copies made here differ from the group only in their id and still carry click indexes 0
    // and 1. So it is the id that decides: 1 belongs to the group, 5 does not.
    ZoomSegment member = group;
    member.id = 1;
    EXPECT_TRUE(e.model->isRemoved(member));
    // Restoring a segment outside the group leaves the group removed.
    ZoomSegment other = group;
    other.id = 5;
    e.model->setRemoved(false, other);
    EXPECT_TRUE(e.model->isRemoved(group));
    e.model->setRemoved(false, member);
    EXPECT_FALSE(e.model->isRemoved(group));
    EXPECT_TRUE(e.model->removedClicks().isEmpty());
}

// At scale 2 half of the content is visible each way. Centred on (0.1, 0.9) the rectangle would
// start at (-0.15, 0.65) and stick out at the left and the bottom, so it is slid back to (0, 0.5).
// A scale below 1 shows no more than the whole content.
TEST(RecordingEditorZoom, VisibleContentRect)
{
    Editor e;
    RecordingLook look = e.model->look();
    look.background = QStringLiteral("none"); // the content fills the canvas
    e.model->setLook(look);
    EXPECT_EQ(e.model->visibleContentRect(1, {0.5, 0.5}), QRectF(0, 0, 1, 1));
    EXPECT_EQ(e.model->visibleContentRect(0.5, {0.2, 0.9}), QRectF(0, 0, 1, 1));
    const QRectF corner = e.model->visibleContentRect(2, {0.1, 0.9});
    EXPECT_NEAR(corner.x(), 0, 1e-9);
    EXPECT_NEAR(corner.y(), 0.5, 1e-9);
    EXPECT_NEAR(corner.width(), 0.5, 1e-9);
}

TEST(RecordingEditorFilmstrip, TimesAndGapsFilledFromTheNearestFrame)
{
    // A filmstrip has 16 frames, each taken from the middle of its slot: 8 s gives slots of 0.5 s,
    // so the first time is 0.25 and the last 7.75.
    const std::vector<double> times = RecordingEditorModel::filmstripTimes(8);
    ASSERT_EQ(times.size(), 16u);
    EXPECT_DOUBLE_EQ(times.front(), 0.25);
    EXPECT_DOUBLE_EQ(times.back(), 7.75);

    // The number travels as text inside the image, so a copy used to fill a gap can be traced to
    // the frame it came from.
    auto numbered = [](int n) {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setText(QStringLiteral("n"), QString::number(n));
        return i;
    };
    QList<QImage> frames;
    // Frames 3 and 4 are missing. Frame 2 is nearest to the first gap and frame 5 to the second,
    // so the gaps are filled from different sides.
    for (int i = 0; i < 16; ++i)
        frames << (i == 3 || i == 4 ? QImage() : numbered(i));
    const QList<QImage> filled = RecordingEditorModel::filledFilmstrip(frames);
    EXPECT_EQ(filled[3].text(QStringLiteral("n")), QStringLiteral("2"));
    EXPECT_EQ(filled[4].text(QStringLiteral("n")), QStringLiteral("5"));

    QList<QImage> onlyFirst(16);
    onlyFirst[0] = numbered(0);
    for (const QImage &i : RecordingEditorModel::filledFilmstrip(onlyFirst))
        EXPECT_EQ(i.text(QStringLiteral("n")), QStringLiteral("0"));
    // With no frame to copy from, the result is an empty list, not 16 null images.
    EXPECT_TRUE(RecordingEditorModel::filledFilmstrip(QList<QImage>(16)).isEmpty());
}

TEST(RecordingEditorPointer, FallsBackToTheEventsThenTheCentre)
{
    RecordedClip clip;
    // The second sample lies outside the 0 to 1 range of the content. Time 0 comes before the
    // first sample and takes its position; 2.5 comes after the last and takes (1.4, -0.3) clamped
    // to (1, 0).
    clip.cursor = {{1, 0.2, 0.2}, {2, 1.4, -0.3}};
    Editor e(clip);
    // Before the track is ready: the raw samples, clamped.
    EXPECT_EQ(e.model->pointer(0), QPointF(0.2, 0.2));
    EXPECT_EQ(e.model->pointer(2.5), QPointF(1, 0));
    // Its continuation runs on this thread: wait in the event loop.
    const QFuture<std::vector<QPointF>> track = e.model->resolvedPointerTrack();
    ASSERT_EVENTUALLY(track.isFinished());
    // Once the track is ready, times outside the clip read its first or last point instead of
    // running past the ends.
    EXPECT_EQ(e.model->pointer(-3), e.model->pointer(0));
    EXPECT_EQ(e.model->pointer(1e6), e.model->pointer(10));

    Editor bare;
    const QFuture<std::vector<QPointF>> none = bare.model->resolvedPointerTrack();
    ASSERT_EVENTUALLY(none.isFinished());
    EXPECT_EQ(bare.model->pointer(3), QPointF(0.5, 0.5));
}

// Closing with a seek open deletes the raw file and takes the item from the player. A second close
// is harmless, and a late completion or a tick of 7 must leave the playhead at 2.
TEST(RecordingEditorClose, DeletesTheRawMovieOnceAndLetsNothingChange)
{
    Editor e;
    e.model->seek(2, false);
    e.model->close();
    EXPECT_FALSE(e.rawExists());
    EXPECT_FALSE(e.player->hasItem());
    e.model->close();
    e.player->finishSeek();
    e.player->timeChanged(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(e.model->currentTime(), 2);
}

// Editors closed while their filmstrip, thumbnails and pointer track are still being made, some
// of them just as that work ends: what the workers hand back later finds nothing to deliver to.
TEST(RecordingEditorClose, WorkStillRunningWhenTheEditorGoesHandsNothingBack)
{
    // The delays run from 0 to 1920 µs in steps of 80, four times each, so that editors go at many
    // different stages of the work. Sleeping blocks this thread, so no results are delivered
    // during the wait.
    for (int i = 0; i < 100; ++i) {
        Editor e;
        QThread::usleep(80UL * unsigned(i % 25));
    }
    // Every worker ends first, then whatever it posted is delivered with all the editors gone.
    // There is nothing to expect here; the test passes by getting through this without a crash.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// While a destination is being chosen, further presses of either export button start nothing: the
// open save panel is brought forward instead. Once it is cancelled, a press asks again.
TEST(RecordingEditorExport, OnePanelWhileChoosing)
{
    Editor e;
    e.model->exportMovie(true);
    ASSERT_EQ(e.asks, 1);
    e.model->exportMovie(true);
    e.model->exportMovie(false);
    EXPECT_EQ(e.asks, 1);
    EXPECT_TRUE(e.model->isChoosingDestination());
    EXPECT_FALSE(e.model->isExporting());
    // An empty result is how the chooser reports a cancel. The model learns of it through the
    // event loop, so the state is awaited.
    e.choice->addResult(std::nullopt);
    e.choice->finish();
    ASSERT_EVENTUALLY(!e.model->isChoosingDestination());
    EXPECT_FALSE(e.model->isExporting());
    e.model->exportMovie(true);
    EXPECT_EQ(e.asks, 2);

    // The same with a real file dialog: two presses may leave only one visible panel among the
    // top-level windows.
    Editor real({}, Editor::realPanel);
    real.model->exportMovie(true);
    real.model->exportMovie(true);
    const auto panels = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<QFileDialog *>(w) && w->isVisible();
        return n;
    };
    ASSERT_EVENTUALLY_EQ(panels(), 1);
    real.model->cancelExport();
    // Rejects the file dialogs so that the pending choice ends before the editor is destroyed.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(w))
            dialog->reject();
    ASSERT_EVENTUALLY(!real.model->isChoosingDestination());
}

// Never the app's working folder: the save folder when one is set, else home.
TEST(RecordingEditorExport, TheSavePanelStartsInTheSaveFolderElseAtHome)
{
    QTemporaryDir home, saveFolder;
    // Points home at a folder of its own, so that starting there can't be confused with the
    // working folder.
    const ScopedEnv homeVariable("HOME", home.path());
    for (const std::optional<QString> &set : {std::optional(saveFolder.path()), std::optional<QString>()}) {
        const QString start = QDir(set.value_or(home.path())).absolutePath();
        Editor e({}, Editor::realPanel);
        e.saveFolder = set;
        e.model->exportMovie(true);
        QFileDialog *panel = nullptr;
        // The panel appears only once the event loop has run, so the search is repeated; the
        // assignment inside the condition keeps the panel that was found for the checks below.
        ASSERT_EVENTUALLY((panel = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
                    return dialog;
            return static_cast<QFileDialog *>(nullptr);
        }()));
        EXPECT_EQ(panel->directory().absolutePath(), start);
        ASSERT_EQ(panel->selectedFiles().size(), 1);
        // The proposed file is checked as well as the folder shown, since it is its path that
        // would be written to.
        EXPECT_EQ(QFileInfo(panel->selectedFiles().first()).absolutePath(), start);
        EXPECT_TRUE(QFileInfo(panel->selectedFiles().first()).fileName().endsWith(QStringLiteral(".mp4")));
        panel->reject();
        ASSERT_EVENTUALLY(!e.model->isChoosingDestination());
    }
}

TEST(RecordingEditorSwatches, TabsAndLists)
{
    // Each tab must survive the way to its raw value and back, and an unknown value gives nothing
    // instead of some default tab.
    for (auto tab : RecordingEditorModel::allBackgroundTabs())
        EXPECT_EQ(RecordingEditorModel::backgroundTabFromRawValue(RecordingEditorModel::rawValue(tab)), tab);
    EXPECT_EQ(RecordingEditorModel::backgroundTabFromRawValue(QStringLiteral("photos")), std::nullopt);

    Editor e;
    const auto colors = e.model->colorSwatches();
    EXPECT_TRUE(colors.first().background.isNone());
    // The extra swatch is the one for no background, which comes first.
    EXPECT_EQ(colors.size(), 1 + BackgroundColor::presets().size());
    EXPECT_EQ(e.model->imageSwatches().size(), BackgroundImage::builtIns().size());
    EXPECT_EQ(e.model->backgroundTab(), RecordingEditorModel::BackgroundTab::images);
    EXPECT_TRUE(e.model->blurApplies());
    // Picture thumbnails arrive one by one, under the swatch's stored form.
    ASSERT_EVENTUALLY(e.model->thumbnails().contains(e.model->imageSwatches().first().id()));
}

TEST(RecordingEditorTimeline, TheTimelineWorksTheRealModel)
{
    namespace G = TimelineGeometry;
    Editor e;
    EditorTimelineModel adapter(*e.model);
    int changes = 0;
    QObject receiver;
    // Counts the notices the adapter passes on, which a view depends on to redraw after the model
    // changes.
    adapter.observe(&receiver, [&] { ++changes; });
    RecordingTimeline timeline(adapter);
    timeline.resize(int(G::trackLeft + 500), int(G::height)); // 50 points a second
    const auto at = [](double time) { return G::trackLeft + time * 50; };
    // sendEvent handles the event before it returns, so the model can be checked right after a
    // drag.
    const auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButtons buttons) {
        QMouseEvent event(type, p, timeline.mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&timeline, &event);
    };
    // The release carries no pressed buttons, because Qt reports the state after the event. from
    // and to may be equal, which makes it a plain click.
    const auto drag = [&](QPointF from, QPointF to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    };

    // The press is 2 points off the handle's time, and so is the release. What counts is the
    // distance, 100 points or exactly 2 s, so the grab offset must not end up in the trim start.
    drag({at(0) + 2, 47}, {at(2) + 2, 47}); // the leading trim handle
    EXPECT_DOUBLE_EQ(e.model->trimStart(), 2);
    EXPECT_GT(changes, 0);

    drag({at(5), 94}, {at(5), 94}); // a press on the empty zoom lane adds a zoom there
    ASSERT_EQ(e.model->segments().size(), 1);
    const ZoomSegment added = e.model->segments().front();
    EXPECT_EQ(adapter.selected()->id, added.id);
    const RecordingEditorModel::ClosedRange room = e.model->room(added);
    // The adapter hands out the model's range as a plain pair, lower bound first.
    EXPECT_EQ(adapter.room(added), std::pair(room.lower, room.upper));
    EXPECT_TRUE(adapter.exportedFile().isEmpty());
}
