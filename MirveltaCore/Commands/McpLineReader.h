#pragma once

#include "Commands/McpCodec.h"

#include <QByteArray>

namespace MCPCodec {

// Cuts a byte stream into lines of at most `limit` bytes. An overlong line is thrown away as it
// arrives, so it costs at most `limit` + 1 bytes plus one read chunk however long it is. The reader
// never closes its descriptor.
class LineReader {
public:
    struct ReadResult {
        enum Kind { line, tooLong, eof };
        Kind kind = eof;
        QByteArray bytes; // the line without its line break, for `line`

        bool operator==(const ReadResult &) const = default;
    };

    explicit LineReader(int fd, qsizetype limit = maxLineBytes);

    // Blocks until a line, an overlong line or the end of input is seen. At a lasting end of input
    // every call answers `eof` again.
    ReadResult nextLine();

    int fd() const { return m_fd; }
    qsizetype limit() const { return m_limit; }

private:
    ReadResult finish(QByteArray line, bool discarding) const;
    // Appends what the descriptor has; false at the end of input or on a read error.
    bool fill();

    int m_fd;
    qsizetype m_limit;
    QByteArray m_buffer;
};

} // namespace MCPCodec
