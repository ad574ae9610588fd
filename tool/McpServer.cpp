// `mirvelta mcp`: the Model Context Protocol over standard input and output. One JSON-RPC object
// per line each way; nothing but replies goes to standard output, notes go to standard error.
#include "Tool.h"

#include "CommandClient.h"
#include "Commands/CommandError.h"
#include "Commands/ImageEditParser.h"
#include "Commands/McpCodec.h"
#include "Commands/McpLineReader.h"

#include <cstdio>
#include <unistd.h>

namespace Tool {

namespace {

using json = nlohmann::json;

// Offered when a client names no version or one that is not in knownProtocols.
constexpr char latestProtocol[] = "2025-06-18";
const char *const knownProtocols[] = {"2025-06-18", "2025-03-26", "2024-11-05"};
// Longest side in pixels. The schema texts for capture and edit in toolList() state this number
// too, so change them together.
constexpr int64_t defaultPreview = 1280;

// Compact output escapes line breaks inside strings, so the one added here is the only one and
// ends the message. Bytes that are not valid UTF-8 are replaced, since dump() would otherwise
// throw. The flush is needed because standard output to a pipe is buffered, and the client would
// wait for a reply still held here.
void send(const json &message)
{
    const std::string line = message.dump(-1, ' ', false, json::error_handler_t::replace) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void sendResult(const json &id, json result) { send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}); }

// id is null when the request's own id could not be learned, as for a line that is too long.
void sendError(const json &id, int code, const QString &message)
{
    send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message.toStdString()}}}});
}

// --- the tools and their argument schemas ----------------------------------------------------------

json targetProperties()
{
    // capture and ocr each start from a copy of these properties and add their own. The limits
    // written here inform the client; the values themselves are read by MCPCodec::parseTarget().
    return {
        {"app",
         {{"type", "string"},
          {"description", "An application whose front window is the target: its name or identifier."}}},
        {"window",
         {{"type", {"string", "integer"}},
          {"description", "A window: its id from the windows tool, or a part of its title."}}},
        {"display",
         {{"type", "integer"},
          {"minimum", 1},
          {"description", "A display number from the windows tool; 1 when no target is given."}}},
        {"region",
         {{"type", "object"},
          {"description", "A part of the display, in points from its top-left corner."},
          {"properties",
           {{"x", {{"type", "number"}}},
            {"y", {{"type", "number"}}},
            {"width", {{"type", "number"}, {"exclusiveMinimum", 0}}},
            {"height", {{"type", "number"}, {"exclusiveMinimum", 0}}}}},
          {"required", {"x", "y", "width", "height"}}}},
    };
}

json flag(const char *description) { return {{"type", "boolean"}, {"description", description}}; }

// what completes the sentence: "the image" gives "Longest side in pixels of the returned preview
// of the image."
json previewProperty(const char *what)
{
    return {{"type", "integer"},
            {"minimum", 1},
            {"description", std::string("Longest side in pixels of the returned preview of ") + what + "."}};
}

