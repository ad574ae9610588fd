/*
 * Checks the path of a mark from a command request to a drawn annotation. Small builders make
 * marks holding just the fields a test needs; one helper sends a mark through the JSON encoding
 * and back, and the conversion then turns crop pixels with y down into points with y up. The tests
 * compare whole annotations, follow step numbering through a list, and confirm that unusable marks
 * or scales yield nothing.
 */
#include "Annotation/CommandMarkAnnotations.h"
#include "Annotation/AnnotationStyle.h"
#include "Commands/CommandJson.h"
#include "Commands/CommandVocabulary.h"

#include <gtest/gtest.h>

namespace {

using Kind = CommandMark::Kind;

// Works on its own copy of the mark, so it can wrap another builder's result inside a table row.
CommandMark withColor(CommandMark mark, PaletteColor color, MarkSize size)
{
    mark.color = color;
    mark.size = size;
    return mark;
}

// Leaves colour, size and style untouched, which lets the tests see the defaults that the
// conversion fills in.
CommandMark boxed(Kind kind, CommandRect rect)
{
    CommandMark mark(kind);
    mark.rect = rect;
    return mark;
}

CommandMark joined(Kind kind, CommandPoint from, CommandPoint to)
{
    CommandMark mark(kind);
    mark.from = from;
    mark.to = to;
    return mark;
}

// An absent text or number stays absent in the mark, which is different from an empty caption or a
// zero.
CommandMark placed(Kind kind, CommandPoint at, std::optional<QString> text, std::optional<int64_t> number = {})
{
    CommandMark mark(kind);
    mark.at = at;
    mark.text = text;
    mark.number = number;
    return mark;
}

// The default arguments are what a mark without colour, size or style is expected to become. A
// cover without a colour is the exception: its row passes black.
Annotation annotation(Annotation::Kind kind, PaletteColor color = PaletteColor::red, int size = 1,
                      RedactStyle style = RedactStyle::frosted)
{
    return Annotation{std::move(kind), AnnotationStyle::color(color), size, style};
}

// Gives nothing if encoding fails, decoding fails, or the request does not come back with exactly
// one mark.
std::optional<CommandMark> overTheWire(const CommandMark &mark)
{
    CommandRequest request(CommandRequest::Command::edit);
    request.marks = std::vector{mark};
    const std::optional<QByteArray> bytes = CommandWire::encode(request);
    if (!bytes)
        return std::nullopt;
    const std::optional<CommandRequest> decoded = CommandWire::decodeRequest(*bytes);
    // The size test also guards front(), which is undefined on an empty vector.
    if (!decoded || !decoded->marks || decoded->marks->size() != 1)
        return std::nullopt;
    return decoded->marks->front();
}

} // namespace

