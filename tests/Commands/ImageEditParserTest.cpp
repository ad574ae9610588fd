/*
 * Pins down how JSON arguments for image edits become marks and crops, and the exact error text
 * for input that is refused. JSON goes through mark, marks and crop, while validate gets structs
 * built directly, which can hold values JSON cannot express. Errors are compared whole: a lone
 * mark fails with 1 as the second value, whereas marks, crop and validate fail with 2 and usually
 * put the failing place in front of the message. The last tests check the arithmetic that turns a
 * crop into whole pixels and picks a scale.
 */
#include "Commands/ImageEditParser.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using nlohmann::json;
namespace P = ImageEditParser;
using Kind = CommandMark::Kind;

namespace {

const QString needsBox = "needs numbers x, y, width and height, in pixels from the image's top-left corner.";
// Starts with a space because the name of the faulty point goes in front, as in "points[2] needs
// numbers x and y".
const QString needsPoint = " needs numbers x and y, in pixels from the image's top-left corner.";
const QString kinds = "rectangle, ellipse, highlight, cover, line, arrow, pencil, text, step";

// The error of parsing `marks`, or nothing when parsing succeeds.
std::optional<CommandToolError> marksError(const json &value)
{
    try {
        // The pointer is never null here, so JSON null counts as a value that was given and is
        // refused. An absent list is a null pointer, which MarksList tests by itself.
        P::marks(&value);
        return std::nullopt;
    } catch (const CommandToolError &error) {
        return error;
    }
}

std::optional<CommandToolError> markError(const char *object)
{
    try {
        // Malformed JSON throws a different exception type, which is not caught here, so a typo in
        // a test case fails loudly instead of passing for a parser error.
        P::mark(json::parse(object));
        return std::nullopt;
    } catch (const CommandToolError &error) {
        return error;
    }
}

json points(int count)
{
    // Starting from an explicit array keeps a count of 0 an empty array; a default json value
    // would be null.
    json list = json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"x", i}, {"y", i}});
    return list;
}

