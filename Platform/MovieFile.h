#pragma once

#include <optional>
#include <QSize>
#include <QString>

// A raw recording read as a file rather than played: its length and frame size, and a movie cut
// off in the middle of a write made whole again.
namespace MovieFile {

struct Info {
    QSize pixelSize; // of its video track
    double duration = 0; // seconds, where it ends as its index gives it
};

// Nothing (logged) when the file is no movie with video that can be decoded.
std::optional<Info> read(const QString &path);

// A fragmented movie cut off by a crash, a kill or a full disk ends in a fragment whose samples are
// partly missing. Cuts the file after its last whole fragment, in place, so that it needs no more
// room on a full disk. False when not even the movie's header is whole: nothing in it can play.
bool cutToWhole(const QString &path);

} // namespace MovieFile
