#pragma once

#include <QWidget>

class InspectorSlider;
class RecordingEditorModel;
class SelectedSegmentPanel;
class SwitchButton;
class TimelineModel;

// The automatic-zoom card's content: the click-zoom switch, the look's scale and hold, and the
// selected segment's panel or, while none is selected, a hint.
class ZoomCard : public QWidget {
    Q_OBJECT
public:
    ZoomCard(RecordingEditorModel &model, TimelineModel &timeline, QWidget *parent = nullptr);

    void refresh();

    SwitchButton *enabledSwitch() const { return m_enabled; }
    InspectorSlider *scaleSlider() const { return m_scale; }
    InspectorSlider *holdSlider() const { return m_hold; }
    QWidget *hint() const { return m_hint; }
    // Null until a segment was first selected.
    SelectedSegmentPanel *panel() const { return m_panel; }

private:
    RecordingEditorModel &m_model;
    TimelineModel &m_timeline;
    SwitchButton *m_enabled;
    InspectorSlider *m_scale;
    InspectorSlider *m_hold;
    QWidget *m_hint;
    SelectedSegmentPanel *m_panel = nullptr;
};
