#pragma once

#include <QWidget>

class EditorTimelineModel;
class InspectorColumn;
class PlayerSurface;
class QLabel;
class QShortcut;
class QToolButton;
class RecordingEditorModel;
class RecordingTimeline;

// The recording editor's content: on the left the live preview, the transport row and the
// timeline; on the right the inspector column. Everything it changes goes through the model.
class RecordingEditorView : public QWidget {
    Q_OBJECT
public:
    explicit RecordingEditorView(RecordingEditorModel &model, QWidget *parent = nullptr);
    ~RecordingEditorView() override;

    PlayerSurface *playerSurface() const { return m_surface; }
    RecordingTimeline *timeline() const { return m_timeline; }
    InspectorColumn *inspector() const { return m_inspector; }
    QToolButton *playButton() const { return m_play; }
    QToolButton *addZoomButton() const { return m_addZoom; }
    QLabel *clockLabel() const { return m_clock; }
    QLabel *trimmedBadge() const { return m_trimmed; }
    QShortcut *deleteShortcut() const { return m_delete; }

private:
    QWidget *transportRow();
    void showPlaying();
    void showTimes();

    RecordingEditorModel &m_model;
    EditorTimelineModel *m_timelineModel;
    PlayerSurface *m_surface = nullptr;
    RecordingTimeline *m_timeline = nullptr;
    InspectorColumn *m_inspector = nullptr;
    QToolButton *m_play = nullptr;
    QToolButton *m_addZoom = nullptr;
    QLabel *m_clock = nullptr;
    QLabel *m_trimmed = nullptr;
    QShortcut *m_delete = nullptr;
};
