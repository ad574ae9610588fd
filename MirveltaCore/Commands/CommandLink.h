#pragma once

#include "Files/FileToolkit.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <QString>
#include <vector>

// What both ends of the command link agree on: folders, the socket directory and its
// files, the token format. Nothing is cached; every path is recomputed from the environment.
namespace CommandLink {

inline constexpr char dataFolderName[] = "Mirvelta";
// The socket folder's name inside the runtime folder.
inline constexpr char socketFolderName[] = "mirvelta";
#ifdef MIRVELTA_DEVELOPMENT
inline constexpr bool isDevelopment = true;
#else
inline constexpr bool isDevelopment = false;
#endif
// How long the tool waits for a reply, in seconds, once its request is sent; jobs may wait behind
// two others for a slot. The app stops work that runs longer, as nobody waits for it any more.
inline constexpr double replyTimeout = 120;

// $XDG_DATA_HOME/Mirvelta: the stores' shared data folder.
QString dataFolder();

// <runtime folder>/mirvelta while the socket path fits the address, else ~/.mirvelta; the runtime
// folder is $XDG_RUNTIME_DIR, else the login session's below `loginRoot`.
// Only named here: the server creates the directory and checks its owner and mode.
QString socketDirectory(const QString &loginRoot = QString::fromLatin1(FileToolkit::loginRuntimeRoot));
QString socketPath();
QString tokenPath();
QString lockPath();

// 64 lowercase hexadecimal characters from the kernel's random source; nothing when no secure
// source gives bytes (a weak token is never made).
std::optional<QString> generateToken();

// Time depends only on the lengths. Two empty strings are not equal.
bool constantTimeEqual(const QString &a, const QString &b);

namespace detail {
// Fills the whole buffer or reports failure; short reads and interruptions are continued.
using RandomSource = std::function<bool(unsigned char *, size_t)>;
bool kernelRandom(unsigned char *buffer, size_t size);
bool fileRandom(const char *path, unsigned char *buffer, size_t size);
std::optional<QString> tokenFrom(const std::vector<RandomSource> &sources);
} // namespace detail

} // namespace CommandLink
