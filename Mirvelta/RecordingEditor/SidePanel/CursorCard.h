/*
 * Declares a widget that edits the cursor look of a model it holds by reference, so the model must
 * outlive it; refresh() has to be called after the model changes for the controls to follow.
 */
#pragma once

#include <QWidget>

class InspectorSlider;
class RecordingEditorModel;
class SwitchButton;

// The cursor card's content: whether the cursor shows, its size and its smoothing.
class CursorCard : public QWidget {
    Q_OBJECT
public:
    explicit CursorCard(RecordingEditorModel &model, QWidget *parent = nullptr);

    void refresh();

    SwitchButton *shownSwitch() const { return m_shown; }
    InspectorSlider *sizeSlider() const { return m_size; }
    InspectorSlider *smoothingSlider() const { return m_smoothing; }
    QWidget *sliders() const { return m_sliders; }

private:
    RecordingEditorModel &m_model;
    SwitchButton *m_shown;
    QWidget *m_sliders;
    InspectorSlider *m_size;
    InspectorSlider *m_smoothing;
};
