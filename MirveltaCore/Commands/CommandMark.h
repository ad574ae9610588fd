#pragma once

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

// One mark for the `edit` command: a description only. Defaults (colour, size, cover style, step
// number) are chosen when the app turns it into an annotation; fields a kind does not use ride along.
struct CommandMark {
    enum class Kind { rectangle, ellipse, highlight, cover, line, arrow, pencil, text, step };
    enum class Color { red, yellow, green, blue, white, black };
    enum class Size { thin, medium, thick };
    enum class CoverStyle { frosted, pixelate, solid };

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
inline std::span<const char *const> wireNames(CommandMark::Color)
{
    static constexpr std::array<const char *, 6> names{"red", "yellow", "green", "blue", "white", "black"};
    return names;
}
inline std::span<const char *const> wireNames(CommandMark::Size)
{
    static constexpr std::array<const char *, 3> names{"thin", "medium", "thick"};
    return names;
}
inline std::span<const char *const> wireNames(CommandMark::CoverStyle)
{
    static constexpr std::array<const char *, 3> names{"frosted", "pixelate", "solid"};
    return names;
}

void to_json(nlohmann::json &out, const CommandPoint &point);
void from_json(const nlohmann::json &in, CommandPoint &point);
void to_json(nlohmann::json &out, const CommandMark &mark);
void from_json(const nlohmann::json &in, CommandMark &mark);
