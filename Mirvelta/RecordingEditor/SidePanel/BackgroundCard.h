#pragma once

#include <QList>
#include <QWidget>

class InspectorSlider;
class QGridLayout;
class RecordingEditorModel;
class SegmentedChips;
class SwatchButton;
class TimelineModel;

// The backdrop card's content: the kind tabs, the swatch grid of the chosen kind (the user's own
// pictures after the built-in ones) and, for pictures, the blur slider.
class BackgroundCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 4;

    BackgroundCard(RecordingEditorModel &model, TimelineModel &timeline, QWidget *parent = nullptr);

    // Rebuilds the grid only when its swatches changed; otherwise marks the selection and repaints.
    void refresh();

    SegmentedChips *tabChips() const { return m_tabs; }
    QList<SwatchButton *> swatches() const { return m_swatches; }
    InspectorSlider *blurSlider() const { return m_blur; }

private:
    void rebuildGrid();

    RecordingEditorModel &m_model;
    TimelineModel &m_timeline;
    SegmentedChips *m_tabs;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QList<SwatchButton *> m_swatches;
    QStringList m_shownIds;
    InspectorSlider *m_blur;
};
