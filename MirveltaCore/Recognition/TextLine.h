#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <QString>

// One recognised piece of text with its box in whole pixels of the image, top-left origin.
// Pieces that share a row stay separate lines.
struct TextLine {
    QString text;
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;

    bool operator==(const TextLine &) const = default;
};

inline void to_json(nlohmann::json &j, const TextLine &line)
{
    j = nlohmann::json{{"text", line.text.toStdString()},
                       {"x", line.x},
                       {"y", line.y},
                       {"width", line.width},
                       {"height", line.height}};
}

// Throws nlohmann::json::exception for a missing key, a wrong type or a number that is not whole.
inline void from_json(const nlohmann::json &j, TextLine &line)
{
    auto integer = [&j](const char *key) -> int64_t {
        const auto &v = j.at(key);
        if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
            throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" is out of range", &v);
        if (v.is_number_integer())
            return v.get<int64_t>();
        if (v.is_number_float()) {
            double d = v.get<double>();
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18)
                return int64_t(d);
        }
        throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" is not a whole number", &v);
    };
    line.text = QString::fromStdString(j.at("text").get<std::string>());
    line.x = integer("x");
    line.y = integer("y");
    line.width = integer("width");
    line.height = integer("height");
}
