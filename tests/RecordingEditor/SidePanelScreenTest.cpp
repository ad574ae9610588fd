#include "EditorFixture.h"
#include "Localization/Localization.h"
#include "RecordingEditor/EditorTimelineModel.h"
#include "RecordingEditor/SidePanel/PanelCard.h"
#include "RecordingEditor/SidePanel/PanelColumn.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTest>

// The column in a window on the test's X server: the cards stack in order inside the fixed width,
// and with MIRVELTA_SNAPSHOT_DIR set a picture of it
// (in the language LANGUAGE picks) is saved there for a look.
TEST(InspectorColumnOnScreen, CardsStackInsideTheFixedWidth)
{
    const QString snapshots = qEnvironmentVariable("MIRVELTA_SNAPSHOT_DIR");
    if (!snapshots.isEmpty())
        AppLanguage::install();
    RecordedClip clip;
    clip.clicks = {{2, 0.5, 0.5}};
    Editor e(clip);
    EditorTimelineModel timeline(*e.model);
    QWidget window;
    auto *column = new InspectorColumn(*e.model, timeline, &window);
    window.resize(InspectorColumn::fixedWidth, 1700);
    column->setGeometry(0, 0, InspectorColumn::fixedWidth, 1700);
    e.model->setSelectedSegment(e.model->segments().at(0).id);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(1500); // the backdrop thumbnails
    EXPECT_EQ(column->width(), InspectorColumn::fixedWidth);
    int bottom = 0;
    for (InspectorCard *card : column->cards()) {
        const QRect r(card->mapTo(column, QPoint()), card->size());
        EXPECT_EQ(r.left(), 16) << card->title().toStdString();
        EXPECT_EQ(r.width(), column->viewport()->width() - 32) << card->title().toStdString();
        EXPECT_GE(r.top(), bottom + (bottom ? 12 : 40)) << card->title().toStdString();
        bottom = r.bottom() + 1;
    }
    if (!snapshots.isEmpty()) {
        QDir().mkpath(snapshots);
        const QString name = QStringLiteral("inspector-%1.png").arg(AppLanguage::current().rawValue());
        EXPECT_TRUE(window.grab().save(QDir(snapshots).filePath(name)));
    }
}