QString repeated(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

// Where a mark breaks two rules, the row also fixes which one is reported. An arrow without "to"
// but with a stray "x" complains about "to", and a bad size is named before a style that step does
// not take. Of several unknown keys the alphabetically first is named, so "alpha" wins although
// "zeta" is written earlier.
TEST(ImageEditParser, MarkMessages)
{
    // Values are not converted: "10" and true are no numbers, and 2.5 is no step number. A
    // coordinate of 1000001 is one past the limit and gets the same message as a missing one.
    const std::vector<std::pair<const char *, QString>> cases = {
        {R"({"x":1})", "type is missing. Use one of: " + kinds + "."},
        {R"({"type":3})", "type is missing. Use one of: " + kinds + "."},
        {R"({"type":null})", "type is missing. Use one of: " + kinds + "."},
        {R"({"type":"Circle"})", "Unknown type \"Circle\". Use one of: " + kinds + "."},
        {R"({"type":"rectangle","x":0,"y":0,"width":0,"height":5})", "width and height must be above 0."},
        {R"({"type":"rectangle","x":0,"y":0,"width":"10","height":5})", needsBox},
        {R"({"type":"rectangle","x":0,"y":0,"width":true,"height":5})", needsBox},
        {R"({"type":"ellipse","x":1000001,"y":0,"width":1,"height":5})", needsBox},
        {R"({"type":"highlight","x":0,"y":0,"width":1})", needsBox},
        {R"({"type":"cover","x":0,"y":0,"width":1,"height":1,"style":"blur"})",
         "style must be one of: frosted, pixelate, solid."},
        {R"({"type":"cover","x":0,"y":0,"width":1,"height":1,"style":null})",
         "style must be one of: frosted, pixelate, solid."},
        {R"({"type":"arrow","from":{"x":1,"y":1},"x":3})", "to" + needsPoint},
        {R"({"type":"arrow","from":{"x":1,"y":1},"to":{"x":2,"y":2},"zeta":1,"alpha":2})",
         "arrow does not take \"alpha\"."},
        {R"({"type":"arrow","from":{"x":1,"y":1},"to":{"x":2,"y":2},"x":3})", "arrow does not take \"x\"."},
        {R"({"type":"line","from":[1,1],"to":{"x":2,"y":2}})", "from" + needsPoint},
        {R"({"type":"line","from":{"x":1,"y":null},"to":{"x":2,"y":2}})", "from" + needsPoint},
        {R"({"type":"pencil"})", "points must be a non-empty array of {x, y}."},
        {R"({"type":"pencil","points":[]})", "points must be a non-empty array of {x, y}."},
        {R"({"type":"pencil","points":{"x":1,"y":1}})", "points must be a non-empty array of {x, y}."},
        {R"({"type":"pencil","points":[{"x":1,"y":1},{"x":1,"y":1},{"x":"1","y":1}]})", "points[2]" + needsPoint},
        {R"({"type":"text","x":1,"y":2,"text":"   "})", "text needs a non-empty text."},
        {R"({"type":"text","x":1,"y":2})", "text needs a non-empty text."},
        {R"({"type":"text","x":1,"y":2,"text":5})", "text must be a string."},
        {R"({"type":"text","y":2,"text":"a"})", "the text's top-left corner (x, y)" + needsPoint},
        {R"({"type":"step","x":1})", "the step's centre (x, y)" + needsPoint},
        {R"({"type":"text","x":1,"y":2,"text":"a","number":3})", "text does not take \"number\"."},
        {R"({"type":"text","x":1,"y":2,"text":"a","at":{"x":1,"y":2}})", "text does not take \"at\"."},
        {R"({"type":"rectangle","rect":{"x":0,"y":0,"width":1,"height":1}})", needsBox},
        {R"({"type":"rectangle","x":0,"y":0,"width":1,"height":1,"rect":{}})", "rectangle does not take \"rect\"."},
        {R"({"type":"step","x":1,"y":1,"number":0})", "number must be an integer from 1 to 999."},
        {R"({"type":"step","x":1,"y":1,"number":1000})", "number must be an integer from 1 to 999."},
        {R"({"type":"step","x":1,"y":1,"number":2.5})", "number must be an integer from 1 to 999."},
        {R"({"type":"step","x":1,"y":1,"number":"3"})", "number must be an integer from 1 to 999."},
        {R"({"type":"step","x":1,"y":1,"number":true})", "number must be an integer from 1 to 999."},
        {R"({"type":"step","x":1,"y":1,"color":"purple"})",
         "color must be one of: red, yellow, green, blue, white, black."},
        {R"({"type":"step","x":1,"y":1,"size":2})", "size must be one of: thin, medium, thick."},
        {R"({"type":"step","x":1,"y":1,"size":"huge","style":"solid"})", "size must be one of: thin, medium, thick."},
        {R"({"type":"step","x":1,"y":1,"style":"solid"})", "step does not take \"style\"."},
    };
    // Printing the JSON identifies the failing row, as many rows share a message.
    for (const auto &[object, message] : cases)
        EXPECT_EQ(markError(object), CommandToolError(message, 1)) << object;
}

// Type, color, size and style match in any letter case. The unknown "z" inside a point is ignored,
// while an unknown key on the mark itself is an error.
TEST(ImageEditParser, LooseFormBecomesTheWireForm)
{
    CommandMark arrow = P::mark(json::parse(
        R"({"type":"ARROW","from":{"x":1,"y":2,"z":9},"to":{"x":3.5,"y":-4},"color":"Blue","size":"THICK"})"));
    CommandMark expected(Kind::arrow);
    expected.from = CommandPoint{1, 2};
    expected.to = CommandPoint{3.5, -4};
    expected.color = CommandMark::Color::blue;
    expected.size = CommandMark::Size::thick;
    EXPECT_EQ(arrow, expected);

    // 1000000 and -1000000 are the outermost coordinates still accepted.
    CommandMark cover =
        P::mark(json::parse(R"({"type":"cover","x":1000000,"y":-1000000,"width":2,"height":3,"style":"Solid"})"));
    EXPECT_EQ(cover.rect, (CommandRect{1000000, -1000000, 2, 3}));
    EXPECT_EQ(cover.style, CommandMark::CoverStyle::solid);
    // A color left out stays unset; the parser fills in no default.
    EXPECT_FALSE(cover.color);

    // A blank caption is fine on a step, though a text mark refuses it. 3.0 passes as the integer
    // 3 because it has no fraction.
    CommandMark step = P::mark(json::parse(R"({"type":"step","x":5,"y":6,"text":"   ","number":3.0})"));
    EXPECT_EQ(step.at, (CommandPoint{5, 6}));
    EXPECT_EQ(step.text, "   ");
    EXPECT_EQ(step.number, 3);

    CommandMark text = P::mark(json::parse(R"({"type":"text","x":0,"y":0,"text":" hi "})"));
    // Surrounding spaces are kept: a text must contain more than blanks, but it is not trimmed.
    EXPECT_EQ(text.text, " hi ");
    EXPECT_FALSE(text.number);
}

TEST(ImageEditParser, TextLengthCountsCharacters)
{
    // Three emoji and two joiners, which take 8 UTF-16 units in a QString.
    const QString family = QString::fromUtf8("👨‍👩‍👧"); // several code points, one character
    auto textMark = [](const QString &text) {
        return json{{"type", "text"}, {"x", 0}, {"y", 0}, {"text", text.toStdString()}};
    };
    EXPECT_NO_THROW(P::mark(textMark(QString(2000, 'a'))));
    // These 2000 characters are 16000 UTF-16 units, so a limit on QString::size() would wrongly
    // refuse them.
    EXPECT_NO_THROW(P::mark(textMark(repeated(family, 2000))));
    // One character past the limit must fail for the plain and the joined text alike.
    for (const QString &text : {QString(2001, 'a'), repeated(family, 2001)}) {
        try {
            P::mark(textMark(text));
            // Reached only when nothing was thrown; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE();
        } catch (const CommandToolError &error) {
            EXPECT_EQ(error, CommandToolError("text is longer than 2000 characters.", 1));
        }
    }
}

TEST(ImageEditParser, MarksList)
{
    // A null pointer means the argument was not given and yields no marks, unlike JSON null
    // further down.
    EXPECT_TRUE(P::marks(nullptr).empty());
    const json empty = json::array();
    EXPECT_TRUE(P::marks(&empty).empty());
    const json mark = {{"type", "step"}, {"x", 1}, {"y", 1}};
    const json full(std::vector<json>(500, mark));
    EXPECT_EQ(P::marks(&full).size(), 500u);

    // None of these entries is a mark, so the expected message shows that the count is checked
    // before the entries. Otherwise the error would be about marks[0].
    std::vector<json> tooMany(501, json("not even a mark"));
    EXPECT_EQ(marksError(json(tooMany)), CommandToolError("Give at most 500 marks.", 2));
    EXPECT_EQ(marksError(json::object()), CommandToolError("marks must be an array of objects.", 2));
    EXPECT_EQ(marksError(json(nullptr)), CommandToolError("marks must be an array of objects.", 2));
    // Indexes count from 0, so the second entry is marks[1].
    EXPECT_EQ(marksError(json::parse(R"([{"type":"step","x":1,"y":1}, 5])")),
              CommandToolError("marks[1] must be an object.", 2));
    // The message is the one mark gives alone, with the position in front and 2 in place of 1.
    EXPECT_EQ(marksError(json::parse(R"([{"type":"rectangle","x":"0","y":0,"width":1,"height":1}])")),
              CommandToolError("marks[0]: " + needsBox, 2));
    EXPECT_EQ(marksError(json::parse(R"([{"type":"step","x":1,"y":1},{"type":"step","x":1,"y":1},
                                        {"type":"arrow","from":{"x":0,"y":0},"to":{"x":1,"y":1},"x":1}])")),
              CommandToolError("marks[2]: arrow does not take \"x\".", 2));
}

TEST(ImageEditParser, PencilPoints)
{
    json pencil = {{"type", "pencil"}, {"points", points(5000)}};
    // 5000 points is the largest stroke accepted.
    EXPECT_EQ(P::mark(pencil).points->size(), 5000u);
    pencil["points"] = points(5001);
    // Goes through marks rather than mark, so the limit error also has to carry its position.
    EXPECT_EQ(marksError(json::array({pencil})), CommandToolError("marks[0]: Give at most 5000 points.", 2));
}

TEST(ImageEditParser, Crop)
{
    EXPECT_EQ(P::crop(nullptr), std::nullopt);
    // A crop ignores keys it does not know, here "unit", whereas a mark refuses them.
    const json extra = json::parse(R"({"x":1,"y":2,"width":3,"height":4,"unit":"px"})");
    EXPECT_EQ(P::crop(&extra), (CommandRect{1, 2, 3, 4}));
    // Faults in the numbers get the "crop: " prefix. The message for a value that is no object
    // already names crop and gets none.
    const std::vector<std::pair<json, QString>> cases = {
        {json::array({1, 2, 3, 4}), "crop must be an object with x, y, width and height."},
        {json(nullptr), "crop must be an object with x, y, width and height."},
        {json::parse(R"({"x":0,"y":0,"width":-5,"height":4})"), "crop: width and height must be above 0."},
        {json::parse(R"({"x":0,"y":0,"width":5})"), "crop: " + needsBox},
    };
    for (const auto &[value, message] : cases) {
        try {
            P::crop(&value);
            ADD_FAILURE() << value.dump();
        } catch (const CommandToolError &error) {
            EXPECT_EQ(error, CommandToolError(message, 2)) << value.dump();
        }
    }
}

// The two sets of rules must agree: what the parser accepts, validate may not refuse. The samples
// sit near the edges, with a stroke of a single point, a blank step caption and the highest
// number, 999.
TEST(ImageEditParser, ParsedMarksPassValidation)
{
    const json list = json::parse(R"([
        {"type":"rectangle","x":0,"y":0,"width":1,"height":1},
        {"type":"line","from":{"x":0,"y":0},"to":{"x":1,"y":1}},
        {"type":"pencil","points":[{"x":0,"y":0}]},
        {"type":"text","x":0,"y":0,"text":"a"},
        {"type":"step","x":0,"y":0,"text":" ","number":999}])");
    EXPECT_NO_THROW(P::validate(P::marks(&list)));
}

