/*
 * Converts points and marks to and from JSON objects; the write() and read() templates of
 * CommandJson find these functions by argument type. Both directions must use the same keys, or a
 * mark would not survive the round trip.
 */
#include "Commands/CommandMark.h"

#include "Commands/CommandJson.h"

using namespace CommandJson;

void to_json(json &out, const CommandPoint &point)
{
    out = json::object();
    out["x"] = write(point.x);
    out["y"] = write(point.y);
}

void from_json(const json &in, CommandPoint &point)
{
    point.x = required<double>(in, "x");
    point.y = required<double>(in, "y");
}

void to_json(json &out, const CommandMark &mark)
{
    out = json::object();
    out["type"] = write(mark.type);
    // From here on, an unset field leaves no key.
    put(out, "rect", mark.rect);
    put(out, "from", mark.from);
    put(out, "to", mark.to);
    put(out, "points", mark.points);
    put(out, "at", mark.at);
    put(out, "text", mark.text);
    put(out, "number", mark.number);
    put(out, "color", mark.color);
    put(out, "size", mark.size);
    put(out, "style", mark.style);
}

// Assigns the optional fields even when absent, which clears old values. Absence is accepted, but
// a present value of the wrong type throws and leaves the mark partly filled.
void from_json(const json &in, CommandMark &mark)
{
    mark.type = required<CommandMark::Kind>(in, "type");
    mark.rect = optional<CommandRect>(in, "rect");
    mark.from = optional<CommandPoint>(in, "from");
    mark.to = optional<CommandPoint>(in, "to");
    mark.points = optional<std::vector<CommandPoint>>(in, "points");
    mark.at = optional<CommandPoint>(in, "at");
    mark.text = optional<QString>(in, "text");
    mark.number = optional<int64_t>(in, "number");
    mark.color = optional<CommandMark::Color>(in, "color");
    mark.size = optional<CommandMark::Size>(in, "size");
    mark.style = optional<CommandMark::CoverStyle>(in, "style");
}
