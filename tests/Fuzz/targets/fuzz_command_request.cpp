// What a client can send the server, and what the server can send back: decoding never crashes, and
// anything decoded encodes and decodes to the same record.
#include "Commands/CommandVocabulary.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<CommandRequest> request = CommandWire::decodeRequest(bytes)) {
        const std::optional<QByteArray> again = CommandWire::encode(*request);
        FUZZ_CHECK(again);
        FUZZ_CHECK(CommandWire::decodeRequest(*again) == request);
    }
    if (const std::optional<CommandResponse> reply = CommandWire::decodeResponse(bytes)) {
        const std::optional<QByteArray> again = CommandWire::encode(*reply);
        FUZZ_CHECK(again);
        FUZZ_CHECK(CommandWire::decodeResponse(*again) == reply);
    }
    return 0;
}