// Structs can carry NaN, infinity or missing fields that the JSON parser would have stopped, so
// validate has to find them itself. Its messages are shorter and mostly name the kind of mark
// rather than the exact field.
TEST(ImageEditParser, ValidateDecodedMarks)
{
    const double nan = std::nan("");
    auto withRect = [](Kind kind, std::optional<CommandRect> r) {
        CommandMark m(kind);
        m.rect = r;
        return m;
    };
    auto withPoints = [](Kind kind, std::optional<CommandPoint> a, std::optional<CommandPoint> b = std::nullopt) {
        CommandMark m(kind);
        // Lines and arrows use both ends. Other kinds take only the first point, as their
        // position, and b is ignored.
        if (kind == Kind::line || kind == Kind::arrow) {
            m.from = a;
            m.to = b;
        } else {
            m.at = a;
        }
        return m;
    };
    // Too long a text makes the whole text mark invalid, while the same length on a step, in
    // longCaption, is reported as a length error.
    CommandMark text = withPoints(Kind::text, CommandPoint{1, 1});
    text.text = QString(2001, 'a');
    CommandMark blankText = withPoints(Kind::text, CommandPoint{1, 1});
    blankText.text = "\n ";
    CommandMark longCaption = withPoints(Kind::step, CommandPoint{1, 1});
    longCaption.text = QString(2001, 'a');
    CommandMark bigNumber = withPoints(Kind::step, CommandPoint{1, 1});
    bigNumber.number = 1000;
    CommandMark farPencil(Kind::pencil);
    // The first point is valid and the second lies one past the limit, so checking just the first
    // would miss it.
    farPencil.points = std::vector<CommandPoint>{{0, 0}, {0, 1000001}};
    CommandMark emptyPencil(Kind::pencil);
    emptyPencil.points = std::vector<CommandPoint>{};

    // A kind built without its geometry, such as a bare rectangle, must fail just like one with
    // bad geometry. The arrow with only a start point covers the half-filled case.
    const std::vector<std::pair<CommandMark, QString>> cases = {
        {CommandMark(Kind::rectangle), "invalid rectangle bounds."},
        {withRect(Kind::cover, CommandRect{0, 0, 0, 1}), "invalid rectangle bounds."},
        {withRect(Kind::ellipse, CommandRect{nan, 0, 1, 1}), "invalid rectangle bounds."},
        {withRect(Kind::highlight, CommandRect{0, 0, 1, 2000000}), "invalid rectangle bounds."},
        {withPoints(Kind::arrow, CommandPoint{0, 0}), "invalid line endpoints."},
        {withPoints(Kind::line, CommandPoint{0, 0}, CommandPoint{std::numeric_limits<double>::infinity(), 0}),
         "invalid line endpoints."},
        {CommandMark(Kind::pencil), "invalid pencil points."},
        {emptyPencil, "invalid pencil points."},
        {farPencil, "invalid pencil points."},
        {withPoints(Kind::text, CommandPoint{1, 1}), "invalid text mark."},
        {text, "invalid text mark."},
        {blankText, "invalid text mark."},
        {CommandMark(Kind::step), "invalid step position."},
        {longCaption, "text is longer than 2000 characters."},
        {bigNumber, "number must be an integer from 1 to 999."},
    };
    for (const auto &[mark, message] : cases) {
        try {
            // A valid step goes first, so the error has to say marks[1]; a fixed or miscounted
            // index would show.
            P::validate(std::vector<CommandMark>{withPoints(Kind::step, CommandPoint{0, 0}), mark});
            ADD_FAILURE() << message.toStdString();
        } catch (const CommandToolError &error) {
            EXPECT_EQ(error, CommandToolError("marks[1]: " + message, 2));
        }
    }
    std::vector<CommandMark> tooMany(501, withPoints(Kind::step, CommandPoint{0, 0}));
    EXPECT_THROW(P::validate(tooMany), CommandToolError);
    // Dropping one mark leaves 500, the largest list accepted.
    tooMany.pop_back();
    EXPECT_NO_THROW(P::validate(tooMany));
}

