#pragma once

#include "Geometry/CanvasRatio.h"
#include "Recording/RecordingLook.h"

// The persisted recording choices, read from and written to the settings on every access.
namespace RecordingOptions {

// "recordSelectionRatio": the raw value; absent or unknown reads as `automatic`.
CanvasRatio selectionRatio();
void setSelectionRatio(CanvasRatio ratio);
// "recordSystemAudio", "recordMicrophone": off unless stored as true.
bool systemAudio();
void setSystemAudio(bool on);
bool microphone();
void setMicrophone(bool on);
// "recordLook": the look as JSON text. Absent or not a look reads as the default look and leaves
// the stored value alone until the next write.
RecordingLook look();
void setLook(const RecordingLook &look);

} // namespace RecordingOptions
