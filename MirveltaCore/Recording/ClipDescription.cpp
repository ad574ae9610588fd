/*
 * Turns a clip's clicks, pointer positions and cursor looks into JSON and back. Writing puts down
 * each list as short arrays that start with a time, and cursor pictures as base64 PNG. Reading
 * trusts none of it: `list` replaces a missing list with an empty one, `timed` drops entries out
 * of order, and a small parser for each kind checks the rest. The clip is filled only at the end,
 * once nothing can refuse the description any more.
 */
#include "Recording/ClipDescription.h"

#include "Recording/PointerTrack.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <QBuffer>
#include <QImageReader>

namespace ClipDescription {

namespace {

using json = nlohmann::json;

// `read` accepts this number alone, so raising it makes the descriptions already on disk
// unreadable.
constexpr int formatVersion = 1;
// Cursor pictures are drawn eight times their point size with a margin: far below this.
constexpr int largestShapeSide = 4096;

// The type is checked first because `get` throws on a value that is no number.
bool finite(const json &v) { return v.is_number() && std::isfinite(v.get<double>()); }

json events(const std::vector<RecordedEvent> &list)
{
    json out = json::array();
    for (const RecordedEvent &e : list)
        out.push_back(json::array({e.time, e.x, e.y}));
    return out;
}

template <typename T> json track(const std::vector<CursorChange<T>> &changes)
{
    json out = json::array();
    for (const CursorChange<T> &c : changes)
        out.push_back(json::array({c.time, c.value}));
    return out;
}

// The list under `key` when it is one; an empty one otherwise.
const json &list(const json &object, const char *key)
{
    // Static, since a reference to it is returned; a list that is found is returned by reference
    // too, so `object` must outlive the result.
    static const json none = json::array();
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : none;
}

// Entries of [time, ...] whose time is finite and does not go back.
template <typename Entry, typename Parse> std::vector<Entry> timed(const json &entries, Parse parse)
{
    std::vector<Entry> out;
    for (const json &e : entries) {
        if (!e.is_array() || e.empty() || !finite(e[0]) || e[0].get<double>() < 0)
            continue;
        // Compared with the last entry kept, not the last one seen: times 1, 3, 2, 4 give 1, 3, 4.
        // Equal times stay.
        if (!out.empty() && e[0].get<double>() < out.back().time)
            continue;
        if (std::optional<Entry> parsed = parse(e))
            out.push_back(*parsed);
    }
    return out;
}

std::optional<CursorShape> shape(const json &j)
{
    const auto png = j.find("png");
    const auto hotSpot = j.find("hotSpot");
    if (png == j.end() || !png->is_string() || hotSpot == j.end() || !hotSpot->is_array() || hotSpot->size() != 2
        || !finite((*hotSpot)[0]) || !finite((*hotSpot)[1]))
        return std::nullopt;
    QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(png->get<std::string>()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    // The size is asked before the picture is decoded, so an oversized one is turned away without
    // its pixels being read.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > largestShapeSide || size.height() > largestShapeSide)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return CursorShape{image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                       QPointF((*hotSpot)[0].get<double>(), (*hotSpot)[1].get<double>())};
}

} // namespace

QByteArray encode(const RecordedClip &clip)
{
    const CursorRecording &p = clip.pointer;
    json shapes = json::array();
    // The `shape` track refers to these pictures by their place in the list, so they are written
    // in order.
    for (const CursorShape &s : p.shapes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        s.image.save(&buffer, "PNG");
        shapes.push_back({{"png", png.toBase64().toStdString()}, {"hotSpot", json::array({s.hotSpot.x(), s.hotSpot.y()})}});
    }
    const json j = {{"version", formatVersion},
                    {"clicks", events(clip.clicks)},
                    {"cursor", events(clip.cursor)},
                    {"pointer",
                     {{"shapes", shapes},
                      {"shape", track(p.shape)},
                      {"hidden", track(p.hidden)},
                      {"scale", track(p.scale)},
                      {"releases", p.releases}}}};
    // The library writes a number that is not finite as null, which `read` then drops with its
    // entry.
    return QByteArray::fromStdString(j.dump());
}

bool read(const QByteArray &bytes, RecordedClip &clip)
{
    // With exceptions off, broken JSON gives a discarded value, which is no object and so fails
    // the next check.
    const json j = json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!j.is_object() || j.value("version", json()) != formatVersion)
        return false;
    const auto event = [](const json &e) -> std::optional<RecordedEvent> {
        // `timed` has already checked the time in `e[0]`; only the length and the two coordinates
        // are left.
        if (e.size() != 3 || !finite(e[1]) || !finite(e[2]))
            return std::nullopt;
        return RecordedEvent{e[0].get<double>(), e[1].get<double>(), e[2].get<double>()};
    };
    const std::vector<RecordedEvent> clicks = timed<RecordedEvent>(list(j, "clicks"), event);
    const std::vector<RecordedEvent> cursor = timed<RecordedEvent>(list(j, "cursor"), event);

    // A description without a pointer still gives its clicks and positions; one whose pointer is
    // something else is refused whole.
    const json pointer = j.value("pointer", json::object());
    if (!pointer.is_object())
        return false;
    CursorRecording looks;
    for (const json &s : list(pointer, "shapes"))
        if (s.is_object())
            if (std::optional<CursorShape> parsed = shape(s))
                looks.shapes.push_back(std::move(*parsed));
    // Counted once the pictures are read, as the bound for the indices below: with three pictures,
    // 0 to 2 pass.
    const auto shapeCount = qint64(looks.shapes.size());
    looks.shape = timed<CursorChange<int>>(list(pointer, "shape"), [shapeCount](const json &e) {
        const bool valid = e.size() == 2 && e[1].is_number_integer() && e[1].get<qint64>() >= 0
                           && e[1].get<qint64>() < shapeCount;
        return valid ? std::optional(CursorChange<int>{e[0].get<double>(), int(e[1].get<qint64>())}) : std::nullopt;
    });
    looks.hidden = timed<CursorChange<bool>>(list(pointer, "hidden"), [](const json &e) {
        const bool valid = e.size() == 2 && e[1].is_boolean();
        return valid ? std::optional(CursorChange<bool>{e[0].get<double>(), e[1].get<bool>()}) : std::nullopt;
    });
    looks.scale = timed<CursorChange<double>>(list(pointer, "scale"), [](const json &e) {
        const bool valid = e.size() == 2 && finite(e[1]) && e[1].get<double>() > 0;
        return valid ? std::optional(CursorChange<double>{e[0].get<double>(), e[1].get<double>()}) : std::nullopt;
    });
    // Releases are bare times rather than arrays, so they do not go through `timed`.
    for (const json &t : list(pointer, "releases"))
        if (finite(t) && t.get<double>() >= 0)
            looks.releases.push_back(t.get<double>());

    // The clip's duration must be set before the call, as all three parts are cut to it. Nothing
    // above writes to the clip, which keeps it untouched when the description is refused.
    clip.clicks = PointerTrack::shifted(clicks, 0, clip.duration);
    clip.cursor = PointerTrack::shifted(cursor, 0, clip.duration);
    clip.pointer = looks.measured(0, clip.duration);
    return true;
}

} // namespace ClipDescription
