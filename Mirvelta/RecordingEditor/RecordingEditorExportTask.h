#pragma once

#include "RecordingEditor/RecordingEditorModel.h"
#include "RecordingExport/MovieExport.h"

#include <memory>
#include <QPromise>
#include <QTimer>
#include <stop_token>

// One export of the editor's movie, shared by the model's parts that start, watch and end it.
struct RecordingEditorModel::ExportTask {
    std::stop_source stop;
    std::shared_ptr<MovieExport> exporter = std::make_shared<MovieExport>();
    QPromise<void> ended;
    QString temporary; // named once the render starts
    QTimer progress;
};
