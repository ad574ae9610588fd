/*
 * Builds a switch and two sliders that edit the cursor part of the recording look. Each control
 * writes its own field through a lookWriter callback, and refresh() carries the values the other
 * way, from the model into the controls. The card keeps no copy of the look between calls.
 */
#include "RecordingEditor/SidePanel/CursorCard.h"

#include "Localization/Localization.h"
#include "RecordingEditor/SidePanel/PanelSlider.h"
#include "RecordingEditor/SidePanel/PanelTexts.h"
#include "RecordingEditor/SidePanel/PanelViews.h"
#include "Settings/SwitchButton.h"

#include <QVBoxLayout>

CursorCard::CursorCard(RecordingEditorModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    const CursorLook defaults;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(InspectorViews::switchRow(L("显示光标"), &m_shown));
    connect(m_shown, &SwitchButton::clicked, this,
            InspectorViews::lookWriter(m_model, [](RecordingLook &look, bool on) { look.cursor.shown = on; }));
    // Both sliders share one container, so refresh() can change their usability with a single
    // call.
    m_sliders = new QWidget;
    auto *sliders = new QVBoxLayout(m_sliders);
    sliders->setContentsMargins(0, 0, 0, 0);
    sliders->setSpacing(14);
    m_size = new InspectorSlider(
        {L("光标大小"), CursorLook::sizeRange, 0.25, defaults.size, {}},
        InspectorViews::lookWriter(m_model, [](RecordingLook &look, double v) { look.cursor.size = v; }));
    sliders->addWidget(m_size);
    m_smoothing = new InspectorSlider(
        {L("移动平滑"), CursorLook::smoothingRange, 0.1, defaults.smoothing, {}},
        InspectorViews::lookWriter(m_model, [](RecordingLook &look, double v) { look.cursor.smoothing = v; }));
    sliders->addWidget(m_smoothing);
    column->addWidget(m_sliders);
    // Gives the controls their first values, which is possible only once all of them exist.
    refresh();
}

void CursorCard::refresh()
{
    const CursorLook cursor = m_model.look().cursor;
    m_shown->setChecked(cursor.shown);
    m_size->display(cursor.size, InspectorTexts::cursorSize(cursor.size));
    m_smoothing->display(cursor.smoothing, InspectorTexts::percentOrOff(cursor.smoothing));
    // The sliders follow the switch but are still given their values above when the cursor is off.
    InspectorViews::setUsable(m_sliders, cursor.shown, 0.45);
}