// Clients are told that other arguments are not allowed, and requireKnown() enforces the same from
// these properties. An empty required list is left out of the schema.
json tool(const char *name, const char *description, json properties, json required = json::array())
{
    json schema = {{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
    if (!required.empty())
        schema["required"] = std::move(required);
    return {{"name", name}, {"description", description}, {"inputSchema", std::move(schema)}};
}

// Built afresh on each call and used both to answer tools/list and to check tools/call, so what is
// advertised and what is accepted cannot drift apart. A new argument needs an entry here and a
// line in request() that reads it; without the entry it is refused as unknown.
json toolList()
{
    json capture = targetProperties();
    capture["save"] = flag("Also save the picture as a PNG into Mirvelta's save folder.");
    capture["copy"] = flag("Also put the picture on the clipboard.");
    capture["image"] = flag("Return the full-resolution PNG instead of a preview.");
    capture["preview"] = previewProperty("the capture (default 1280)");

    json ocr = targetProperties();
    ocr["image_path"] = {{"type", "string"},
                         {"description", "An absolute path of an image file to read instead of the screen."}};

    const json imagePath = {{"type", "string"}, {"description", "Absolute path of an image file."}};
    json view = {{"image_path", imagePath},
                 {"preview", previewProperty("the image")},
                 {"with_text", flag("Also return the recognised lines of text with their boxes in pixels.")}};

    // Marks and crop count in pixels of the image, unlike the region of a capture, which counts in
    // points: at 2 pixels per point, a region 100 points wide is 200 pixels wide in the picture.
    // The schema says only that a mark is an object, so its fields are explained in the
    // description and read by ImageEditParser.
    json edit = {
        {"image_path", imagePath},
        {"marks",
         {{"type", "array"},
          {"items", {{"type", "object"}}},
          {"description",
           "Marks in pixels of the image from its top-left corner. Each has a type: rectangle, ellipse, highlight or "
           "cover with x, y, width, height (cover takes a style: frosted, pixelate, solid); line or arrow with from "
           "and to ({x, y}); pencil with points ([{x, y}, ...]); text with x, y and text; step with x, y and an "
           "optional number and text. Optional color (red, yellow, green, blue, white, black) and size (thin, "
           "medium, thick)."}}},
        {"crop",
         {{"type", "object"},
          {"description", "The part of the image to keep, in pixels: x, y, width, height."},
          {"properties",
           {{"x", {{"type", "number"}}},
            {"y", {{"type", "number"}}},
            {"width", {{"type", "number"}}},
            {"height", {{"type", "number"}}}}},
          {"required", {"x", "y", "width", "height"}}}},
        {"pixels_per_point",
         {{"type", "number"}, {"description", "The image's pixels per point, when the file does not say."}}},
        {"frame", flag("Draw the device frame of the user's beautify style around the result.")},
        {"background", flag("Place the result on the backdrop of the user's beautify style.")},
        {"copy", flag("Put the result on the clipboard.")},
        {"pin", flag("Pin the result on screen.")},
        {"history", flag("Keep the result in Mirvelta's capture history.")},
        {"open_editor", flag("Open the result in Mirvelta's editor with the marks still editable.")},
        {"image", flag("Return the full-resolution PNG instead of a preview.")},
        {"preview", previewProperty("the result (default 1280)")},
    };

    // The names here must match those that request() compares against.
    return json::array({
        tool("capture",
             "Captures a display, a part of a display or a window of this computer and returns the picture. "
             "Without a target it captures display 1; the windows tool lists the targets.",
             capture),
        tool("ocr", "Recognises the text on a screen target or in an image file and returns it.", ocr),
        tool("windows", "Lists this computer's displays and the windows that a capture can target.", json::object()),
        tool("view", "Reports an image file's size and pixels per point, with a preview and its text on request.", view,
             {"image_path"}),
        tool("edit", "Crops an image file and draws marks on it, then returns, copies, pins or opens the result.", edit,
             {"image_path"}),
    });
}

// --- turning arguments into a request --------------------------------------------------------------

std::optional<bool> boolean(const json &arguments, const char *key)
{
    // An absent argument stays empty instead of becoming false, so the request can tell "not
    // given" from "turned off". A value of the wrong kind throws rather than counting as absent.
    const json *value = MCPCodec::member(arguments, key);
    if (!value)
        return std::nullopt;
    if (const auto b = MCPCodec::strictBool(value))
        return b;
    throw CommandToolError(QStringLiteral("%1 must be true or false.").arg(QLatin1String(key)), 1);
}

std::optional<int64_t> positive(const json &arguments, const char *key)
{
    const json *value = MCPCodec::member(arguments, key);
    if (!value)
        return std::nullopt;
    // Zero and negative numbers are refused together with values that are not whole numbers, so a
    // caller gets either nothing or at least 1.
    if (const auto n = MCPCodec::strictInt(value); n && *n >= 1)
        return n;
    throw CommandToolError(QStringLiteral("%1 must be a whole number from 1.").arg(QLatin1String(key)), 1);
}

std::optional<QString> text(const json &arguments, const char *key)
{
    const json *value = MCPCodec::member(arguments, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw CommandToolError(QStringLiteral("%1 must be a string.").arg(QLatin1String(key)), 1);
    return QString::fromStdString(value->get<std::string>());
}

// Reports a misspelt option instead of silently dropping it. Only the top level is compared; keys
// inside region, crop or a mark are left to their parsers. The tool must be an entry of
// toolList(), because the lookups expect its schema to be there. For windows the properties are
// empty, so any argument is refused.
void requireKnown(const json &arguments, const json &tool)
{
    const json &properties = tool["inputSchema"]["properties"];
    for (auto it = arguments.begin(); it != arguments.end(); ++it)
        if (!properties.contains(it.key()))
            throw CommandToolError(
                QStringLiteral("%1 does not take \"%2\".")
                    .arg(QString::fromStdString(tool["name"].get<std::string>()), QString::fromStdString(it.key())),
                1);
}

// Expects a name already found in toolList(). The last branch takes whatever is not windows,
// capture or ocr and treats all but view as edit, so a new tool needs a branch of its own before
// it.
CommandRequest request(const QString &name, const json &arguments)
{
    CommandRequest r(CommandRequest::Command::windows);
    if (name == QLatin1String("windows"))
        return r;
    if (name == QLatin1String("capture") || name == QLatin1String("ocr")) {
        // Replaces the whole request, so anything set on r before this is lost. That is why ocr
        // sets its command afterwards, while capture keeps the one that came with the target.
        r = MCPCodec::parseTarget(arguments);
        if (name == QLatin1String("ocr")) {
            r.command = CommandRequest::Command::ocr;
            r.imagePath = text(arguments, "image_path");
            // Leaves before the preview default at the end, so a request to read text asks for no
            // picture.
            return r;
        }
        r.save = boolean(arguments, "save");
        r.copy = boolean(arguments, "copy");
        r.image = boolean(arguments, "image");
        r.preview = positive(arguments, "preview");
    } else {
        r.command = name == QLatin1String("view") ? CommandRequest::Command::view : CommandRequest::Command::edit;
        r.imagePath = text(arguments, "image_path");
        // The schema marks this as required, but requireKnown() looks only for surplus keys, so a
        // missing path is caught here.
        if (!r.imagePath)
            throw CommandToolError(QStringLiteral("image_path is required."), 1);
        r.preview = positive(arguments, "preview");
        if (r.command == CommandRequest::Command::view) {
            r.withText = boolean(arguments, "with_text");
            // Without a preview argument view gets none, unlike capture and edit, which go on to
            // the default below.
            return r;
        }
        if (const json *marks = MCPCodec::member(arguments, "marks"))
            r.marks = ImageEditParser::marks(marks);
        r.crop = ImageEditParser::crop(MCPCodec::member(arguments, "crop"));
        if (const json *ppp = MCPCodec::member(arguments, "pixels_per_point")) {
            // Assigned first and tested after, so a value that is present but not a number ends in
            // an error and is not taken for an absent one.
            r.pixelsPerPoint = MCPCodec::strictDouble(ppp);
            if (!r.pixelsPerPoint)
                throw CommandToolError(QStringLiteral("pixels_per_point must be a number."), 1);
        }
        r.frame = boolean(arguments, "frame");
        r.background = boolean(arguments, "background");
        r.copy = boolean(arguments, "copy");
        r.pin = boolean(arguments, "pin");
        r.history = boolean(arguments, "history");
        r.openEditor = boolean(arguments, "open_editor");
        r.image = boolean(arguments, "image");
    }
    // An agent sees pictures through a preview unless it asks for the full image.
    if (!r.image.value_or(false) && !r.preview)
        r.preview = defaultPreview;
    // For capture and edit: with neither image nor preview given, preview is now 1280; with image
    // true alone it stays empty; with image true and preview 640 both are kept.
    return r;
}

// A tool that fails still yields an ordinary JSON-RPC result, marked by isError, so the agent can
// read the message and react to it. json::array keeps the single entry inside a list, which is the
// form content must have.
json textResult(const QString &message, bool isError)
{
    return {{"content", json::array({{{"type", "text"}, {"text", message.toStdString()}}})}, {"isError", isError}};
}

// Failures leave by two routes. A malformed call, such as an unknown tool or arguments that are
// not an object, throws std::invalid_argument, which answer() turns into a protocol error. A
// CommandToolError, from reading the arguments or from talking to the app, is caught here and
// becomes a result with isError set.
json callTool(const json &params)
{
    const json *name = MCPCodec::member(params, "name");
    if (!name || !name->is_string())
        throw std::invalid_argument("Invalid params: name must be a string");
    const QString tool = QString::fromStdString(name->get<std::string>());
    const json list = toolList();
    // found points into list, so list has to stay alive until requireKnown() has used it.
    const auto found = std::find_if(list.begin(), list.end(), [&](const json &t) { return t["name"] == *name; });
    if (found == list.end())
        throw std::invalid_argument("Invalid params: unknown tool " + name->get<std::string>());
    const json *given = MCPCodec::member(params, "arguments");
    if (given && !given->is_object())
        throw std::invalid_argument("Invalid params: arguments must be an object");
    // A call without arguments is treated as one with an empty object, which is enough for
    // windows.
    const json arguments = given ? *given : json::object();

    try {
        requireKnown(arguments, *found);
        // The request is built before send() is entered, so a bad argument is reported without a
        // connection to the app.
        const CommandResponse reply = CommandClient::send(request(tool, arguments));
        if (reply.error)
            return textResult(*reply.error, true);
        // Pictures come first and the text summary last. The summary is added even when there is
        // no picture, so content is not empty.
        json content = json::array();
        if (reply.png)
            content.push_back(
                {{"type", "image"}, {"data", reply.png->toBase64().toStdString()}, {"mimeType", "image/png"}});
        if (reply.preview)
            content.push_back({{"type", "image"},
                               {"data", reply.preview->toBase64().toStdString()},
                               {"mimeType", reply.previewType.value_or(QStringLiteral("image/png")).toStdString()}});
        content.push_back({{"type", "text"}, {"text", summary(reply, false).toStdString()}});
        return {{"content", std::move(content)}, {"isError", false}};
    } catch (const CommandToolError &error) {
        return textResult(error.message, true);
    }
}

// Keeps nothing between requests, so a tool call does not depend on an earlier initialize. Each
// branch sends exactly one reply.
void answer(const MCPCodec::Request &r)
{
    if (r.method == QLatin1String("initialize")) {
        // A known version is echoed and any other gets the latest: a client asking for
        // "2024-11-05" receives that, one asking for "2020-01-01" receives "2025-06-18" and
        // decides for itself whether to go on.
        std::string version = latestProtocol;
        if (const json *asked = MCPCodec::member(r.params, "protocolVersion"); asked && asked->is_string())
            for (const char *known : knownProtocols)
                if (*asked == known)
                    version = known;
        sendResult(r.id, {{"protocolVersion", version},
                          {"capabilities", {{"tools", json::object()}}},
                          {"serverInfo", {{"name", "mirvelta"}, {"version", MIRVELTA_VERSION}}}});
    } else if (r.method == QLatin1String("ping")) {
        // An empty object is the whole answer to a ping.
        sendResult(r.id, json::object());
    } else if (r.method == QLatin1String("tools/list")) {
        sendResult(r.id, {{"tools", toolList()}});
    } else if (r.method == QLatin1String("tools/call")) {
        try {
            sendResult(r.id, callTool(r.params));
        } catch (const std::invalid_argument &error) {
            // -32602 is JSON-RPC's code for invalid params, and -32601 below is its code for an
            // unknown method.
            sendError(r.id, -32602, QString::fromUtf8(error.what()));
        }
    } else {
        sendError(r.id, -32601, QStringLiteral("Method not found: %1").arg(r.method));
    }
}

} // namespace

// Serves one line at a time and finishes its reply before reading the next, so replies come in the
// order of the requests and a slow capture holds back those behind it. Closed input is the normal
// end and returns 0.
int runMCP()
{
    MCPCodec::LineReader reader(STDIN_FILENO);
    for (;;) {
        const MCPCodec::LineReader::ReadResult line = reader.nextLine();
        if (line.kind == MCPCodec::LineReader::ReadResult::eof)
            return 0;
        if (line.kind == MCPCodec::LineReader::ReadResult::tooLong) {
            // The line was not decoded, so its id is unknown and null goes back in its place. The
            // session continues with the next line.
            sendError(nullptr, -32600, QStringLiteral("Invalid Request: the line is longer than 1 MiB"));
            continue;
        }
        if (line.bytes.trimmed().isEmpty())
            continue;
        // Yields an error, which is sent with the id and code it carries, or a request for
        // answer(). A line that decodes to neither gets no reply.
        const MCPCodec::DecodedLine decoded = MCPCodec::decodeRequestLine(line.bytes);
        if (const auto *error = std::get_if<MCPCodec::Error>(&decoded))
            sendError(error->id, error->code, error->message);
        else if (const auto *request = std::get_if<MCPCodec::Request>(&decoded))
            answer(*request);
    }
}

} // namespace Tool
