#pragma once

#include "Commands/CommandError.h"
#include "Commands/CommandVocabulary.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <QByteArray>
#include <QString>
#include <variant>

// The tool's side of the Model Context Protocol: JSON-RPC 2.0 messages, one per line. Values are
// read strictly: a Boolean is never a number, a string never a Boolean.
namespace MCPCodec {

using json = nlohmann::json;

inline constexpr qsizetype maxLineBytes = 1048576;

struct Request {
    json id; // a string or a number
    QString method; // never empty
    json params; // an object
    bool operator==(const Request &) const = default;
};
struct Error {
    json id; // the request's id, or null
    int code = 0;
    QString message;
    bool operator==(const Error &) const = default;
};
struct Notification {
    bool operator==(const Notification &) const = default;
};
using DecodedLine = std::variant<Request, Error, Notification>;

// Classifies one line with the standard JSON-RPC error codes; never fails.
DecodedLine decodeRequestLine(const QByteArray &line);

// The capture target of a tool call's arguments object; throws CommandToolError with status 1.
CommandRequest parseTarget(const json &arguments);

bool isValidRequestID(const json &value);

// Absent in, absent out; `value` is null when the member is missing.
std::optional<bool> strictBool(const json *value);
std::optional<int64_t> strictInt(const json *value);
std::optional<double> strictDouble(const json *value);

// The member of an object under `key`, null when missing. JSON null is a member like any other.
const json *member(const json &object, const char *key);

} // namespace MCPCodec