// Crop origin (10, 20), cropped height 100 pixels, 2 pixels per point: (x, y) becomes
// ((x - 10) / 2, (120 - y) / 2), and a box's origin is its bottom-left corner.
TEST(CommandMarkAnnotations, EveryKindCrossesTheWireAndBecomesItsAnnotation)
{
    CommandMark pencil(Kind::pencil);
    pencil.points = std::vector<CommandPoint>{{10, 20}, {30, 60}};
    CommandMark cover = withColor(boxed(Kind::cover, {30, 40, 20, 10}), PaletteColor::white, MarkSize::thick);
    cover.style = RedactStyle::pixelate;

    // Worked through for the box {30, 40, 20, 10}: x is (30 - 10) / 2 = 10, the bottom edge at 50
    // gives (120 - 50) / 2 = 35, and the size halves to 10 × 5.
    const std::vector<std::pair<CommandMark, Annotation>> cases{
        {boxed(Kind::rectangle, {30, 40, 20, 10}), annotation(Annotation::Rectangle{{10, 35, 10, 5}})},
        {withColor(boxed(Kind::ellipse, {30, 40, 20, 10}), PaletteColor::blue, MarkSize::thin),
         annotation(Annotation::Ellipse{{10, 35, 10, 5}}, PaletteColor::blue, 0)},
        {boxed(Kind::highlight, {30, 40, 20, 10}), annotation(Annotation::Highlight{{10, 35, 10, 5}})},
        {cover, annotation(Annotation::Mosaic{{10, 35, 10, 5}}, PaletteColor::white, 2, RedactStyle::pixelate)},
        {boxed(Kind::cover, {30, 40, 20, 10}), annotation(Annotation::Mosaic{{10, 35, 10, 5}}, PaletteColor::black)},
        {joined(Kind::line, {10, 20}, {30, 60}), annotation(Annotation::Line{{0, 50}, {10, 30}})},
        {joined(Kind::arrow, {10, 20}, {30, 60}), annotation(Annotation::Arrow{{0, 50}, {10, 30}})},
        {pencil, annotation(Annotation::Pencil{{{0, 50}, {10, 30}}})},
        {placed(Kind::text, {30, 60}, "hi\nthere"), annotation(Annotation::Text{"hi\nthere", {10, 30}})},
        {placed(Kind::step, {30, 60}, "cap", 7), annotation(Annotation::Step{7, {10, 30}, "cap"})},
        {placed(Kind::step, {30, 60}, std::nullopt), annotation(Annotation::Step{1, {10, 30}, ""})},
    };
    for (const auto &[mark, expected] : cases) {
        SCOPED_TRACE(CommandJson::wireName(mark.type));
        const std::optional<CommandMark> received = overTheWire(mark);
        ASSERT_TRUE(received);
        // Comparing before the conversion tells a loss on the wire from a wrong mapping.
        EXPECT_EQ(*received, mark);
        const std::vector<Annotation> list =
            CommandMarkAnnotations::annotations(std::vector{*received}, {10, 20}, 100, 2);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list.front(), expected);
    }
}

TEST(CommandMarkAnnotations, StepsCountOnFromTheNumberBefore)
{
    const CommandPoint at{1, 1};
    // A step without a number takes the one before plus one, starting at 1. An explicit 5 restarts
    // the count there, and after 999 the number stays at 999.
    const std::vector marks{placed(Kind::step, at, {}), placed(Kind::step, at, {}, 5),   placed(Kind::step, at, {}),
                            placed(Kind::step, at, {}), placed(Kind::step, at, {}, 999), placed(Kind::step, at, {})};
    std::vector<int> numbers;
    for (const Annotation &a : CommandMarkAnnotations::annotations(marks, {}, 10, 1))
        numbers.push_back(a.as<Annotation::Step>()->number);
    EXPECT_EQ(numbers, (std::vector{1, 5, 6, 7, 999, 999}));
}

TEST(CommandMarkAnnotations, MarksWithoutTheirGeometryAreLeftOut)
{
    CommandMark emptyPencil(Kind::pencil);
    emptyPencil.points = std::vector<CommandPoint>{};
    // Just the arrow survives: both its ends are present, even though they coincide. The others
    // lack a box, points, a text or a position, or have an infinite coordinate.
    const std::vector marks{CommandMark(Kind::rectangle),
                            CommandMark(Kind::cover),
                            joined(Kind::arrow, {1, 1}, {1, 1}),
                            CommandMark(Kind::line),
                            emptyPencil,
                            placed(Kind::text, {1, 1}, {}),
                            CommandMark(Kind::step),
                            boxed(Kind::ellipse, {qInf(), 0, 1, 1})};
    const std::vector<Annotation> list = CommandMarkAnnotations::annotations(marks, {}, 10, 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list.front().as<Annotation::Arrow>());
    // A scale of zero or NaN cannot convert any position, so even the arrow goes.
    EXPECT_TRUE(CommandMarkAnnotations::annotations(marks, {}, 10, 0).empty());
    EXPECT_TRUE(CommandMarkAnnotations::annotations(marks, {}, 10, qQNaN()).empty());
}
