/*
 * Turns the protocol's records into JSON and back, and whole messages into bytes and back. The
 * to_json and from_json pairs map one record each, member by member, and the CommandWire functions
 * wrap them with parsing, dumping and the catching of errors. Requests take the plain route
 * through a JSON value. Responses carry their two images beside that value, so both directions
 * handle the images apart from the other fields. A caller of CommandWire gets an empty optional
 * for a message that does not decode or encode.
 */
#include "Commands/CommandVocabulary.h"

#include "Commands/CommandJson.h"

using namespace CommandJson;

void to_json(json &out, const CommandRect &rect)
{
    out = json::object();
    out["x"] = write(rect.x);
    out["y"] = write(rect.y);
    out["width"] = write(rect.width);
    out["height"] = write(rect.height);
}

// The keys must stay the same as in to_json above. This holds for each pair in this file: a key
// changed on one side no longer survives the round trip.
void from_json(const json &in, CommandRect &rect)
{
    rect.x = required<double>(in, "x");
    rect.y = required<double>(in, "y");
    rect.width = required<double>(in, "width");
    rect.height = required<double>(in, "height");
}

void to_json(json &out, const CommandRequest &r)
{
    // Starting from an empty object keeps the output an object even if no optional field is set,
    // and drops whatever out held before.
    out = json::object();
    out["command"] = write(r.command);
    put(out, "token", r.token);
    put(out, "app", r.app);
    put(out, "window", r.window);
    put(out, "display", r.display);
    put(out, "region", r.region);
    put(out, "imagePath", r.imagePath);
    put(out, "frame", r.frame);
    put(out, "background", r.background);
    put(out, "save", r.save);
    put(out, "copy", r.copy);
    put(out, "image", r.image);
    put(out, "preview", r.preview);
    put(out, "withText", r.withText);
    put(out, "marks", r.marks);
    put(out, "crop", r.crop);
    put(out, "pin", r.pin);
    put(out, "history", r.history);
    put(out, "openEditor", r.openEditor);
    put(out, "pixelsPerPoint", r.pixelsPerPoint);
}

void from_json(const json &in, CommandRequest &r)
{
    // The command is the one field a request must have: {"command":"ocr"} decodes with all the
    // optionals empty. Whether the other fields suit the command is not checked here.
    r.command = required<CommandRequest::Command>(in, "command");
    r.token = optional<QString>(in, "token");
    r.app = optional<QString>(in, "app");
    r.window = optional<QString>(in, "window");
    r.display = optional<int64_t>(in, "display");
    r.region = optional<CommandRect>(in, "region");
    r.imagePath = optional<QString>(in, "imagePath");
    r.frame = optional<bool>(in, "frame");
    r.background = optional<bool>(in, "background");
    r.save = optional<bool>(in, "save");
    r.copy = optional<bool>(in, "copy");
    r.image = optional<bool>(in, "image");
    r.preview = optional<int64_t>(in, "preview");
    r.withText = optional<bool>(in, "withText");
    r.marks = optional<std::vector<CommandMark>>(in, "marks");
    r.crop = optional<CommandRect>(in, "crop");
    r.pin = optional<bool>(in, "pin");
    r.history = optional<bool>(in, "history");
    r.openEditor = optional<bool>(in, "openEditor");
    r.pixelsPerPoint = optional<double>(in, "pixelsPerPoint");
}

void to_json(json &out, const WindowInfo &w)
{
    out = json::object();
    out["id"] = write(w.id);
    out["app"] = write(w.app);
    // The window class and the display number may be unknown, so they are left out when empty; the
    // other members are written even when they are zero or an empty string.
    put(out, "bundleID", w.bundleID);
    out["title"] = write(w.title);
    out["x"] = write(w.x);
    out["y"] = write(w.y);
    out["width"] = write(w.width);
    out["height"] = write(w.height);
    put(out, "display", w.display);
}

void from_json(const json &in, WindowInfo &w)
{
    w.id = required<uint32_t>(in, "id");
    w.app = required<QString>(in, "app");
    w.bundleID = optional<QString>(in, "bundleID");
    w.title = required<QString>(in, "title");
    w.x = required<double>(in, "x");
    w.y = required<double>(in, "y");
    w.width = required<double>(in, "width");
    w.height = required<double>(in, "height");
    w.display = optional<int64_t>(in, "display");
}

void to_json(json &out, const DisplayInfo &d)
{
    out = json::object();
    out["index"] = write(d.index);
    out["id"] = write(d.id);
    out["name"] = write(d.name);
    out["width"] = write(d.width);
    out["height"] = write(d.height);
    out["scale"] = write(d.scale);
    out["main"] = write(d.main);
}

