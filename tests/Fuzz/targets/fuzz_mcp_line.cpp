// One MCP input stream (after a first byte that sets the line limit): cut into lines, and every line
// decoded and, for a request, its target parsed, as the tool does.
#include "Commands/McpCodec.h"
#include "Commands/McpLineReader.h"
#include "FuzzCheck.h"

#include <sys/mman.h>
#include <unistd.h>

// Checks one line by what it decodes to: a request must be well formed before its target is
// parsed, and an error must carry an expected code. A line that decodes to neither passes without
// further checks.
static void decodeLine(const QByteArray &bytes)
{
    const MCPCodec::DecodedLine line = MCPCodec::decodeRequestLine(bytes);
    if (const auto *request = std::get_if<MCPCodec::Request>(&line)) {
        FUZZ_CHECK(!request->method.isEmpty());
        FUZZ_CHECK(request->params.is_object());
        FUZZ_CHECK(MCPCodec::isValidRequestID(request->id));
        // Without an "arguments" member the whole params object goes to the target parser, so
        // inputs reach it without that wrapper too.
        const nlohmann::json *arguments = MCPCodec::member(request->params, "arguments");
        try {
            const CommandRequest target = MCPCodec::parseTarget(arguments ? *arguments : request->params);
            FUZZ_CHECK(!((target.app || target.window) && (target.display || target.region)));
            FUZZ_CHECK(!target.display || *target.display >= 1);
            FUZZ_CHECK(!target.region || (target.region->width > 0 && target.region->height > 0));
        } catch (const CommandToolError &error) {
            FUZZ_CHECK(error.status == 1 && !error.message.isEmpty());
        }
    } else if (const auto *error = std::get_if<MCPCodec::Error>(&line)) {
        // In JSON-RPC these are parse error, invalid request and invalid params. The id may be
        // null because a broken line may not yield a usable one.
        FUZZ_CHECK(error->code == -32700 || error->code == -32600 || error->code == -32602);
        FUZZ_CHECK(error->id.is_null() || MCPCodec::isValidRequestID(error->id));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The limit runs from 1 to 2041 bytes: a first byte of 0 gives 1, and 3 gives 25. Adding 1
    // keeps it from being zero.
    const qsizetype limit = 1 + qsizetype(data[0]) * 8;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const int fd = memfd_create("fuzz", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(write(fd, input.constData(), size_t(input.size())) == input.size());
    // Writing left the offset at the end, where the reader would meet end of file at once.
    lseek(fd, 0, SEEK_SET);
    MCPCodec::LineReader reader(fd, limit);
    qsizetype consumed = 0;
    for (;;) {
        const MCPCodec::LineReader::ReadResult result = reader.nextLine();
        if (result.kind == MCPCodec::LineReader::ReadResult::eof)
            break;
        if (result.kind == MCPCodec::LineReader::ReadResult::line) {
            FUZZ_CHECK(result.bytes.size() <= limit);
            FUZZ_CHECK(!result.bytes.contains('\n'));
            decodeLine(result.bytes);
        }
        // Guards against a reader that makes no progress. Four bytes such as "ab\nc" may give at
        // most five results before eof, room enough for one per byte and an unterminated tail.
        FUZZ_CHECK(++consumed <= input.size() + 1);
    }
    // End of file must be repeatable, not a one-time answer.
    FUZZ_CHECK(reader.nextLine().kind == MCPCodec::LineReader::ReadResult::eof);
    close(fd);
    return 0;
}
