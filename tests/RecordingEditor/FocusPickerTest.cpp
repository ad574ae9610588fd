// The focus picker: its picture at the clip's ratio, clicks and drags that set the focus, and the
// still frame it loads for the segment's middle.
#include "RecordingEditor/FocusPicker.h"
#include "TimelineFakeModel.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QMouseEvent>

namespace {

class FocusPickerTest : public ::testing::Test {
protected:
    FocusPickerTest()
    {
        model.addSegment(segment);
        picker.resize(320, 200);
        model.observe(&picker, [this] {
            // As the card does: the picker shows the focus the model stored.
            for (const ZoomSegment &s : model.segments())
                if (s.id == picker.segment().id)
                    picker.setSegment(s, model.focus(s).value_or(QPointF(0.5, 0.5)));
        });
    }

    void send(QEvent::Type type, QPointF p, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, p, picker.mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&picker, &e);
    }
    void deliver(int request, QImage image)
    {
        if (!image.isNull())
            model.pendingFrames[request]->addResult(image);
        model.pendingFrames[request]->finish();
        QCoreApplication::processEvents();
    }
    static QImage filled(QColor c)
    {
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(c);
        return image;
    }

    ZoomSegment segment{ZoomPlanner::manualIDs, 2, 4, 0, {}};
    TimelineFakeModel model;
    FocusPicker picker{model, segment, QPointF(0.5, 0.5)};
};

} // namespace

TEST_F(FocusPickerTest, PictureKeepsTheClipRatioInsideTheTwoHundredPointLimit)
{
    EXPECT_EQ(picker.pictureArea(), QRectF(0, 0, 320, 200));
    EXPECT_EQ(picker.heightForWidth(160), 100);
    EXPECT_EQ(picker.heightForWidth(640), 200);
    picker.resize(400, 200);
    EXPECT_EQ(picker.pictureArea(), QRectF(40, 0, 320, 200));
    // A clip without height takes its width over 1.
    model.mutableClip().pixelSize = QSizeF(300, 0);
    picker.resize(600, 200);
    EXPECT_EQ(picker.pictureArea(), QRectF(0, 99, 600, 2));
}

TEST_F(FocusPickerTest, ClicksAndDragsSetTheFocusTheModelLimits)
{
    struct Case {
        QPointF to;
        QPointF focus;
    } cases[] = {
        {{160, 100}, {0.5, 0.5}},
        {{400, 50}, {1, 0.25}},
        {{-30, 250}, {0, 1}},
        {{80, -5}, {0.25, 0}},
    };
    send(QEvent::MouseButtonPress, {160, 100}, Qt::LeftButton);
    for (const auto &c : cases) {
        send(QEvent::MouseMove, c.to, Qt::LeftButton);
        EXPECT_EQ(model.focus(picker.segment()), c.focus) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(picker.focus(), c.focus);
    }
    send(QEvent::MouseButtonRelease, {80, -5}, Qt::NoButton);
}

TEST_F(FocusPickerTest, AClickMovesAPlayheadOutsideTheSegmentToItsStart)
{
    struct Case {
        double playhead, after;
    } cases[] = {{3, 3}, {2, 2}, {4, 4}, {1, 2}, {6, 2}};
    for (const auto &c : cases) {
        model.setCurrentTime(c.playhead);
        model.calls.clear();
        send(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {100, 100}, Qt::NoButton);
        EXPECT_DOUBLE_EQ(model.currentTime(), c.after) << c.playhead;
        EXPECT_FALSE(model.isPlaying());
    }
    EXPECT_EQ(model.calls, QStringList{QStringLiteral("seek 2 0")});
}

TEST_F(FocusPickerTest, LoadsTheMiddleFrameOncePerSegmentAndHalfSecondStep)
{
    picker.show();
    ASSERT_EQ(model.frameRequests.size(), 1);
    EXPECT_EQ(model.frameRequests[0], std::make_pair(3.0, 640));
    EXPECT_TRUE(picker.frameImage().isNull()); // the placeholder until the frame is there
    deliver(0, filled(Qt::red));
    EXPECT_EQ(picker.frameImage().pixelColor(0, 0), QColor(Qt::red));

    // The middle moves from 3.0 to 3.2: the same half-second step.
    picker.setSegment({segment.id, 2.2, 4.2, 0, {}}, QPointF(0.5, 0.5));
    EXPECT_EQ(model.frameRequests.size(), 1);
    // Into the next step: a new frame, the old one shown until it comes; a failure keeps it.
    picker.setSegment({segment.id, 2.3, 4.3, 0, {}}, QPointF(0.5, 0.5));
    ASSERT_EQ(model.frameRequests.size(), 2);
    EXPECT_DOUBLE_EQ(model.frameRequests[1].first, 3.3);
    EXPECT_EQ(picker.frameImage().pixelColor(0, 0), QColor(Qt::red));
    deliver(1, QImage());
    EXPECT_EQ(picker.frameImage().pixelColor(0, 0), QColor(Qt::red));

    // Another segment: the request under way is cancelled and its late frame ignored.
    picker.setSegment({7, 5, 6, 1, {0}}, QPointF(0.5, 0.5));
    picker.setSegment({8, 7, 8, 1, {1}}, QPointF(0.5, 0.5));
    ASSERT_EQ(model.frameRequests.size(), 4);
    EXPECT_TRUE(model.pendingFrames[2]->isCanceled());
    deliver(2, filled(Qt::green));
    deliver(3, filled(Qt::blue));
    EXPECT_EQ(picker.frameImage().pixelColor(0, 0), QColor(Qt::blue));

    // Off screen the load stops; back on screen it starts again.
    picker.setSegment({9, 1, 2, 1, {2}}, QPointF(0.5, 0.5));
    picker.hide();
    EXPECT_TRUE(model.pendingFrames[4]->isCanceled());
    picker.show();
    EXPECT_EQ(model.frameRequests.size(), 6);
}

TEST_F(FocusPickerTest, AFailedFirstLoadLeavesThePlaceholder)
{
    picker.show();
    deliver(0, QImage());
    EXPECT_TRUE(picker.frameImage().isNull());
    const QImage shot = picker.grab().toImage();
    // Outside the visible part the placeholder is dimmed, never black or empty.
    EXPECT_GT(shot.pixelColor(10, 10).alpha(), 0);
}

TEST(FocusPickerText, AccessibilityValueCutsTowardZero)
{
    EXPECT_EQ(FocusPicker::accessibilityValue({0.5, 0.25}), QStringLiteral("横向 50%，纵向 25%"));
    EXPECT_EQ(FocusPicker::accessibilityValue({0.999, 0}), QStringLiteral("横向 99%，纵向 0%"));
}
