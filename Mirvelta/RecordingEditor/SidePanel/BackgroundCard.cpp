/*
 * Builds the backdrop controls once and from then on syncs them from the model. The handlers for
 * tabs, swatches and the slider hand the choice to a model and leave the widgets here alone;
 * refresh() reads the model back and brings the tabs, the grid and the blur slider in line with
 * it. The swatch grid is the one part that gets torn down and rebuilt.
 */
#include "RecordingEditor/SidePanel/BackgroundCard.h"

#include "Localization/Localization.h"
#include "RecordingEditor/EditorControlActions.h"
#include "RecordingEditor/SidePanel/PanelSlider.h"
#include "RecordingEditor/SidePanel/PanelTexts.h"
#include "RecordingEditor/SidePanel/PanelViews.h"
#include "RecordingEditor/SidePanel/SegmentedChips.h"
#include "RecordingEditor/SidePanel/SwatchButton.h"

#include <QGridLayout>
#include <QVBoxLayout>

BackgroundCard::BackgroundCard(RecordingEditorModel &model, TimelineModel &timeline, QWidget *parent)
    : QWidget(parent), m_model(model), m_timeline(timeline)
{
    using M = RecordingEditorModel;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    QStringList labels;
    for (const M::BackgroundTab tab : M::allBackgroundTabs())
        labels << M::title(tab);
    m_tabs = SegmentedChips::over(L("背景类型"), M::allBackgroundTabs(), labels,
                                  [this](M::BackgroundTab tab) { m_model.setBackgroundTab(tab); });
    column->addWidget(m_tabs);
    m_grid = new QWidget;
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(8);
    for (int c = 0; c < columns; ++c)
        m_gridLayout->setColumnStretch(c, 1);
    column->addWidget(m_grid);
    const RecordingLook defaults;
    m_blur =
        new InspectorSlider({L("背景模糊"), RecordingLook::blurRange, 0.05, defaults.blur, {}},
                            InspectorViews::lookWriter(m_model, [](RecordingLook &look, double v) { look.blur = v; }));
    column->addWidget(m_blur);
    // Runs last because refresh() uses the tabs, the grid and the slider without null checks.
    refresh();
}

void BackgroundCard::rebuildGrid()
{
    // Deleting a button also takes it out of the grid layout, so its cell is free before the new
    // buttons go in.
    for (SwatchButton *swatch : std::as_const(m_swatches))
        delete swatch;
    m_swatches.clear();
    m_shownIds.clear();
    const QList<RecordingEditorModel::Swatch> list = m_model.swatches(m_model.backgroundTab());
    for (const RecordingEditorModel::Swatch &swatch : list) {
        auto *button = new SwatchButton(swatch, m_model, m_grid);
        connect(button, &SwatchButton::clicked, this, [this, background = swatch.background] {
            EditorControlActions::chooseBackground(m_timeline, background);
        });
        // The count before the append is the new button's index, filled row by row: with 4 columns
        // the sixth button has index 5 and lands in row 1, column 1.
        m_gridLayout->addWidget(button, int(m_swatches.size()) / columns, int(m_swatches.size()) % columns);
        m_swatches << button;
        m_shownIds << swatch.id();
    }
}

void BackgroundCard::refresh()
{
    using M = RecordingEditorModel;
    m_tabs->display(M::allBackgroundTabs(), m_model.backgroundTab());
    QStringList ids;
    for (const M::Swatch &swatch : m_model.swatches(m_model.backgroundTab()))
        ids << swatch.id();
    // The lists are compared in order, so swatches that only changed places cause a rebuild too.
    if (ids != m_shownIds)
        rebuildGrid();
    const QString chosen = m_model.look().background;
    for (SwatchButton *swatch : std::as_const(m_swatches)) {
        swatch->setChecked(swatch->swatch().id() == chosen);
        swatch->update();
    }
    const double blur = m_model.look().blur;
    m_blur->display(blur, InspectorTexts::percentOrOff(blur));
    // The value above is set even while the slider is hidden, so it is current when the slider
    // comes back.
    m_blur->setVisible(m_model.blurApplies());
}
