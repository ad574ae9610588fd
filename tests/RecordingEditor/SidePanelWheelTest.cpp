// The recording editor's inspector on the test's X server, turned with the real wheel over all of
// its sliders: the column scrolls and the look stays as it was, in the model and in the settings.
#include "EditorFixture.h"
#include "Glass/WheelRule.h"
#include "RecordingEditor/EditorTimelineModel.h"
#include "RecordingEditor/SidePanel/PanelColumn.h"
#include "Settings/Settings.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QProcess>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

namespace {

void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(30000);
}

} // namespace

TEST(SidePanelWheel, TheWheelScrollsTheColumnAndMovesNoSlider)
{
    WheelRule::install(*qApp);
    RecordedClip clip;
    clip.clicks = {{2, 0.5, 0.5}};
    Editor e(clip);
    EditorTimelineModel timeline(*e.model);
    QWidget window;
    auto *column = new InspectorColumn(*e.model, timeline, &window);
    window.resize(InspectorColumn::fixedWidth, 560);
    column->setGeometry(0, 0, InspectorColumn::fixedWidth, 560);
    e.model->setSelectedSegment(e.model->segments().at(0).id);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(300);
    ASSERT_FALSE(column->findChildren<QSlider *>().isEmpty());
    const RecordingLook look = e.model->look();
    const QVariant stored = Settings::open()->value(QStringLiteral("recordLook"));
    QScrollBar *bar = column->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    const QString id = QString::number(window.winId());
    int deepest = 0;
    // Down the whole column and back, two notches at every point, sliders passing under the pointer.
    for (const int button : {5, 4}) {
        for (int x = 24; x < InspectorColumn::fixedWidth - 24; x += 40) {
            QStringList turns;
            for (int y = 8; y < window.height() - 8; y += 14)
                turns << "mousemove" << "--window" << id << QString::number(x) << QString::number(y) << "click"
                      << "--repeat" << "2" << "--delay" << "4" << QString::number(button);
            xdotool(turns);
            QCoreApplication::processEvents();
            deepest = std::max(deepest, bar->value());
        }
        QTest::qWait(200);
        EXPECT_TRUE(e.model->look() == look) << "button " << button;
        EXPECT_EQ(Settings::open()->value(QStringLiteral("recordLook")), stored) << "button " << button;
    }
    EXPECT_GT(deepest, 0) << "the column never scrolled";
}
