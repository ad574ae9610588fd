#include "Commands/CommandJson.h"

#include <cmath>
#include <limits>

namespace CommandJson {

namespace {

// Deeper documents are refused before parsing: copying, comparing and writing a JSON value recurse.
constexpr int maxDepth = 512;

bool withinDepth(const QByteArray &bytes)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

std::optional<json> parse(const QByteArray &bytes)
{
    // The parser takes a NUL byte for the end of its input and would accept whatever came before.
    if (bytes.contains('\0') || !withinDepth(bytes))
        return std::nullopt;
    json value = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QByteArray dump(const json &value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::optional<int64_t> wholeNumber(const json &value)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        const uint64_t n = value.get<uint64_t>();
        if (n > uint64_t(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return int64_t(n);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // -2^63 <= d < 2^63, and no fraction.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return int64_t(d);
    }
    return std::nullopt;
}

std::optional<double> finiteNumber(const json &value)
{
    if (!value.is_number())
        return std::nullopt;
    const double d = value.get<double>();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

const json *member(const json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

const json &object(const json &value)
{
    if (!value.is_object())
        throw DecodeError("expected an object");
    return value;
}

template <> double read<double>(const json &value)
{
    if (auto d = finiteNumber(value))
        return *d;
    throw DecodeError("expected a number");
}

template <> int64_t read<int64_t>(const json &value)
{
    if (auto n = wholeNumber(value))
        return *n;
    throw DecodeError("expected an integer");
}

template <> uint32_t read<uint32_t>(const json &value)
{
    auto n = wholeNumber(value);
    if (!n || *n < 0 || *n > int64_t(std::numeric_limits<uint32_t>::max()))
        throw DecodeError("expected a 32-bit unsigned integer");
    return uint32_t(*n);
}

template <> bool read<bool>(const json &value)
{
    if (!value.is_boolean())
        throw DecodeError("expected a Boolean");
    return value.get<bool>();
}

template <> QString read<QString>(const json &value)
{
    if (!value.is_string())
        throw DecodeError("expected a string");
    return QString::fromStdString(value.get_ref<const std::string &>());
}

template <> QByteArray read<QByteArray>(const json &value)
{
    if (!value.is_string())
        throw DecodeError("expected Base64");
    const QByteArray text = QByteArray::fromStdString(value.get_ref<const std::string &>());
    // Standard alphabet with its padding, no line breaks or blanks.
    if (text.size() % 4 != 0)
        throw DecodeError("expected Base64");
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw DecodeError("expected Base64");
    return *decoded;
}

json write(double value)
{
    if (!std::isfinite(value))
        throw EncodeError("a number is not finite");
    return json(value);
}

json write(int64_t value) { return json(value); }
json write(uint32_t value) { return json(value); }
json write(bool value) { return json(value); }
json write(const QString &value) { return json(value.toStdString()); }
json write(const QByteArray &value) { return json(value.toBase64().toStdString()); }

} // namespace CommandJson
