/*
 * Reads and writes the zoom settings as a JSON object with three fixed keys.
 */
#include "Recording/ZoomSettings.h"

#include <nlohmann/json.hpp>

std::optional<ZoomSettings> ZoomSettings::fromJson(const nlohmann::json &j)
{
    if (!j.is_object())
        return std::nullopt;
    const auto enabled = j.find("enabled");
    const auto scale = j.find("scale");
    const auto hold = j.find("holdSeconds");
    if (enabled == j.end() || scale == j.end() || hold == j.end())
        return std::nullopt;
    // An integer counts as a number here, so 2 is read as 2.0, while a number in quotes is
    // refused.
    if (!enabled->is_boolean() || !scale->is_number() || !hold->is_number())
        return std::nullopt;
    return ZoomSettings{enabled->get<bool>(), scale->get<double>(), hold->get<double>()};
}

nlohmann::ordered_json ZoomSettings::toJson() const
{
    // The ordered type keeps the keys in the sequence given here.
    return nlohmann::ordered_json{{"enabled", enabled}, {"scale", scale}, {"holdSeconds", holdSeconds}};
}
