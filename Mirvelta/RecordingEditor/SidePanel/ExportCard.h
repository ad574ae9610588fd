#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class RecordingEditorModel;
class SegmentedChips;
class TimelineModel;

// The export card's content: the export size, what the movie will be, and either the two export
// buttons (with the last exported file below them) or, while an export runs, its progress and
// cancel button.
class ExportCard : public QWidget {
    Q_OBJECT
public:
    ExportCard(RecordingEditorModel &model, TimelineModel &timeline, QWidget *parent = nullptr);

    void refresh();

    SegmentedChips *resolutionChips() const { return m_resolution; }
    QLabel *info() const { return m_info; }
    QWidget *buttons() const { return m_buttons; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *saveAsButton() const { return m_saveAs; }
    QWidget *progressBlock() const { return m_progressBlock; }
    QLabel *percent() const { return m_percent; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *cancelButton() const { return m_cancel; }
    QWidget *exportedRow() const { return m_exportedRow; }
    QString exportedName() const;
    QPushButton *revealButton() const { return m_reveal; }

private:
    RecordingEditorModel &m_model;
    TimelineModel &m_timeline;
    SegmentedChips *m_resolution;
    QLabel *m_info;
    QWidget *m_buttons;
    QPushButton *m_export;
    QPushButton *m_saveAs;
    QWidget *m_progressBlock;
    QLabel *m_percent;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QWidget *m_exportedRow;
    class MiddleElided;
    MiddleElided *m_exportedName;
    QPushButton *m_reveal;
};