void from_json(const json &in, DisplayInfo &d)
{
    // A display has no optional members, so a new one read with required() would turn down
    // messages from a peer that does not send it yet.
    d.index = required<int64_t>(in, "index");
    d.id = required<uint32_t>(in, "id");
    d.name = required<QString>(in, "name");
    d.width = required<double>(in, "width");
    d.height = required<double>(in, "height");
    d.scale = required<double>(in, "scale");
    d.main = required<bool>(in, "main");
}

void to_json(json &out, const CommandResponse &r)
{
    out = json::object();
    put(out, "error", r.error);
    // encode() empties both images in its copy before it gets here, so these two lines write
    // something only when a response holding images is converted directly.
    put(out, "png", r.png);
    put(out, "preview", r.preview);
    put(out, "previewType", r.previewType);
    put(out, "width", r.width);
    put(out, "height", r.height);
    put(out, "scale", r.scale);
    put(out, "path", r.path);
    put(out, "name", r.name);
    put(out, "text", r.text);
    put(out, "window", r.window);
    put(out, "display", r.display);
    put(out, "windows", r.windows);
    put(out, "displays", r.displays);
    put(out, "lines", r.lines);
    put(out, "pixelsPerPoint", r.pixelsPerPoint);
}

void from_json(const json &in, CommandResponse &r)
{
    // No field is required, so {} decodes to a response with nothing set. Nor is it checked that
    // an error comes without results.
    r.error = optional<QString>(in, "error");
    r.png = optional<QByteArray>(in, "png");
    r.preview = optional<QByteArray>(in, "preview");
    r.previewType = optional<QString>(in, "previewType");
    r.width = optional<int64_t>(in, "width");
    r.height = optional<int64_t>(in, "height");
    r.scale = optional<double>(in, "scale");
    r.path = optional<QString>(in, "path");
    r.name = optional<QString>(in, "name");
    r.text = optional<QString>(in, "text");
    r.window = optional<WindowInfo>(in, "window");
    r.display = optional<DisplayInfo>(in, "display");
    r.windows = optional<std::vector<WindowInfo>>(in, "windows");
    r.displays = optional<std::vector<DisplayInfo>>(in, "displays");
    r.lines = optional<std::vector<TextLine>>(in, "lines");
    r.pixelsPerPoint = optional<double>(in, "pixelsPerPoint");
}

namespace CommandWire {

namespace {

// Takes the parser's result as it is: a failed parse, and JSON that is not an object such as [] or
// 5, both end as nothing before any field is read.
template <class T> std::optional<T> decode(const std::optional<json> &value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    try {
        // Failures come as two exception types, and both must be caught so that a malformed
        // message gives nothing instead of throwing at the caller.
        return read<T>(*value);
    } catch (const DecodeError &) {
    } catch (const json::exception &) {
        // The text-line record reports its own failures this way.
    }
    return std::nullopt;
}

} // namespace

std::optional<CommandRequest> decodeRequest(const QByteArray &bytes)
{
    return decode<CommandRequest>(CommandJson::parse(bytes));
}

// A reply's images go between the text and their bytes directly: copying megabytes of Base64 through
// a JSON string value cost more than everything else in a capture's reply.
std::optional<CommandResponse> decodeResponse(const QByteArray &bytes)
{
    std::optional<ParsedWithBytes> parsed = CommandJson::parse(bytes, {"png", "preview"});
    if (!parsed)
        return std::nullopt;
    // The other fields decide whether the reply is good; if they do not fit, the image bytes are
    // dropped with the parse result.
    std::optional<CommandResponse> reply = decode<CommandResponse>(parsed->value);
    // Any key but "png" is stored as the preview. That holds because parse() was asked for just
    // these two; a third image needs its own branch here and its own entry in encode().
    if (reply)
        for (auto &[key, data] : parsed->bytes)
            (key == "png" ? reply->png : reply->preview) = std::move(data);
    return reply;
}

std::optional<QByteArray> encode(const CommandRequest &request)
{
    try {
        return CommandJson::dump(write(request));
    } catch (const EncodeError &) {
        return std::nullopt;
    }
}

std::optional<QByteArray> encode(const CommandResponse &response)
{
    // The images are taken out of a copy, so the caller's response stays whole. The copy is cheap
    // for them, since QByteArray shares its data until one side changes it.
    CommandResponse rest = response;
    rest.png.reset();
    rest.preview.reset();
    ByteMembers images;
    // The names given here must match those passed to parse() in decodeResponse. An image that is
    // present but empty is still added; only an absent one is skipped.
    if (response.png)
        images.emplace_back("png", *response.png);
    if (response.preview)
        images.emplace_back("preview", *response.preview);
    try {
        // Must be the last use of images, which is moved from here. EncodeError is the only
        // exception turned into an empty result.
        return CommandJson::dump(write(rest), std::move(images));
    } catch (const EncodeError &) {
        return std::nullopt;
    }
}

} // namespace CommandWire
