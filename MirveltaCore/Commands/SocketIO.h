#pragma once

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>
#include <sys/socket.h>
#include <sys/un.h>

// Moving one whole message over a non-blocking descriptor within a deadline. A request is every
// byte the client sends before it shuts down its sending side; a reply is every byte the server
// writes before it closes. Nothing here closes a descriptor, and failures are only results.
namespace SocketIO {

// Longest socket path, in UTF-8 bytes, that both ends accept.
inline constexpr qsizetype maxPathBytes = 103;
// What callers pass as the address length to bind and connect.
inline constexpr socklen_t addressLength = sizeof(sockaddr_un);

// Nothing when the path is longer than maxPathBytes, or empty (an empty path would name a socket in
// the abstract namespace, which every local user can reach).
std::optional<sockaddr_un> address(const QString &path);

void setCloseOnExec(int fd);
void setNonBlocking(int fd);
// Receive and send time-outs. The broken-pipe signal is kept off by writeAll's MSG_NOSIGNAL.
void setTimeout(int fd, int seconds);

// Every byte up to the end of the stream (possibly none); nothing when more than `limit` bytes
// arrive, the deadline passes first, or reading fails.
std::optional<QByteArray> readAll(int fd, qsizetype limit, double timeout = 30);
// Whether every byte was written before the deadline. A peer that has gone is a plain failure,
// never a SIGPIPE, on sockets and pipes alike.
bool writeAll(int fd, const QByteArray &data, double timeout = 30);

// The monotonic clock in nanoseconds, and a deadline `timeout` seconds from now (negative counts as 0).
uint64_t nowNs();
uint64_t deadlineAfter(double timeout);
// Whether the descriptor became ready for `events` (poll flags) before the deadline.
bool waitForReady(int fd, short events, uint64_t deadlineNs);

} // namespace SocketIO
