#pragma once

#include <QWidget>

class InspectorSlider;
class RecordingEditorModel;
class SegmentedChips;
class SwitchButton;

// The canvas card's content (ratio, padding, corners, shadow) and its title accessory; both need a
// backdrop: without one the content is disabled and the accessory says so.
class LayoutCard : public QWidget {
    Q_OBJECT
public:
    explicit LayoutCard(RecordingEditorModel &model, QWidget *parent = nullptr);

    void refresh();

    // Belongs in the card's title row.
    QWidget *accessory() const { return m_accessory; }
    SegmentedChips *ratioChips() const { return m_ratio; }
    InspectorSlider *paddingSlider() const { return m_padding; }
    InspectorSlider *cornerSlider() const { return m_corner; }
    SwitchButton *shadowSwitch() const { return m_shadow; }

private:
    RecordingEditorModel &m_model;
    QWidget *m_accessory;
    SegmentedChips *m_ratio;
    InspectorSlider *m_padding;
    InspectorSlider *m_corner;
    SwitchButton *m_shadow;
};
