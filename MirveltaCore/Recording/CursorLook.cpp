/*
 * Reads and writes the cursor settings as JSON, starting from the defaults and replacing each one
 * only by a usable value, so that one bad member does not cost the others.
 */
#include "Recording/CursorLook.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

double finiteNumber(const nlohmann::json &j, const char *key, double fallback, ValueRange range)
{
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number())
        return fallback;
    // A size of 5 comes out as 3, the end of its range, while the text "2" gives the default 1.5.
    const double v = it->get<double>();
    return std::isfinite(v) ? range.clamped(v) : fallback;
}

} // namespace

std::optional<CursorLook> CursorLook::fromJson(const nlohmann::json &j)
{
    if (!j.is_object())
        return std::nullopt;
    CursorLook look;
    if (const auto it = j.find("shown"); it != j.end() && it->is_boolean())
        look.shown = it->get<bool>();
    look.size = finiteNumber(j, "size", look.size, sizeRange);
    look.smoothing = finiteNumber(j, "smoothing", look.smoothing, smoothingRange);
    return look;
}

nlohmann::ordered_json CursorLook::toJson() const
{
    return nlohmann::ordered_json{{"shown", shown}, {"size", size}, {"smoothing", smoothing}};
}
