#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

// The JSON rules every command record follows. Reading: a missing key and null both mean absent,
// a value of the wrong JSON type fails the whole message (a Boolean is never a number, a fraction
// never an integer). Writing: absent fields are left out, and a number that is not finite fails.
namespace CommandJson {

using json = nlohmann::json;

struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct EncodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses one message; nothing for bytes that are not JSON (a nesting deeper than 512 included).
std::optional<json> parse(const QByteArray &bytes);
// The compact form of a message.
QByteArray dump(const json &value);

// Large byte fields (images) skip the JSON value on both ends: a Base64 string in the text is
// decoded straight from it, and bytes are encoded straight into the text.
using ByteMembers = std::vector<std::pair<std::string, QByteArray>>;
struct ParsedWithBytes {
    json value; // the named members that were decoded stand here as empty strings
    ByteMembers bytes;
};
// parse(), with the top-level members named in `byteKeys` decoded from Base64 when they are plain
// strings; in any other form they stay in `value` for read<QByteArray>. Nothing for text that is
// not JSON or holds bad Base64 in such a member.
std::optional<ParsedWithBytes> parse(const QByteArray &bytes, std::initializer_list<std::string_view> byteKeys);
// dump() of `object` with the byte members added as Base64 strings: the same text, byte for byte,
// as dump() of an object that holds those strings.
QByteArray dump(const json &object, ByteMembers members);

// A number (never a Boolean) holding a whole value within the signed 64-bit range; 3.0 counts.
std::optional<int64_t> wholeNumber(const json &value);
// A number (never a Boolean) with a finite value.
std::optional<double> finiteNumber(const json &value);

// The member of an object, or nothing when the value is no object, the key is missing or null.
const json *member(const json &object, const char *key);
const json &object(const json &value);

// Enumerations travel as their wire names. Each enumeration E offers `wireNames(E)`, found by
// argument-dependent lookup: its names in declared order, which is also the order of its cases.
template <class E> const char *wireName(E value) { return wireNames(E{})[size_t(value)]; }
template <class E> std::optional<E> fromWireName(std::string_view name)
{
    const auto names = wireNames(E{});
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i])
            return E(i);
    return std::nullopt;
}
template <class E> std::vector<E> allCases()
{
    std::vector<E> cases;
    for (size_t i = 0; i < wireNames(E{}).size(); ++i)
        cases.push_back(E(i));
    return cases;
}

template <class T> T read(const json &value)
{
    if constexpr (std::is_enum_v<T>) {
        if (!value.is_string())
            throw DecodeError("expected a name");
        if (auto e = fromWireName<T>(value.get_ref<const std::string &>()))
            return *e;
        throw DecodeError("unknown name");
    } else {
        T record{};
        from_json(object(value), record);
        return record;
    }
}
template <> double read<double>(const json &value);
template <> int64_t read<int64_t>(const json &value);
template <> uint32_t read<uint32_t>(const json &value);
template <> bool read<bool>(const json &value);
template <> QString read<QString>(const json &value);
template <> QByteArray read<QByteArray>(const json &value);

template <class T> struct Reader {
    static T get(const json &value) { return read<T>(value); }
};
template <class T> struct Reader<std::vector<T>> {
    static std::vector<T> get(const json &value)
    {
        if (!value.is_array())
            throw DecodeError("expected an array");
        std::vector<T> list;
        list.reserve(value.size());
        for (const json &element : value)
            list.push_back(Reader<T>::get(element));
        return list;
    }
};

template <class T> T required(const json &object, const char *key)
{
    const json *value = member(object, key);
    if (!value)
        throw DecodeError(std::string("missing ") + key);
    return Reader<T>::get(*value);
}
template <class T> std::optional<T> optional(const json &object, const char *key)
{
    const json *value = member(object, key);
    if (!value)
        return std::nullopt;
    return Reader<T>::get(*value);
}

json write(double value);
json write(int64_t value);
json write(uint32_t value);
json write(bool value);
json write(const QString &value);
json write(const QByteArray &value);
template <class T> json write(const T &record)
{
    if constexpr (std::is_enum_v<T>) {
        return json(wireName(record));
    } else {
        json out = json::object();
        to_json(out, record);
        return out;
    }
}
template <class T> json write(const std::vector<T> &list)
{
    json out = json::array();
    for (const T &element : list)
        out.push_back(write(element));
    return out;
}
template <class T> void put(json &object, const char *key, const std::optional<T> &value)
{
    if (value)
        object[key] = write(*value);
}

} // namespace CommandJson
