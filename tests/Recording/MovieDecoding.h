#pragma once
// Reads a movie back in tests: every frame of its streams of one kind, decoded.
#include <functional>
#include <QString>

extern "C" {
#include <libavformat/avformat.h>
}

// Calls `opened` with each stream of `type` as its decoder opens, then `take` with each of their
// decoded frames and its time in seconds. False when the movie cannot be opened.
bool decodeFrames(const QString &path, AVMediaType type,
                  const std::function<void(unsigned stream, const AVCodecParameters &)> &opened,
                  const std::function<void(unsigned stream, const AVFrame &, double time)> &take);
