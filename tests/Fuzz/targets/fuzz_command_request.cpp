// What a client can send the server, and what the server can send back: decoding never crashes,
// anything decoded encodes and decodes to the same record, and replies read and write as they do
// through one general JSON value.
#include "Commands/CommandJson.h"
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
    std::optional<CommandResponse> general;
    if (const std::optional<CommandJson::json> value = CommandJson::parse(bytes); value && value->is_object()) {
        try {
            general = CommandJson::read<CommandResponse>(*value);
        } catch (const std::exception &) {}
    }
    const std::optional<CommandResponse> reply = CommandWire::decodeResponse(bytes);
    FUZZ_CHECK(reply == general);
    if (reply) {
        const std::optional<QByteArray> again = CommandWire::encode(*reply);
        FUZZ_CHECK(again);
        FUZZ_CHECK(*again == CommandJson::dump(CommandJson::write(*reply)));
        FUZZ_CHECK(CommandWire::decodeResponse(*again) == reply);
    }
    return 0;
}
