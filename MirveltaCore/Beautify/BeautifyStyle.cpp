/*
 * Turns a style into a JSON object and back, and its padding step into a fraction. Reading fills a
 * default style key by key, so whatever the data leaves out keeps its default, and a refused value
 * leaves through an exception that is caught inside decoded. The keys and the words for the
 * enumerations must stay the same on both sides, or stored settings are no longer found.
 */
#include "Beautify/BeautifyStyle.h"

#include "Beautify/BackgroundColor.h"
#include "Beautify/BackgroundImage.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

const char *kindRaw(BackgroundKind kind) { return kind == BackgroundKind::image ? "image" : "solid"; }

std::optional<BackgroundKind> kindFromRaw(const std::string &raw)
{
    if (raw == "solid")
        return BackgroundKind::solid;
    if (raw == "image")
        return BackgroundKind::image;
    return std::nullopt;
}

QString text(const json &value) { return QString::fromStdString(value.get<std::string>()); }

// A key that is present and not null.
const json *given(const json &object, const char *key)
{
    // The pointer leads into the parsed object and is valid only while that object lives.
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

struct WrongType {};

} // namespace

// front() needs a list with at least one entry; a default-made BeautifyStyle runs this through its
// member defaults.
QString BeautifyStyle::defaultColorID() { return BackgroundColor::presets().front().id; }
QString BeautifyStyle::defaultImageID() { return BackgroundImage::builtIns().front().id; }

double BeautifyStyle::paddingFraction() const
{
    static constexpr double fractions[] = {0.06, 0.11, 0.16};
    // A stored 7 counts as step 2, 0.16, and -3 as step 0, 0.06; the field itself keeps its value.
    return fractions[std::clamp(padding, 0, 2)];
}

QByteArray BeautifyStyle::encoded() const
{
    json object = {
        {"frameOn", frameOn},
        {"backgroundOn", backgroundOn},
        {"backgroundKind", kindRaw(backgroundKind)},
        {"colorID", colorID.toStdString()},
        {"imageID", imageID.toStdString()},
        {"deviceColor", DeviceColors::rawValue(deviceColor).toStdString()},
        {"padding", padding},
    };
    if (modelID)
        object["modelID"] = modelID->toStdString();
    if (frameImageID)
        object["frameImageID"] = frameImageID->toStdString();
    return QByteArray::fromStdString(object.dump());
}

std::optional<BeautifyStyle> BeautifyStyle::decoded(const QByteArray &data)
{
    // With exceptions off, broken text gives a discarded value, which is no object, so it ends in
    // nullopt just as a valid array does.
    const json object = json::parse(data.begin(), data.end(), nullptr, false);
    if (!object.is_object())
        return std::nullopt;
    BeautifyStyle style;
    try {
        const auto boolean = [&](const char *key, bool &field) {
            if (const json *v = given(object, key)) {
                if (!v->is_boolean())
                    throw WrongType();
                field = v->get<bool>();
            }
        };
        // The generic field lets one helper fill both plain and optional strings.
        const auto string = [&](const char *key, auto &field) {
            if (const json *v = given(object, key)) {
                if (!v->is_string())
                    throw WrongType();
                field = text(*v);
            }
        };
        boolean("frameOn", style.frameOn);
        boolean("backgroundOn", style.backgroundOn);
        string("colorID", style.colorID);
        string("imageID", style.imageID);
        string("modelID", style.modelID);
        string("frameImageID", style.frameImageID);
        // Unknown names of the two enumerations keep the default: never a failure.
        if (const json *v = given(object, "backgroundKind"); v && v->is_string())
            style.backgroundKind = kindFromRaw(v->get<std::string>()).value_or(BackgroundKind::solid);
        if (const json *v = given(object, "deviceColor"); v && v->is_string())
            style.deviceColor = DeviceColors::fromRawValue(text(*v)).value_or(DeviceColor::silver);
        if (const json *v = given(object, "padding")) {
            // 1.0 parses as a floating-point number, so it fails here although 1 passes.
            if (!v->is_number_integer())
                throw WrongType();
            // Read wide first, so 3000000000 is refused and not wrapped into an int.
            const auto padding = v->get<int64_t>();
            if (padding < INT32_MIN || padding > INT32_MAX)
                throw WrongType();
            style.padding = int(padding);
        }
    } catch (const WrongType &) {
        return std::nullopt;
    }
    return style;
}
