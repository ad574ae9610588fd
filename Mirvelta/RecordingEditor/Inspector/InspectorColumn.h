/*
 * Declares a scroll area constructed with the editor's two models, both just forward declared.
 */
#pragma once

#include <QScrollArea>

class EditorTimelineModel;
class RecordingEditorModel;

// The recording editor's inspector column.
class InspectorColumn : public QScrollArea {
    Q_OBJECT
public:
    InspectorColumn(RecordingEditorModel &model, EditorTimelineModel &timelineModel, QWidget *parent = nullptr);
};
