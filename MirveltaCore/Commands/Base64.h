#pragma once

#include <optional>
#include <QByteArray>
#include <string_view>

// Base64 in the standard alphabet with padding, as the command wire carries images: straight
// between bytes and text, never through a JSON value.
namespace Base64 {

// Characters that `bytes` bytes take.
constexpr size_t encodedSize(size_t bytes) { return (bytes + 2) / 3 * 4; }
// Writes encodedSize(size) characters at `out`.
void encode(const char *data, size_t size, char *out);
// Nothing unless `text` is whole groups of four alphabet characters, with one or two '=' only at
// its end. Like Qt's strict decoding, unused bits of the last group are not checked.
std::optional<QByteArray> decode(std::string_view text);

} // namespace Base64
