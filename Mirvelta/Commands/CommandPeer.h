#pragma once

#include <optional>
#include <QString>
#include <sys/types.h>

// Who is at the other end of a command connection. The server accepts only processes of the same
// user that run the installed `mirvelta` tool.
//
// The tool test keeps other programs of the user from speaking to the app by accident; it is not a
// wall against a hostile program of the same user, which can ptrace the genuine tool, preload code
// into it, or hand a connected socket to it before exec. The boundary is the same-user test, the
// private socket directory, the per-run token and the `allowsCommands` setting, off by default.
namespace CommandPeer {

// The user id of the process that connected, as the kernel recorded it at connect time.
std::optional<uid_t> userID(int fd);

// The tool beside the app's own executable.
QString installedToolPath();

// Whether the connected peer's process runs the executable at `toolPath` (same device and inode,
// so a symbolic link to the tool passes and a copy of it does not). The process is held by a pidfd
// while its executable is read, so a peer that exits meanwhile cannot lend its pid to another
// process. A missing tool refuses every peer.
bool runsTool(int fd, const QString &toolPath);

} // namespace CommandPeer