TEST(ImageEditParser, ValidateCrop)
{
    // The limits themselves are allowed, for the position as well as for the size.
    EXPECT_NO_THROW(P::validate(CommandRect{-1000000, 0, 1, 1000000}));
    // Zero width, negative height, NaN and a position out of range share one message.
    for (const CommandRect &r : {CommandRect{0, 0, 0, 1}, CommandRect{0, 0, 1, -1}, CommandRect{std::nan(""), 0, 1, 1},
                                 CommandRect{0, 1000001, 1, 1}}) {
        try {
            P::validate(r);
            ADD_FAILURE();
        } catch (const CommandToolError &error) {
            EXPECT_EQ(error, CommandToolError("crop: width and height must be finite numbers above 0.", 2));
        }
    }
}

TEST(ImageEditParser, CropInWholePixels)
{
    // The box grows outwards to whole pixels: 10.2 goes down to 10 and the right edge, 15.3, up to
    // 16, which gives width 6. Vertically 10.7 to 15.8 also becomes 10 to 16.
    EXPECT_EQ(P::pixels({10.2, 10.7, 5.1, 5.1}, 100, 100), QRect(10, 10, 6, 6));
    // The right edge, 140, is cut to the image's 100, leaving 10 pixels.
    EXPECT_EQ(P::pixels({90, 90, 50, 50}, 100, 100), QRect(90, 90, 10, 10));
    EXPECT_EQ(P::pixels({150, 0, 10, 10}, 100, 100), std::nullopt);
    // A sliver from 99.5 to 99.7 still covers pixel 99, so it gives width 1 and not an empty crop.
    EXPECT_EQ(P::pixels({99.5, 0, 0.2, 10}, 100, 100), QRect(99, 0, 1, 10));
    // Cutting at 0 shortens the box instead of shifting it: -20 to 10 leaves 0 to 10.
    EXPECT_EQ(P::pixels({-20, -20, 30, 30}, 100, 100), QRect(0, 0, 10, 10));
    // This box ends exactly at 0, so it touches the image without covering a pixel.
    EXPECT_EQ(P::pixels({-20, 0, 20, 10}, 100, 100), std::nullopt);
    EXPECT_EQ(P::pixels({0, 0, 10, 10}, 0, 100), std::nullopt);
    EXPECT_EQ(P::pixels({0, 0, std::numeric_limits<double>::infinity(), 10}, 100, 100), std::nullopt);
    // Finite but far beyond int, so the box has to be cut to the image before its edges become
    // integers. Infinity, one line up, gives no crop at all.
    EXPECT_EQ(P::pixels({0, 0, 1e308, 1e308}, 100, 100), QRect(0, 0, 100, 100));
}

TEST(ImageEditParser, PixelsPerPoint)
{
    // 144 dpi over 72 points per inch gives 2.
    EXPECT_DOUBLE_EQ(P::pixelsPerPoint(144, 100, 100), 2);
    // Without a resolution the longer side decides: 3000 / 1000 is 3.
    EXPECT_DOUBLE_EQ(P::pixelsPerPoint(std::nullopt, 3000, 200), 3);
    // 600 / 1000 would be 0.6, but the result never drops below 1 here.
    EXPECT_DOUBLE_EQ(P::pixelsPerPoint(std::nullopt, 600, 600), 1);
    // Height counts as well as width, and 6000 / 1000 is capped at 4.
    EXPECT_DOUBLE_EQ(P::pixelsPerPoint(std::nullopt, 200, 6000), 4);
    // 72 dpi alone would give 1, yet the size wins with 2400 / 1000.
    EXPECT_DOUBLE_EQ(P::pixelsPerPoint(72, 2400, 100), 2.4);
    // 300 / 72 is about 4.17, so the cap of 4 holds for a stated resolution too.
    EXPECT_DOUBLE_EQ(P::pixelsPerPoint(300, 100, 100), 4);
}
