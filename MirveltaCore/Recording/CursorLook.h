#pragma once

#include "Recording/ValueRange.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>

// The user's cursor settings inside the recording look.
struct CursorLook {
    static constexpr ValueRange sizeRange{0.75, 3};
    static constexpr ValueRange smoothingRange{0, 1};

    bool shown = true;
    double size = 1.5; // on top of the cursor's natural size in the output
    double smoothing = 0.5; // strength of the movement smoothing

    auto operator<=>(const CursorLook &) const = default;

    // Each member is repaired on its own: absent, null, mistyped or not finite gives its default,
    // numbers are clamped. Nothing only when `j` is not an object.
    static std::optional<CursorLook> fromJson(const nlohmann::json &j);
    nlohmann::ordered_json toJson() const;
};
