/*
 * Converts between bytes and padded Base64 text, three bytes to four characters at a time, with
 * the last incomplete group handled apart. Decoding is strict: one wrong character, including
 * white space, makes the whole result empty.
 */
#include "Commands/Base64.h"

#include <array>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr uint8_t invalid = 0xff;

// Filled at compile time. Real values stay below 64, while the invalid mark has its top two bits
// set, so decode can OR a whole group together and test it once against 0xc0.
constexpr std::array<uint8_t, 256> values = [] {
    std::array<uint8_t, 256> table{};
    table.fill(invalid);
    for (int i = 0; i < 64; ++i)
        table[uint8_t(alphabet[i])] = uint8_t(i);
    return table;
}();

} // namespace

namespace Base64 {

// The caller provides room for (size + 2) / 3 * 4 characters; no terminating zero is written.
// "Man" is 0x4D616E, which splits into 19, 22, 5, 46 and gives "TWFu".
void encode(const char *data, size_t size, char *out)
{
    const auto *in = reinterpret_cast<const uint8_t *>(data);
    size_t i = 0;
    for (; i + 3 <= size; i += 3, out += 4) {
        const uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        out[0] = alphabet[v >> 18];
        out[1] = alphabet[(v >> 12) & 63];
        out[2] = alphabet[(v >> 6) & 63];
        out[3] = alphabet[v & 63];
    }
    // One byte left over gives two characters and "==", two give three and "=": "M" becomes "TQ=="
    // and "Ma" becomes "TWE=".
    if (const size_t rest = size - i) {
        const uint32_t v = uint32_t(in[i]) << 16 | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
        out[0] = alphabet[v >> 18];
        out[1] = alphabet[(v >> 12) & 63];
        out[2] = rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out[3] = '=';
    }
}

std::optional<QByteArray> decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    if (text.empty())
        return QByteArray();
    const auto *in = reinterpret_cast<const uint8_t *>(text.data());
    const size_t n = text.size();
    // Reading the last two characters is valid because the length is a non-zero multiple of 4.
    // "TQ==" has padding 2 and so yields 3 − 2 = 1 byte.
    const size_t padding = in[n - 1] != '=' ? 0 : in[n - 2] != '=' ? 1 : 2;
    QByteArray bytes(qsizetype(n / 4 * 3 - padding), Qt::Uninitialized);
    auto *out = reinterpret_cast<uint8_t *>(bytes.data());
    // The padded group is left out here, so an "=" met in this loop is an invalid character.
    const size_t whole = padding ? n - 4 : n;
    for (size_t i = 0; i < whole; i += 4, out += 3) {
        const uint8_t a = values[in[i]], b = values[in[i + 1]], c = values[in[i + 2]], d = values[in[i + 3]];
        if ((a | b | c | d) & 0xc0)
            return std::nullopt;
        const uint32_t v = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | d;
        out[0] = uint8_t(v >> 16);
        out[1] = uint8_t(v >> 8);
        out[2] = uint8_t(v);
    }
    if (padding) {
        const uint8_t *last = in + n - 4;
        const uint8_t a = values[last[0]], b = values[last[1]], c = padding == 1 ? values[last[2]] : 0;
        if ((a | b | c) & 0xc0)
            return std::nullopt;
        const uint32_t v = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6;
        out[0] = uint8_t(v >> 16);
        if (padding == 1)
            out[1] = uint8_t(v >> 8);
    }
    return bytes;
}

} // namespace Base64
