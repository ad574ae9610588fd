#pragma once

#include "Annotation/MarkChoices.h"
#include "Annotation/RedactStyle.h"
#include "Commands/CommandRect.h"

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <QString>
#include <span>
#include <vector>

// A point in pixels of the upright source image, top-left origin.
struct CommandPoint {
    double x = 0;
    double y = 0;
    bool operator==(const CommandPoint &) const = default;
};

// One mark for the `edit` command: a description only, in the wire's pixels. Its colour, size and
// cover style are the annotation model's own choices. Defaults (colour, size, cover style, step
// number) are chosen when it becomes an annotation (CommandMarkAnnotations); fields a kind does not
// use ride along.
struct CommandMark {
    enum class Kind { rectangle, ellipse, highlight, cover, line, arrow, pencil, text, step };
    using Color = PaletteColor;
    using Size = MarkSize;
    using CoverStyle = RedactStyle::Value;

    Kind type = Kind::rectangle;
    std::optional<CommandRect> rect;
    std::optional<CommandPoint> from;
    std::optional<CommandPoint> to;
    std::optional<std::vector<CommandPoint>> points;
    std::optional<CommandPoint> at;
    std::optional<QString> text;
    std::optional<int64_t> number;
    std::optional<Color> color;
    std::optional<Size> size;
    std::optional<CoverStyle> style;

    CommandMark() = default;
    explicit CommandMark(Kind type) : type(type) {}
    bool operator==(const CommandMark &) const = default;
};

// Wire names in declared order (see CommandJson::wireName, fromWireName, allCases).
inline std::span<const char *const> wireNames(CommandMark::Kind)
{
    static constexpr std::array<const char *, 9> names{"rectangle", "ellipse", "highlight", "cover", "line",
                                                       "arrow",     "pencil",  "text",      "step"};
    return names;
}
inline std::span<const char *const> wireNames(PaletteColor)
{
    static constexpr std::array<const char *, 6> names{"red", "yellow", "green", "blue", "white", "black"};
    return names;
}
inline std::span<const char *const> wireNames(MarkSize)
{
    static constexpr std::array<const char *, 3> names{"thin", "medium", "thick"};
    return names;
}
inline std::span<const char *const> wireNames(RedactStyle::Value)
{
    static constexpr std::array<const char *, 3> names{"frosted", "pixelate", "solid"};
    return names;
}

void to_json(nlohmann::json &out, const CommandPoint &point);
void from_json(const nlohmann::json &in, CommandPoint &point);
void to_json(nlohmann::json &out, const CommandMark &mark);
void from_json(const nlohmann::json &in, CommandMark &mark);
