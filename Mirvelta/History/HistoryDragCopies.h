#pragma once

#include <chrono>
#include <optional>
#include <QString>

// Copies of history captures under a readable name, for dragging them out. They live in a folder
// of the user's own (never a shared temporary name), one fresh subfolder per drag, and the clean-up
// removes only what these functions made: UUID-named subfolders holding PNG copies.
namespace HistoryDragCopies {

using TimePoint = std::chrono::system_clock::time_point;

// "Mirvelta Drag" in the user's private temporary folder.
QString defaultFolder();

// Removes copies older than `age`, makes a new per-drag folder in `base` and copies `source` into
// it as `name` + ".png"; the copy's path, or none on any failure (an empty per-drag folder may
// remain for a later clean-up).
std::optional<QString> makeCopy(const QString &base, const QString &source, const QString &name, TimePoint now);

// Removes every per-drag folder last changed at or before now − age.
void removeOlderThan(const QString &base, std::chrono::seconds age, TimePoint now);

} // namespace HistoryDragCopies
