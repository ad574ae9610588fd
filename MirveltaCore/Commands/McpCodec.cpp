/*
 * Turns one line of input into a request, a notification or a ready-made error, and a tool call's
 * arguments into a capture request. decodeRequestLine checks in a fixed order, and the first check
 * that fails decides the answer. It hands malformed messages back as values, while parseTarget
 * throws on bad arguments. Both look keys up through member, whose null pointer for a missing key
 * passes through the strict readers as an empty optional.
 */
#include "Commands/McpCodec.h"

#include "Commands/CommandJson.h"

namespace MCPCodec {

namespace {

constexpr int parseErrorCode = -32700;
constexpr int invalidRequestCode = -32600;
constexpr int invalidParamsCode = -32602;

// Never returns, so parseTarget can use a checked value on the next line without an else branch.
[[noreturn]] void fail(const char *message) { throw CommandToolError(QString::fromUtf8(message), 1); }

} // namespace

// The pointer leads into `object`, so it holds only while that object lives unchanged. A value
// that is not an object gives null as well, so callers may probe before they know the type.
const json *member(const json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool isValidRequestID(const json &value) { return value.is_string() || CommandJson::finiteNumber(value).has_value(); }

std::optional<bool> strictBool(const json *value)
{
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<int64_t> strictInt(const json *value)
{
    if (!value)
        return std::nullopt;
    return CommandJson::wholeNumber(*value);
}

std::optional<double> strictDouble(const json *value)
{
    if (!value)
        return std::nullopt;
    return CommandJson::finiteNumber(*value);
}

DecodedLine decodeRequestLine(const QByteArray &line)
{
    const std::optional<json> value = CommandJson::parse(line);
    if (!value)
        return Error{nullptr, parseErrorCode, QStringLiteral("Parse error")};
    if (!value->is_object())
        return Error{nullptr, invalidRequestCode, QStringLiteral("Invalid Request")};
    const json *id = member(*value, "id");
    // A null id is an error, not a notification: only a message with no id member at all can
    // become one.
    if (id && (id->is_null() || !isValidRequestID(*id)))
        return Error{nullptr, invalidRequestCode, QStringLiteral("Invalid Request: id must be a string or number")};
    const json *method = member(*value, "method");
    // The id has passed its check by now, so errors from here on echo it; without an id the reply
    // carries null.
    if (!method || !method->is_string() || method->get_ref<const std::string &>().empty())
        return Error{id ? *id : json(nullptr), invalidRequestCode,
                     QStringLiteral("Invalid Request: method must be a string")};
    // After the method check, so a message with neither id nor method is an error; before the
    // params check, so a notification whose params are an array is still a notification.
    if (!id)
        return Notification{};
    const json *params = member(*value, "params");
    if (params && !params->is_object())
        return Error{*id, invalidParamsCode, QStringLiteral("Invalid params: expected object")};
    return Request{*id, QString::fromStdString(method->get_ref<const std::string &>()),
                   params ? *params : json::object()};
}

CommandRequest parseTarget(const json &arguments)
{
    CommandRequest request(CommandRequest::Command::capture);
    if (const json *app = member(arguments, "app")) {
        if (!app->is_string())
            fail("app must be a string.");
        // An empty string counts as not given, so {"app": "", "display": 1} passes the either-or
        // check at the end.
        if (!app->get_ref<const std::string &>().empty())
            request.app = QString::fromStdString(app->get_ref<const std::string &>());
    }
    if (const json *window = member(arguments, "window")) {
        if (window->is_string()) {
            if (!window->get_ref<const std::string &>().empty())
                request.window = QString::fromStdString(window->get_ref<const std::string &>());
        } else if (const std::optional<int64_t> id = strictInt(window); id && *id >= 0) {
            // A numeric ID is kept as text, 42 as "42", so names and IDs share one field.
            request.window = QString::number(*id);
        } else {
            fail("window must be a string or window ID.");
        }
    }
    if (const json *display = member(arguments, "display")) {
        const std::optional<int64_t> n = strictInt(display);
        if (!n || *n < 1)
            fail("display must be an integer >= 1.");
        request.display = n;
    }
    if (const json *region = member(arguments, "region")) {
        const auto x = strictDouble(member(*region, "x"));
        const auto y = strictDouble(member(*region, "y"));
        const auto width = strictDouble(member(*region, "width"));
        const auto height = strictDouble(member(*region, "height"));
        // A region that is not an object left all four values empty above, so reading them first
        // does no harm.
        if (!region->is_object() || !x || !y || !width || !height || !(*width > 0) || !(*height > 0))
            fail("region needs numeric x, y, width and height, with width and height above 0.");
        request.region = CommandRect{*x, *y, *width, *height};
    }
    if ((request.app || request.window) && (request.display || request.region))
        fail("Choose either a window (app, window) or a part of a display (display, region), not both.");
    return request;
}

} // namespace MCPCodec
