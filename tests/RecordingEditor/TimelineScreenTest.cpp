// The timeline and the focus picker in a real window on the test's X server, worked with the real
// pointer: hover, drags, clicks and the resize cursor arrive the way a user's do.
#include "RecordingEditor/FocusPicker.h"
#include "RecordingEditor/RecordingTimeline.h"
#include "TimelineFakeModel.h"
#include "TrayDriver.h"

#include <gtest/gtest.h>
#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>

namespace G = TimelineGeometry;

TEST(TimelineScreen, AUserMovesAZoomAddsOneAndPicksItsFocus)
{
    TimelineFakeModel model;
    model.mutableClip().clicks = {{2.1, 0.4, 0.5}, {6.2, 0.7, 0.3}};
    model.addSegment({1, 2, 4, 1, {0}});
    model.addSegment({2, 6, 7, 2, {1}});
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *timeline = new RecordingTimeline(model);
    auto *picker = new FocusPicker(model, {1, 2, 4, 1, {0}}, QPointF(0.5, 0.5));
    picker->setFixedSize(320, 200);
    layout->addWidget(timeline);
    layout->addWidget(picker);
    window.setGeometry(60, 60, 542, 330);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_DOUBLE_EQ(timeline->trackWidth(), 500);
    QObject::connect(&model, &TimelineFakeModel::changed, picker, [&] {
        if (const auto s = model.selected(); s && model.focus(*s))
            picker->setSegment(*s, *model.focus(*s));
    });

    auto screen = [&](double time, double y) {
        return timeline->mapToGlobal(QPointF(G::trackLeft + time * 50, y)).toPoint();
    };
    auto segment = [&](int id) {
        for (const ZoomSegment &s : model.segments())
            if (s.id == id)
                return s;
        return ZoomSegment{};
    };

    // Drag the first zoom one second to the right.
    TrayDriver::dragPointer(screen(3, 94), screen(4, 94));
    EXPECT_TRUE(QTest::qWaitFor([&] { return segment(1).start == 3; }, 3000)) << segment(1).start;
    EXPECT_EQ(model.selectedSegment(), 1);

    // Hovering free lane shows the ghost; over a trim handle the resize cursor.
    TrayDriver::xdotool({"mousemove", QString::number(screen(0.4, 94).x()), QString::number(screen(0.4, 94).y())});
    EXPECT_TRUE(QTest::qWaitFor([&] { return timeline->visibleGhost().has_value(); }, 3000));
    TrayDriver::xdotool({"mousemove", QString::number(screen(0, 47).x() + 3), QString::number(screen(0, 47).y())});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::SizeHorCursor;
        },
        3000));

    // A click on free lane adds a zoom there and selects it; the picker follows it.
    const QPoint lane = screen(8, 94);
    TrayDriver::xdotool({"mousemove", QString::number(lane.x()), QString::number(lane.y()), "click", "1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.segments().size() == 3; }, 3000));
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    const auto added = model.selected();
    ASSERT_TRUE(added && added->isManual());
    EXPECT_NEAR(model.currentTime(), 8.7, 0.03);
    picker->setSegment(*added, model.focus(*added).value_or(QPointF(0.5, 0.5)));

    // Pick its focus near the picture's top-left quarter.
    const QPoint spot = picker->mapToGlobal(QPoint(80, 50));
    TrayDriver::xdotool({"mousemove", QString::number(spot.x()), QString::number(spot.y()), "click", "1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.focus(*added) == QPointF(0.25, 0.25); }, 3000));
    QTest::qWait(100);
    TrayDriver::run("import", {"-window", "root", MIRVELTA_BINARY_DIR "/timeline-screen.png"});
}
