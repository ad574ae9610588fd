#pragma once

#include <optional>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

// What the editor model's small callbacks do to its state: the playback clock and the end of
// playback (never fighting a pending seek), export progress, the swatch thumbnails that survive a
// reload of the user's pictures, and the click groups a restored zoom releases. The model calls
// them on the main thread, and not at all once it is closed or gone.
namespace EditorControlCallbacks {

struct PlaybackClock {
    double currentTime = 0;
    bool isPlaying = false;
    bool isSeekInProgress = false;
    std::optional<double> pendingSeekTime;
    bool pendingPlayAfterSeek = false;

    bool seeks() const { return isSeekInProgress || pendingSeekTime.has_value(); }
};

// A tick of the player's clock at `playerTime` while it plays at `rate`.
void playbackTick(PlaybackClock &clock, double playerTime, double rate, double duration);
// The player reached the end: the playhead rests at the end of the kept range.
void playedToEnd(PlaybackClock &clock, double trimStart, double trimEnd, double duration);
// Whether a progress report still counts: late ones after a cancel or the end are dropped.
bool takesExportProgress(bool hasExportTask, bool isClosed, bool exportCancelled);
// The thumbnails kept after the user's pictures were reloaded: everything but pictures that no
// longer exist (`pictures` holds the stored forms of the built-in and the user's pictures).
QHash<QString, QImage> keptThumbnails(const QHash<QString, QImage> &thumbnails, const QSet<QString> &pictures);
// The removed click groups that belong to a restored segment, by their keys.
QList<int> releasedClickGroups(const QHash<int, QSet<int>> &removedClickGroups, int segment);

} // namespace EditorControlCallbacks
