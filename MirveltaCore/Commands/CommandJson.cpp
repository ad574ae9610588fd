/*
 * Turns message bytes into nlohmann values and back, and supplies the typed reads and writes that
 * record converters build on. Parsing with byte keys first lets PlainStrings locate the named
 * Base64 strings, decodes them straight from the text and hands the shortened text to the plain
 * parse(); when the scan gives up or finds none, that parser gets the whole text. Writing with
 * byte members mirrors this by merging them into the sorted output. Text that cannot be parsed
 * gives nullopt, while a value of the wrong type throws DecodeError.
 */
#include "Commands/CommandJson.h"

#include "Commands/Base64.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace CommandJson {

namespace {

// Deeper documents are refused before parsing: copying, comparing and writing a JSON value recurse.
constexpr int maxDepth = 512;

// Counts open brackets outside strings in a plain loop, so the check itself uses no stack per
// level. It neither pairs brackets nor checks syntax; the parser does that afterwards. The 513th
// bracket open at once ends the scan.
bool withinDepth(const QByteArray &bytes)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : bytes) {
        if (inString) {
            // A backslash hides just the next character: in "a\"[" the escaped quote does not end
            // the string, so the bracket is not counted.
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

// The four blanks JSON allows. The C library's isspace would also take vertical tab and form feed.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A top-level member's string value: the text between its quotes.
struct StringSpan {
    std::string key;
    // Offsets into the whole text; `end` is that of the closing quote, so an empty string has
    // begin == end.
    qsizetype begin = 0;
    qsizetype end = 0;
};

// Walks the members of a top-level object and finds the values of `keys` that are strings without
// escapes. Nothing when the text is anything less plain (a key with an escape, a named key twice,
// a shape it does not follow): the general parser then judges the whole text.
class PlainStrings {
public:
    PlainStrings(const QByteArray &text, std::initializer_list<std::string_view> keys)
        : m_begin(text.constData()), m_p(m_begin), m_end(m_begin + text.size()), m_keys(keys)
    {}

    // An empty list means an object without a matching string, nullopt a shape the scan cannot
    // follow; parse() treats both alike. The scan stops at the object's closing brace, and text
    // after it is left for the parser to judge.
    std::optional<std::vector<StringSpan>> find()
    {
        std::vector<StringSpan> spans;
        space();
        if (!take('{'))
            return std::nullopt;
        space();
        if (take('}'))
            return spans;
        for (;;) {
            space();
            const char *keyStart = m_p + 1;
            if (!skipString(true))
                return std::nullopt;
            const std::string_view key(keyStart, size_t(m_p - 1 - keyStart));
            space();
            if (!take(':'))
                return std::nullopt;
            space();
            // A named key with any other kind of value, such as null or a number, is skipped and
            // stays in the text for the parser.
            if (std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end() && m_p < m_end && *m_p == '"') {
                // A second string under the same key ends the scan, so the parser's own rule for
                // duplicates applies.
                if (std::any_of(spans.begin(), spans.end(), [&](const StringSpan &s) { return s.key == key; }))
                    return std::nullopt;
                const char *start = m_p + 1;
                // memchr crosses a large image quickly. A backslash before the quote found means
                // that quote may be an escaped one, so the scan gives up.
                const auto *close = static_cast<const char *>(std::memchr(start, '"', size_t(m_end - start)));
                if (!close || std::memchr(start, '\\', size_t(close - start)))
                    return std::nullopt;
                spans.push_back({std::string(key), start - m_begin, close - m_begin});
                m_p = close + 1;
            } else if (!skipValue()) {
                return std::nullopt;
            }
            space();
            if (take('}'))
                return spans;
            if (!take(','))
                return std::nullopt;
        }
    }

private:
    void space()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }
    bool take(char c)
    {
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }
    // From an opening quote to just past the closing one.
    bool skipString(bool refuseEscapes)
    {
        if (!take('"'))
            return false;
        for (; m_p < m_end; ++m_p) {
            if (*m_p == '"') {
                ++m_p;
                return true;
            }
            if (*m_p == '\\') {
                if (refuseEscapes)
                    return false;
                ++m_p;
            }
        }
        return false;
    }
    // Looks only for the end of the value, so `[1}` or `tru` passes here. The skipped text is
    // copied unchanged into what the parser reads, and is refused there.
    bool skipValue()
    {
        if (m_p == m_end)
            return false;
        if (*m_p == '"')
            return skipString(false);
        if (*m_p == '{' || *m_p == '[') {
            int depth = 0;
            while (m_p < m_end) {
                if (*m_p == '"') {
                    if (!skipString(false))
                        return false;
                    // skipString has already moved past the string, so brackets inside it are not
                    // counted and the step below must not run.
                    continue;
                }
                if (*m_p == '{' || *m_p == '[')
                    ++depth;
                else if ((*m_p == '}' || *m_p == ']') && --depth == 0) {
                    ++m_p;
                    return true;
                }
                ++m_p;
            }
            return false;
        }
        const char *start = m_p;
        while (m_p < m_end && !isSpace(*m_p) && *m_p != ',' && *m_p != '}' && *m_p != ']')
            ++m_p;
        // No characters at all, as in `{"a":,}`, is a failure.
        return m_p != start;
    }

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    // Refers to the caller's array without owning it, so the scan must finish while that list is
    // alive. The spans it returns hold copied keys and offsets and may outlive the scanner.
    std::initializer_list<std::string_view> m_keys;
};

} // namespace

