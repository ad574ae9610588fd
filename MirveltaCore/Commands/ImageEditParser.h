#pragma once

#include "Commands/CommandError.h"
#include "Commands/CommandMark.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <QRect>
#include <vector>

// The `edit` command's marks and crop. The parser half turns the loose JSON that people and agents
// type (flat x, y, width, height; names in any case) into the wire form, with messages that say what
// to fix; the tool calls it. The validation half checks decoded marks and crops again in the app,
// where any client may have sent them. Errors are CommandToolError: status 1 for one mark's own
// message, 2 for everything else.
namespace ImageEditParser {

inline constexpr size_t maxMarks = 500;
inline constexpr size_t maxPencilPoints = 5000;
inline constexpr qsizetype maxTextLength = 2000;
inline constexpr double maxCoordinate = 1000000;

// `value` is null when the caller gave none.
std::vector<CommandMark> marks(const nlohmann::json *value);
CommandMark mark(const nlohmann::json &object);
std::optional<CommandRect> crop(const nlohmann::json *value);

void validate(const std::vector<CommandMark> &marks);
void validate(const CommandRect &crop);

// The crop widened to whole pixels and cut to the image; nothing when it misses the image.
std::optional<QRect> pixels(const CommandRect &crop, int64_t width, int64_t height);
// The factor between the image's pixels and the points it is laid out in, from 1 to 4.
double pixelsPerPoint(std::optional<double> dpi, int64_t width, int64_t height);

// User-perceived characters (grapheme clusters), counted up to `stopAfter`.
qsizetype characterCount(const QString &text, qsizetype stopAfter);

} // namespace ImageEditParser
