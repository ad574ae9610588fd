/*
 * Works out the state changes behind the editor model's callbacks while holding no state itself:
 * the clock functions alter the PlaybackClock passed in, and the others return a decision or a new
 * container.
 */
#include "RecordingEditor/EditorControlCallbacks.h"

#include <algorithm>
#include <cmath>

namespace EditorControlCallbacks {

void playbackTick(PlaybackClock &clock, double playerTime, double rate, double duration)
{
    // While a seek runs or waits, the playhead keeps the seek's target.
    if (!clock.seeks())
        clock.currentTime = std::min(std::max(std::isnan(playerTime) ? 0.0 : playerTime, 0.0), duration);
    // A seek that will start playback keeps the transport showing play.
    clock.isPlaying = rate != 0 || clock.pendingPlayAfterSeek;
}

// The pending play is dropped even during a seek; otherwise the next playbackTick() would show
// playing again at rate 0. With a trim of 2 to 9 and a duration of 8, the playhead rests at 8.
void playedToEnd(PlaybackClock &clock, double trimStart, double trimEnd, double duration)
{
    clock.pendingPlayAfterSeek = false;
    clock.isPlaying = false;
    if (!clock.seeks())
        clock.currentTime = std::min(std::max(trimEnd, trimStart), duration);
}

bool takesExportProgress(bool hasExportTask, bool isClosed, bool exportCancelled)
{
    return hasExportTask && !isClosed && !exportCancelled;
}

QHash<QString, QImage> keptThumbnails(const QHash<QString, QImage> &thumbnails, const QSet<QString> &pictures)
{
    QHash<QString, QImage> kept;
    for (auto it = thumbnails.cbegin(); it != thumbnails.cend(); ++it)
        if (!it.key().startsWith(QLatin1String("image:")) || pictures.contains(it.key()))
            kept.insert(it.key(), it.value());
    return kept;
}

// A group matches by its key or by a member: with 3: {5, 6} and 7: {3}, segment 3 releases 3 and
// 7. The result is sorted because QHash iterates in no fixed order.
QList<int> releasedClickGroups(const QHash<int, QSet<int>> &removedClickGroups, int segment)
{
    QList<int> released;
    for (auto it = removedClickGroups.cbegin(); it != removedClickGroups.cend(); ++it)
        if (it.key() == segment || it.value().contains(segment))
            released.append(it.key());
    std::sort(released.begin(), released.end());
    return released;
}

} // namespace EditorControlCallbacks
