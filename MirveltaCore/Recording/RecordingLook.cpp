/*
 * Turns a look into JSON and back, so that a partly damaged stored look still yields a usable one.
 * fromJson() starts from a default look and overwrites a field when its member is usable;
 * otherwise the default stays and the key is reported to the caller. Ratio, resolution, zoom and
 * cursor are decoded by their own types, whose empty result leads to the same repair path.
 * toJson() writes the keys that fromJson() looks up, so the two must change together.
 */
#include "Recording/RecordingLook.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// The member, when present and not null.
const json *member(const json &j, const char *key)
{
    // A null member counts as absent, so it keeps the default without being reported. The pointer
    // refers into `j` and must not outlive it.
    const auto it = j.find(key);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}

} // namespace

bool RecordingLook::operator==(const RecordingLook &o) const
{
    // Doubles are compared exactly. A field left out here would let looks that differ only in it
    // compare equal.
    return background == o.background && padding == o.padding && cornerRadius == o.cornerRadius && shadow == o.shadow
           && blur == o.blur && ratio == o.ratio && resolution == o.resolution && zoom == o.zoom && cursor == o.cursor;
}

std::optional<RecordingLook> RecordingLook::fromJson(const json &j, QStringList *repaired)
{
    if (!j.is_object())
        return std::nullopt;
    RecordingLook look;
    const auto repair = [repaired](const char *key) {
        if (repaired)
            repaired->append(QString::fromLatin1(key));
    };
    if (const json *v = member(j, "background")) {
        if (v->is_string())
            look.background = QString::fromStdString(v->get<std::string>());
        else
            repair("background");
    }
    const auto number = [&](const char *key, double &field, ValueRange range) {
        if (const json *v = member(j, key)) {
            // Out of range is still usable: a padding of 0.5 becomes 0.2 unreported, while the
            // text "0.5" is reported and leaves 0.08.
            if (v->is_number())
                field = range.clamped(v->get<double>());
            else
                repair(key);
        }
    };
    number("padding", look.padding, paddingRange);
    number("cornerRadius", look.cornerRadius, cornerRange);
    number("blur", look.blur, blurRange);
    if (const json *v = member(j, "shadow")) {
        if (v->is_boolean())
            look.shadow = v->get<bool>();
        else
            repair("shadow");
    }
    if (const json *v = member(j, "ratio")) {
        const auto r =
            v->is_string() ? CanvasRatio::fromRawValue(QString::fromStdString(v->get<std::string>())) : std::nullopt;
        if (r)
            look.ratio = *r;
        else
            repair("ratio");
    }
    if (const json *v = member(j, "resolution")) {
        const auto r = v->is_string() ? ExportResolution::fromRawValue(QString::fromStdString(v->get<std::string>()))
                                      : std::nullopt;
        if (r)
            look.resolution = *r;
        else
            repair("resolution");
    }
    if (const json *v = member(j, "zoom")) {
        if (const auto zoom = ZoomSettings::fromJson(*v))
            look.zoom = *zoom;
        else
            repair("zoom");
    }
    // Runs on the default zoom too. Not-finite values are caught before clamping, because
    // clamped() would turn not-a-number into the lower bound and infinity into the upper one.
    look.zoom.scale = std::isfinite(look.zoom.scale) ? ZoomSettings::scaleRange.clamped(look.zoom.scale) : 2.0;
    look.zoom.holdSeconds =
        std::isfinite(look.zoom.holdSeconds) ? ZoomSettings::holdRange.clamped(look.zoom.holdSeconds) : 2.0;
    if (const json *v = member(j, "cursor")) {
        if (const auto cursor = CursorLook::fromJson(*v))
            look.cursor = *cursor;
        else
            repair("cursor");
    }
    return look;
}

nlohmann::ordered_json RecordingLook::toJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["background"] = background.toStdString();
    // JSON has no not-finite numbers: dump() writes one as null, which fromJson() then reads as
    // absent.
    j["padding"] = padding;
    j["cornerRadius"] = cornerRadius;
    j["shadow"] = shadow;
    j["blur"] = blur;
    j["ratio"] = ratio.rawValue().toStdString();
    j["resolution"] = resolution.rawValue().toStdString();
    j["zoom"] = zoom.toJson();
    j["cursor"] = cursor.toJson();
    return j;
}
