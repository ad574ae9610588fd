#pragma once

#include "Recording/ZoomSegment.h"

#include <QWidget>

class FocusPicker;
class InspectorSlider;
class QLabel;
class QPushButton;
class QToolButton;
class RecordingEditorModel;
class SegmentedChips;
class TimelineModel;

// The zoom card's panel for the selected zoom segment: its number and kind, its time, how long it
// stays, its own scale, where it aims, and the delete or restore button. A removed segment shows
// only the header, the time and the restore button.
class SelectedSegmentPanel : public QWidget {
    Q_OBJECT
public:
    SelectedSegmentPanel(RecordingEditorModel &model, TimelineModel &timeline, QWidget *parent = nullptr);

    void display(const ZoomSegment &segment);
    const ZoomSegment &segment() const { return m_segment; }

    QLabel *title() const { return m_title; }
    QLabel *kind() const { return m_kind; }
    QLabel *time() const { return m_time; }
    InspectorSlider *durationSlider() const { return m_duration; }
    InspectorSlider *scaleSlider() const { return m_scale; }
    SegmentedChips *focusChips() const { return m_focusChips; }
    // Null until a focus was first set; hidden while none is.
    FocusPicker *focusPicker() const { return m_picker; }
    QWidget *details() const { return m_details; }
    QWidget *offLabel() const { return m_offLabel; }
    QPushButton *removeButton() const { return m_remove; }
    QToolButton *closeButton() const { return m_close; }
    bool isActiveTint() const { return m_active; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor tint() const;

    RecordingEditorModel &m_model;
    TimelineModel &m_timeline;
    ZoomSegment m_segment;
    bool m_active = true;
    QWidget *m_bar;
    QLabel *m_title;
    QLabel *m_kind;
    QToolButton *m_close;
    QLabel *m_time;
    QWidget *m_details;
    InspectorSlider *m_duration;
    InspectorSlider *m_scale;
    SegmentedChips *m_focusChips;
    QWidget *m_pickerBox;
    FocusPicker *m_picker = nullptr;
    QWidget *m_pickerHint;
    QWidget *m_offLabel;
    QPushButton *m_remove;
};
