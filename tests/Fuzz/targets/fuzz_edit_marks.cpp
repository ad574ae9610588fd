// Loose marks and crops as an agent types them: whatever the parser accepts must pass the app's
// validation and survive the wire unchanged.
#include "Commands/CommandJson.h"
#include "Commands/CommandVocabulary.h"
#include "Commands/ImageEditParser.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<nlohmann::json> value =
        CommandJson::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!value)
        return 0;

    // The request lives outside the try blocks and keeps whatever was assigned before an
    // exception, so the round trip at the end also covers requests with only marks, only a crop or
    // neither.
    CommandRequest request(CommandRequest::Command::edit);
    try {
        request.marks = ImageEditParser::marks(&*value);
        FUZZ_CHECK(request.marks->size() <= ImageEditParser::maxMarks);
        ImageEditParser::validate(*request.marks);
    } catch (const CommandToolError &error) {
        // A bad list of marks carries status 2, while a single mark parsed on its own below fails
        // with status 1. Other exception types are not caught and end the run as a crash.
        FUZZ_CHECK(error.status == 2 && !error.message.isEmpty());
        FUZZ_CHECK(!error.message.startsWith(QLatin1String("marks[")) || error.message.contains(QLatin1Char(']')));
    }
    if (value->is_object()) {
        try {
            // The parsed mark is dropped, since only the status of a failure matters here.
            ImageEditParser::mark(*value);
        } catch (const CommandToolError &error) {
            FUZZ_CHECK(error.status == 1);
        }
        try {
            request.crop = ImageEditParser::crop(&*value);
            ImageEditParser::validate(*request.crop);
            // No pixel rectangle is an accepted answer. One that is given must stay within columns
            // 0 to 3999 and rows 0 to 2999.
            const std::optional<QRect> pixels = ImageEditParser::pixels(*request.crop, 4000, 3000);
            FUZZ_CHECK(!pixels || QRect(0, 0, 4000, 3000).contains(*pixels));
        } catch (const CommandToolError &error) {
            FUZZ_CHECK(error.status == 2);
        }
    }

    const std::optional<QByteArray> bytes = CommandWire::encode(request);
    FUZZ_CHECK(bytes);
    FUZZ_CHECK(CommandWire::decodeRequest(*bytes) == request);
    return 0;
}
