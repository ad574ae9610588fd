#pragma once

#include <QString>

// FFmpeg is opened on first use, not at start: its libraries and everything they pull in (codecs,
// TLS, SVG, subtitles) cost an idle app about 25 MiB that capture and text recognition never use.
// The code calls FFmpeg's functions as usual; FfmpegLibraries.cpp defines each one it calls, forwarding
// to the library, so a new call needs a line there (the link fails until it has one).
namespace FfmpegLibraries {

enum class Library { avutil, swresample, swscale, avcodec, avformat };

// Opens the five libraries once. False, with the reason, when one is missing: callers that start a
// recording, an export or a player check it first.
bool load(QString *error = nullptr);
// The address of `name` in `library`, opening the libraries when needed. Ends the process, logged,
// when it cannot: the callers' checks make that a broken installation.
void *symbol(Library library, const char *name);

} // namespace FfmpegLibraries
