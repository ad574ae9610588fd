/*
 * Sets up the inspector as a scroll area 340 pixels wide.
 */
#include "RecordingEditor/Inspector/InspectorColumn.h"

InspectorColumn::InspectorColumn(RecordingEditorModel &, EditorTimelineModel &, QWidget *parent) : QScrollArea(parent)
{
    setFixedWidth(340);
}
