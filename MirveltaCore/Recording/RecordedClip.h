#pragma once

#include "Recording/CursorRecording.h"

#include <QSizeF>
#include <QString>
#include <vector>

// One click or pointer sample: seconds from the clip's first frame and the position as fractions of
// the recorded area (top-left origin, not clamped: outside the area is below 0 or above 1).
struct RecordedEvent {
    double time = 0;
    double x = 0;
    double y = 0;
    bool operator==(const RecordedEvent &) const = default;
};

// What a finished recording hands to the editor: the raw movie and everything recorded beside it.
struct RecordedClip {
    QString path; // the raw movie
    QSizeF pixelSize; // even whole numbers, at least 2
    double duration = 0; // seconds, at least 0.5 for a recorder's clip
    std::vector<RecordedEvent> clicks; // one per button press, ascending time
    std::vector<RecordedEvent> cursor; // pointer samples, ascending time
    CursorRecording pointer;
};
