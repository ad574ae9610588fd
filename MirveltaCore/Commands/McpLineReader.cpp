/*
 * Reads a descriptor in chunks and cuts the bytes into lines. nextLine looks for a line feed in
 * m_buffer and calls fill for more when there is none; what follows the feed stays buffered for
 * the next call. A read error ends the input just as a real end does.
 */
#include "Commands/McpLineReader.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace MCPCodec {

namespace {
constexpr size_t chunkBytes = 4096;
}

LineReader::LineReader(int fd, qsizetype limit) : m_fd(fd), m_limit(limit < 1 ? 1 : limit) {}

LineReader::ReadResult LineReader::finish(QByteArray line, bool discarding) const
{
    if (line.endsWith('\r'))
        line.chop(1);
    if (discarding || line.size() > m_limit)
        return {ReadResult::tooLong, {}};
    return {ReadResult::line, std::move(line)};
}

bool LineReader::fill()
{
    char chunk[chunkBytes];
    for (;;) {
        const ssize_t n = read(m_fd, chunk, sizeof chunk);
        if (n > 0) {
            m_buffer.append(chunk, n);
            return true;
        }
        if (n == 0)
            return false;
        // A signal only repeats the read; a non-blocking descriptor with no data waits in poll
        // below.
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        while (poll(&p, 1, -1) < 0 && errno == EINTR) {}
    }
}

LineReader::ReadResult LineReader::nextLine()
{
    bool discarding = false;
    qsizetype searched = 0;
    for (;;) {
        const qsizetype feed = m_buffer.indexOf('\n', searched);
        if (feed >= 0) {
            QByteArray line = m_buffer.left(feed);
            m_buffer.remove(0, feed + 1);
            return finish(std::move(line), discarding);
        }
        // One byte over the limit is tolerated because it may be the carriage return that finish
        // removes. Once set, `discarding` lasts until the line's feed arrives.
        if (m_buffer.size() > m_limit + 1) {
            m_buffer.clear();
            discarding = true;
        }
        // The bytes so far hold no feed, so the next search starts at the new ones.
        searched = m_buffer.size();
        if (fill())
            continue;
        // End of input. The tail of an overlong line is dropped too: handing it out later would
        // pass a fragment off as a whole line.
        if (discarding) {
            m_buffer.clear();
            return {ReadResult::tooLong, {}};
        }
        if (m_buffer.isEmpty())
            return {ReadResult::eof, {}};
        QByteArray line = std::move(m_buffer);
        m_buffer.clear();
        return finish(std::move(line), false);
    }
}

} // namespace MCPCodec
