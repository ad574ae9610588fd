#pragma once

#include "Recording/ValueRange.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>

// Automatic zoom on clicks; `enabled` switches only the click-made zooms off.
struct ZoomSettings {
    static constexpr ValueRange scaleRange{1.25, 4};
    static constexpr ValueRange holdRange{1, 6};

    bool enabled = true;
    double scale = 2.0; // magnification of an automatic zoom
    double holdSeconds = 2.0; // how long a click keeps the zoom

    bool operator==(const ZoomSettings &) const = default;

    // Strict: all three keys present and of their types, nothing otherwise. No clamping here.
    static std::optional<ZoomSettings> fromJson(const nlohmann::json &j);
    nlohmann::ordered_json toJson() const;
};
