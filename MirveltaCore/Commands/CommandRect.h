#pragma once

#include <nlohmann/json_fwd.hpp>

// A rectangle of the command protocol: points of a display for a screen region, pixels of the
// upright image for a crop or a mark. Decoding does not judge the values.
struct CommandRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const CommandRect &) const = default;
};

void to_json(nlohmann::json &out, const CommandRect &rect);
void from_json(const nlohmann::json &in, CommandRect &rect);
