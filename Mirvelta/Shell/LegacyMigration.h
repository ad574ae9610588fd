#pragma once

#include <QString>

// Carries the former product's settings and data over, once. Its settings file fills in only what
// ours lacks; its data folder is moved, or merged into ours entry by entry where both exist. Runs
// before anything reads the settings or the history; failures are logged and leave the matching
// flag unset, so the next launch tries again.
namespace LegacyMigration {

struct Paths {
    QString oldSettingsFile; // $XDG_CONFIG_HOME/Tessaloom/Tessaloom.json
    QString oldDataFolder; // $XDG_DATA_HOME/Tessaloom
    QString newDataFolder; // $XDG_DATA_HOME/Mirvelta
};
Paths standardPaths();

void run(const Paths &paths = standardPaths());

// The two history indexes as one, newest first: ours whole (elements we cannot read included,
// verbatim: they may come from a newer version), then the old entries whose ids ours lacks. False
// when either file is unreadable or not a JSON array; true when there was nothing to merge.
bool mergeHistoryIndex(const QString &oldIndex, const QString &newIndex);
// Moves into `to` what it lacks, merging folders that both have; links move as links and are never
// followed. Names taken in `to` stay where they are. Removes `from` when it ends up empty. False when
// a listing or a move failed.
bool mergeFolder(const QString &from, const QString &to, const QString &skippedName = {});

} // namespace LegacyMigration
