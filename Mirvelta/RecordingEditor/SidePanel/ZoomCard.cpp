/*
 * Builds the automatic-zoom controls once and fills them from the model in refresh(). Edits go the
 * other way: each control's writer stores its value in the model's look. The card keeps no copy of
 * the settings, so refresh() has to run after the look or the selection changes.
 */
#include "RecordingEditor/SidePanel/ZoomCard.h"

#include "Localization/Localization.h"
#include "RecordingEditor/SidePanel/PanelSlider.h"
#include "RecordingEditor/SidePanel/PanelTexts.h"
#include "RecordingEditor/SidePanel/PanelViews.h"
#include "RecordingEditor/SidePanel/SelectedSegmentPanel.h"
#include "RecordingEditor/RecordingEditorModel.h"
#include "Settings/SwitchButton.h"

#include <QVBoxLayout>

ZoomCard::ZoomCard(RecordingEditorModel &model, TimelineModel &timeline, QWidget *parent)
    : QWidget(parent), m_model(model), m_timeline(timeline)
{
    // Supplies the sliders' default values; the current ones come from refresh() at the end.
    const RecordingLook defaults;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(InspectorViews::switchRow(L("点击鼠标时自动放大"), &m_enabled));
    // Listens to clicked, which setChecked() doesn't emit, so refresh() can't write the look back.
    connect(m_enabled, &SwitchButton::clicked, this,
            InspectorViews::lookWriter(m_model, [](RecordingLook &look, bool on) { look.zoom.enabled = on; }));
    m_scale = new InspectorSlider(
        {L("放大倍数"), ZoomSettings::scaleRange, 0.1, defaults.zoom.scale, {}},
        InspectorViews::lookWriter(m_model, [](RecordingLook &look, double v) { look.zoom.scale = v; }));
    column->addWidget(m_scale);
    m_hold = new InspectorSlider(
        {L("停止点击后复原"), ZoomSettings::holdRange, 0.5, defaults.zoom.holdSeconds, {}},
        InspectorViews::lookWriter(m_model, [](RecordingLook &look, double v) { look.zoom.holdSeconds = v; }));
    column->addWidget(m_hold);
    m_hint = InspectorViews::symbolText(
        QStringLiteral("pointer"), L("点缩放轨道的空白处可添加缩放；拖动缩放两端可调时长，拖动中间可移动"), 11.5, true);
    column->addWidget(m_hint);
    refresh();
}

void ZoomCard::refresh()
{
    const ZoomSettings zoom = m_model.look().zoom;
    m_enabled->setChecked(zoom.enabled);
    m_scale->display(zoom.scale, InspectorTexts::scale(zoom.scale));
    m_hold->display(zoom.holdSeconds, InspectorTexts::seconds(zoom.holdSeconds));
    // Only the hold depends on the switch here; the scale stays usable while click zoom is off.
    InspectorViews::setUsable(m_hold, zoom.enabled, 0.45);
    const std::optional<ZoomSegment> selected = m_model.selected();
    m_hint->setVisible(!selected);
    if (selected) {
        // Created on the first selection and then reused. Adding it to the layout makes the card
        // its parent, which deletes it.
        if (!m_panel) {
            m_panel = new SelectedSegmentPanel(m_model, m_timeline);
            layout()->addWidget(m_panel);
        }
        // Filled before it is shown, so the previous segment's values don't appear.
        m_panel->display(*selected);
    }
    if (m_panel)
        m_panel->setVisible(selected.has_value());
}
