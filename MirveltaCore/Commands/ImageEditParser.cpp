/*
 * Reads marks and a crop rectangle from loosely typed JSON into command records, and checks
 * records that were already decoded against the same limits. Both paths report the first problem
 * by throwing a CommandToolError with a message and a status. List and crop readers catch the
 * error of a single element and throw it again with its place in front. Two further helpers turn a
 * crop into whole image pixels and choose a scale factor for an image. They throw nothing of their
 * own, and no state is kept.
 */
#include "Commands/ImageEditParser.h"

#include "Commands/CommandJson.h"
#include "Commands/McpCodec.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <set>
#include <string>

using CommandJson::fromWireName;
using MCPCodec::member;
using nlohmann::json;

namespace ImageEditParser {

namespace {

// The first status belongs to a problem inside one mark or rectangle, the second to the request as
// a whole. marks() and crop() turn the first into the second, so 1 reaches a caller only from
// mark() itself.
constexpr int32_t markStatus = 1;
constexpr int32_t requestStatus = 2;

// Because this never returns, the code after a failed check may use the checked optional without
// an else, and crop() may end in a catch block.
[[noreturn]] void fail(const QString &message, int32_t status) { throw CommandToolError(message, status); }

template <class E> QString names()
{
    QStringList list;
    // The value E{} only selects the wireNames overload. For MarkSize the result is "thin, medium,
    // thick".
    for (const char *name : wireNames(E{}))
        list << QLatin1String(name);
    return list.join(QLatin1String(", "));
}

QString index(size_t i) { return QString::number(qulonglong(i)); }

// Limits both signs and lets the bound itself pass; infinity and NaN fail.
bool inRange(double v) { return std::isfinite(v) && std::fabs(v) <= maxCoordinate; }

// A number out of range gives the same empty result as a missing or mistyped one, so callers have
// one message for all of these.
std::optional<double> coordinate(const json *value)
{
    const std::optional<double> d = MCPCodec::strictDouble(value);
    if (!d || !inRange(*d))
        return std::nullopt;
    return d;
}

// A name from the wire list, matched after lower-casing; nothing for a non-string or another name.
template <class E> std::optional<E> namedCase(const json &value)
{
    if (!value.is_string())
        return std::nullopt;
    // Only the input is lowered, so "Blue" finds blue, but a wire name containing a capital could
    // not be matched.
    const QString lower = QString::fromStdString(value.get_ref<const std::string &>()).toLower();
    return fromWireName<E>(lower.toStdString());
}

CommandRect rect(const json &object, const char *what)
{
    double n[4];
    // The order must follow the members of CommandRect, which is filled by position at the end.
    const char *keys[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> v = coordinate(member(object, keys[i]));
        if (!v)
            fail(QLatin1String("needs numbers ") + QLatin1String(what)
                     + QLatin1String(", in pixels from the image's top-left corner."),
                 markStatus);
        n[i] = *v;
    }
    // Only the size is limited here. x and y may be negative and the box may lie outside the
    // image, whose size is not known at this point.
    if (!(n[2] > 0) || !(n[3] > 0))
        fail(QStringLiteral("width and height must be above 0."), markStatus);
    return {n[0], n[1], n[2], n[3]};
}

// A null value stands for a missing member and fails like a wrong one. The name opens the message,
// as in "points[3] needs numbers x and y".
CommandPoint point(const json *value, const QString &name)
{
    const std::optional<double> x = value ? coordinate(member(*value, "x")) : std::nullopt;
    const std::optional<double> y = value ? coordinate(member(*value, "y")) : std::nullopt;
    if (!value || !value->is_object() || !x || !y)
        fail(name + QLatin1String(" needs numbers x and y, in pixels from the image's top-left corner."), markStatus);
    return {*x, *y};
}

bool isBlank(const QString &text) { return text.trimmed().isEmpty(); }

constexpr const char *boxDescription = "x, y, width and height";

} // namespace

qsizetype characterCount(const QString &text, qsizetype stopAfter)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Counts user-perceived characters, so a letter with a combining accent is one. Counting ends
    // at stopAfter + 1, enough to prove a text too long without walking all of it: with a limit of
    // 2000, a huge text gives 2001.
    while (count <= stopAfter && finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

// Checks run in a fixed order: type, the fields of that kind, colour, size, then unknown keys. The
// first failure ends the reading, so a stray key is reported only when everything else is right.
CommandMark mark(const json &object)
{
    using Kind = CommandMark::Kind;
    const json *type = member(object, "type");
    if (!type || !type->is_string())
        fail(QLatin1String("type is missing. Use one of: ") + names<Kind>() + QLatin1Char('.'), markStatus);
    const std::optional<Kind> kind = namedCase<Kind>(*type);
    if (!kind)
        fail(QLatin1String("Unknown type \"") + QString::fromStdString(type->get_ref<const std::string &>())
                 + QLatin1String("\". Use one of: ") + names<Kind>() + QLatin1Char('.'),
             markStatus);

    CommandMark result(*kind);
    // Collects the keys this kind may have, and the switch adds to it. A newly read field must be
    // inserted too, or the loop at the end refuses it.
    std::set<std::string> accepted{"type", "color", "size"};
    switch (*kind) {
    case Kind::rectangle:
    case Kind::ellipse:
    case Kind::highlight:
    case Kind::cover:
        result.rect = rect(object, boxDescription);
        accepted.insert({"x", "y", "width", "height"});
        // Only a cover takes a style; on a rectangle the same key ends in the unknown-key error.
        if (*kind == Kind::cover) {
            accepted.insert("style");
            if (const json *style = member(object, "style")) {
                result.style = namedCase<CommandMark::CoverStyle>(*style);
                if (!result.style)
                    fail(QLatin1String("style must be one of: ") + names<CommandMark::CoverStyle>() + QLatin1Char('.'),
                         markStatus);
            }
        }
        break;
    case Kind::line:
    case Kind::arrow:
        result.from = point(member(object, "from"), QStringLiteral("from"));
        result.to = point(member(object, "to"), QStringLiteral("to"));
        accepted.insert({"from", "to"});
        break;
    case Kind::pencil: {
        const json *points = member(object, "points");
        if (!points || !points->is_array() || points->empty())
            fail(QStringLiteral("points must be a non-empty array of {x, y}."), markStatus);
        // Tested before reserve() and the loop, so an oversized array costs no work. The message
        // spells the limit out and must change together with maxPencilPoints.
        if (points->size() > maxPencilPoints)
            fail(QStringLiteral("Give at most 5000 points."), markStatus);
        std::vector<CommandPoint> list;
        list.reserve(points->size());
        for (size_t i = 0; i < points->size(); ++i)
            list.push_back(point(&(*points)[i], QLatin1String("points[") + index(i) + QLatin1Char(']')));
        result.points = std::move(list);
        accepted.insert("points");
        break;
    }
    case Kind::text:
    case Kind::step: {
        const bool isText = *kind == Kind::text;
        // x and y lie directly in the mark's object, beside its type, so the object itself is
        // passed as the point.
        result.at = point(&object, isText ? QStringLiteral("the text's top-left corner (x, y)")
                                          : QStringLiteral("the step's centre (x, y)"));
        accepted.insert({"x", "y", "text"});
        if (const json *text = member(object, "text")) {
            if (!text->is_string())
                fail(QStringLiteral("text must be a string."), markStatus);
            result.text = QString::fromStdString(text->get_ref<const std::string &>());
            if (characterCount(*result.text, maxTextLength) > maxTextLength)
                fail(QStringLiteral("text is longer than 2000 characters."), markStatus);
        }
        // A text mark needs visible text, while a step may leave it out or give it blank.
        if (isText) {
            if (!result.text || isBlank(*result.text))
                fail(QStringLiteral("text needs a non-empty text."), markStatus);
        } else {
            accepted.insert("number");
            if (const json *number = member(object, "number")) {
                result.number = MCPCodec::strictInt(number);
                // The empty case must be tested first, since the range tests dereference the
                // number. An absent number never gets here and stays empty.
                if (!result.number || *result.number < 1 || *result.number > 999)
                    fail(QStringLiteral("number must be an integer from 1 to 999."), markStatus);
            }
        }
        break;
    }
    }

    // Colour and size are allowed for every kind. When absent they stay empty, so a later stage
    // can tell a default from a choice.
    if (const json *color = member(object, "color")) {
        result.color = namedCase<CommandMark::Color>(*color);
        if (!result.color)
            fail(QLatin1String("color must be one of: ") + names<CommandMark::Color>() + QLatin1Char('.'), markStatus);
    }
    if (const json *size = member(object, "size")) {
        result.size = namedCase<CommandMark::Size>(*size);
        if (!result.size)
            fail(QLatin1String("size must be one of: ") + names<CommandMark::Size>() + QLatin1Char('.'), markStatus);
    }
    // Object keys come in ascending order.
    for (const auto &item : object.items()) {
        // With two stray keys "b" and "a", the message names "a".
        if (!accepted.count(item.key()))
            fail(QLatin1String(CommandJson::wireName(*kind)) + QLatin1String(" does not take \"")
                     + QString::fromStdString(item.key()) + QLatin1String("\"."),
                 markStatus);
    }
    return result;
}

std::vector<CommandMark> marks(const json *value)
{
    // Leaving the marks out is no error and gives the same result as an empty array.
    if (!value)
        return {};
    if (!value->is_array())
        fail(QStringLiteral("marks must be an array of objects."), requestStatus);
    if (value->size() > maxMarks)
        fail(QStringLiteral("Give at most 500 marks."), requestStatus);
    std::vector<CommandMark> list;
    list.reserve(value->size());
    for (size_t i = 0; i < value->size(); ++i) {
        const json &element = (*value)[i];
        if (!element.is_object())
            fail(QLatin1String("marks[") + index(i) + QLatin1String("] must be an object."), requestStatus);
        try {
            list.push_back(mark(element));
        } catch (const CommandToolError &error) {
            // One bad mark rejects the whole list. A box of width 0 in second place gives
            // "marks[1]: width and height must be above 0." with the request's status.
            fail(QLatin1String("marks[") + index(i) + QLatin1String("]: ") + error.message, requestStatus);
        }
    }
    return list;
}

std::optional<CommandRect> crop(const json *value)
{
    // An absent crop gives nothing, while a present one that is malformed throws; a caller can
    // thus read an empty result as "do not crop".
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        fail(QStringLiteral("crop must be an object with x, y, width and height."), requestStatus);
    try {
        return rect(*value, boxDescription);
    } catch (const CommandToolError &error) {
        fail(QLatin1String("crop: ") + error.message, requestStatus);
    }
}

namespace {

bool validPoint(const std::optional<CommandPoint> &p) { return p && inRange(p->x) && inRange(p->y); }

bool validBox(const std::optional<CommandRect> &r)
{
    return r && inRange(r->x) && inRange(r->y) && inRange(r->width) && inRange(r->height) && r->width > 0
           && r->height > 0;
}

// The first problem of one decoded mark, or nothing.
const char *problem(const CommandMark &m)
{
    using Kind = CommandMark::Kind;
    // Looks only at the fields its kind uses, so a rectangle that also carries points passes. The
    // limits repeat those of mark(), and a change to one must be made in the other. The returned
    // messages are literals and need no freeing.
    switch (m.type) {
    case Kind::rectangle:
    case Kind::ellipse:
    case Kind::highlight:
    case Kind::cover: return validBox(m.rect) ? nullptr : "invalid rectangle bounds.";
    case Kind::line:
    case Kind::arrow: return validPoint(m.from) && validPoint(m.to) ? nullptr : "invalid line endpoints.";
    case Kind::pencil:
        // The presence and size tests come first: they guard the dereference and keep the scan
        // within the point limit.
        if (!m.points || m.points->empty() || m.points->size() > maxPencilPoints
            || !std::all_of(m.points->begin(), m.points->end(), [](const CommandPoint &p) { return validPoint(p); }))
            return "invalid pencil points.";
        return nullptr;
    case Kind::text:
        if (!validPoint(m.at) || !m.text || characterCount(*m.text, maxTextLength) > maxTextLength || isBlank(*m.text))
            return "invalid text mark.";
        return nullptr;
    case Kind::step:
        if (!validPoint(m.at))
            return "invalid step position.";
        // A step's text and number are both optional and are checked only when present; blank text
        // passes, as it does in mark().
        if (m.text && characterCount(*m.text, maxTextLength) > maxTextLength)
            return "text is longer than 2000 characters.";
        if (m.number && (*m.number < 1 || *m.number > 999))
            return "number must be an integer from 1 to 999.";
        return nullptr;
    }
    return nullptr;
}

} // namespace

void validate(const std::vector<CommandMark> &list)
{
    if (list.size() > maxMarks)
        fail(QStringLiteral("Give at most 500 marks."), requestStatus);
    for (size_t i = 0; i < list.size(); ++i) {
        // Stops at the first bad mark and names its zero-based place. An empty list passes.
        if (const char *message = problem(list[i]))
            fail(QLatin1String("marks[") + index(i) + QLatin1String("]: ") + QLatin1String(message), requestStatus);
    }
}

void validate(const CommandRect &r)
{
    // validBox also holds all four values to maxCoordinate, under this same message.
    if (!validBox(r))
        fail(QStringLiteral("crop: width and height must be finite numbers above 0."), requestStatus);
}

std::optional<QRect> pixels(const CommandRect &r, int64_t width, int64_t height)
{
    // Tests the values itself and does not rely on validate() having run, because NaN or infinity
    // must not reach the integer conversions below.
    if (width <= 0 || height <= 0 || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width)
        || !std::isfinite(r.height) || !(r.width > 0) || !(r.height > 0))
        return std::nullopt;
    // QRect stores int, so a larger image is treated as INT_MAX wide or high.
    const double imageWidth = double(std::min<int64_t>(width, INT_MAX));
    const double imageHeight = double(std::min<int64_t>(height, INT_MAX));
    // Edges round outward, so partly covered pixels are kept, and are then clipped to the image.
    // With x -2.5, y 10.2, width 20 and height 5.5 on a 100 by 50 image, the edges are 0, 10, 18
    // and 16, giving 18 by 6 pixels at (0, 10).
    const double left = std::max(std::floor(r.x), 0.0);
    const double top = std::max(std::floor(r.y), 0.0);
    const double right = std::min(std::ceil(r.x + r.width), imageWidth);
    const double bottom = std::min(std::ceil(r.y + r.height), imageHeight);
    // A box beside the image comes out with crossed edges: x 120 and width 10 on a width of 100
    // give 100 - 120 = -20, hence nothing. Testing before the casts also keeps a huge left or top
    // edge from being converted to int.
    if (!(right - left >= 1) || !(bottom - top >= 1))
        return std::nullopt;
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

double pixelsPerPoint(std::optional<double> dpi, int64_t width, int64_t height)
{
    // A density above 72.5 is taken relative to 72, so 144 gives 2. A missing, lower or NaN
    // density falls back to the longer side: 2500 by 1400 gives 2.5. The clamp then lifts an
    // 800-pixel image to 1 and holds a 6000-pixel one at 4.
    const double factor = dpi && *dpi > 72.5 ? *dpi / 72 : double(std::max(width, height)) / 1000;
    return std::clamp(factor, 1.0, 4.0);
}

} // namespace ImageEditParser