std::optional<ParsedWithBytes> parse(const QByteArray &bytes, std::initializer_list<std::string_view> byteKeys)
{
    const std::optional<std::vector<StringSpan>> spans = PlainStrings(bytes, byteKeys).find();
    if (!spans || spans->empty()) {
        std::optional<json> value = parse(bytes);
        if (!value)
            return std::nullopt;
        return ParsedWithBytes{std::move(*value), {}};
    }
    // The rest of the text, each such string left empty; its own JSON is small.
    QByteArray rest;
    ByteMembers members;
    // Everything before this offset has been copied to `rest` or decoded. For `{"image":"QUJD"}`
    // the span is 10 to 14: characters 0 to 9 are copied, QUJD is decoded to ABC, and the tail
    // `"}` follows after the loop, giving `{"image":""}`.
    qsizetype copied = 0;
    for (const StringSpan &span : *spans) {
        std::optional<QByteArray> decoded =
            Base64::decode(std::string_view(bytes.constData() + span.begin, size_t(span.end - span.begin)));
        if (!decoded)
            return std::nullopt;
        members.emplace_back(span.key, std::move(*decoded));
        rest.append(bytes.constData() + copied, span.begin - copied);
        copied = span.end;
    }
    rest.append(bytes.constData() + copied, bytes.size() - copied);
    // Syntax, depth and NUL bytes are checked here, on the shortened text; the strings cut out
    // have already passed the Base64 decoder.
    std::optional<json> value = parse(rest);
    if (!value)
        return std::nullopt;
    return ParsedWithBytes{std::move(*value), std::move(members)};
}

// Merges two sorted sequences, which is why the members are sorted first. Keys in the result are
// unique only if those in `members` are distinct and absent from `object`.
QByteArray dump(const json &object, ByteMembers members)
{
    std::sort(members.begin(), members.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    size_t size = 2;
    // The 6 covers the key's two quotes, the colon, the value's two quotes and a comma; the
    // initial 2 is for the braces. The extra 1024 leaves room for the other members, and a larger
    // object just makes the string grow.
    for (const auto &[key, bytes] : members)
        size += key.size() + 6 + Base64::encodedSize(size_t(bytes.size()));
    std::string out;
    out.reserve(size + 1024);
    out += '{';
    auto separate = [&] {
        if (out.size() > 1)
            out += ',';
    };
    auto member = members.begin();
    auto putBytes = [&] {
        separate();
        // The key goes through the JSON writer to be escaped like the other keys. The Base64 text
        // needs no escaping and is written in place, without a temporary copy.
        out += json(member->first).dump(-1, ' ', false, json::error_handler_t::replace);
        out += ":\"";
        const size_t at = out.size();
        out.resize(at + Base64::encodedSize(size_t(member->second.size())));
        Base64::encode(member->second.constData(), size_t(member->second.size()), out.data() + at);
        out += '"';
        ++member;
    };
    // nlohmann keeps an object's members sorted by key, and so does this merge.
    for (auto it = object.begin(); it != object.end(); ++it) {
        while (member != members.end() && member->first < it.key())
            putBytes();
        separate();
        out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace);
        out += ':';
        out += it.value().dump(-1, ' ', false, json::error_handler_t::replace);
    }
    while (member != members.end())
        putBytes();
    out += '}';
    return QByteArray::fromStdString(out);
}

std::optional<json> parse(const QByteArray &bytes)
{
    // The parser takes a NUL byte for the end of its input and would accept whatever came before.
    if (bytes.contains('\0') || !withinDepth(bytes))
        return std::nullopt;
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
    json value = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

// Invalid UTF-8 in a string is written as the replacement character; the library's default handler
// would throw.
QByteArray dump(const json &value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::optional<int64_t> wholeNumber(const json &value)
{
    // is_number_integer is true for unsigned values too, so they are excluded here and get their
    // own range check. The parser stores 5 as unsigned and -5 as signed.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        const uint64_t n = value.get<uint64_t>();
        if (n > uint64_t(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return int64_t(n);
    }
    if (value.is_number_float()) {
        // The upper bound is exclusive because the largest int64_t has no exact double: it would
        // round up to 2^63, which does not fit. The range test must come before the cast, whose
        // result is undefined outside it.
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

// The pointer refers into `object`, so it is valid only while that value lives and the member is
// not removed.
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

// Goes through wholeNumber, so 3.0 is read as 3, while -1, 1.5 and 4294967296 are refused.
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

// Also serves strings the direct scan passed over, such as Base64 with its slashes written as
// `\/`, which the parser has unescaped by now.
template <> QByteArray read<QByteArray>(const json &value)
{
    if (!value.is_string())
        throw DecodeError("expected Base64");
    // Standard alphabet with its padding, no line breaks or blanks.
    std::optional<QByteArray> decoded = Base64::decode(value.get_ref<const std::string &>());
    if (!decoded)
        throw DecodeError("expected Base64");
    return *decoded;
}

// The JSON library would write NaN or infinity as null, which a reader here takes for an absent
// field, so the write fails instead.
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
json write(const QByteArray &value)
{
    // encode() writes into memory it is given, so the string must have its full size beforehand.
    std::string text(Base64::encodedSize(size_t(value.size())), '\0');
    Base64::encode(value.constData(), size_t(value.size()), text.data());
    return json(std::move(text));
}

} // namespace CommandJson
