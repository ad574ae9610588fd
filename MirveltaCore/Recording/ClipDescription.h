#pragma once

#include "Recording/RecordedClip.h"

#include <QByteArray>

// What a raw movie does not hold of its recording, written beside it as JSON, so that a recording
// offered back after a quit or a crash opens with its clicks, pointer positions and cursor looks.
namespace ClipDescription {

// The description is read back from the user's disk: larger files are refused unread.
constexpr qsizetype largest = qsizetype(64) * 1024 * 1024;

QByteArray encode(const RecordedClip &clip);
// Fills the clip's clicks, pointer positions and cursor looks from a description, cut to the clip's
// duration (the movie's own length); entries that are not valid are left out. False, the clip
// untouched, when the bytes are no description.
bool read(const QByteArray &bytes, RecordedClip &clip);

} // namespace ClipDescription
