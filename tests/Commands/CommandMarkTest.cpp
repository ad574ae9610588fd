/*
 * Checks the JSON form of CommandMark in both directions. The two helpers wrap a single mark in an
 * edit request and pass it through CommandWire, so marks are tested by the same calls that handle
 * whole requests. Fields that are absent stay out of the JSON, while fields that are present come
 * back unchanged even when empty or of no use to the mark's type. One malformed value rejects the
 * whole request.
 */
#include "Commands/CommandJson.h"
#include "Commands/CommandVocabulary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Pastes the text into the request as it stands, so a test can pass a mark of any shape. The step
// mark gives {"command":"edit","marks":[{"type":"step"}]}. An empty result means that the request
// as a whole was refused.
std::optional<CommandMark> decodeMark(const char *markJson)
{
    const auto request = CommandWire::decodeRequest(QByteArray(R"({"command":"edit","marks":[)") + markJson + "]}");
    if (!request)
        return std::nullopt;
    return request->marks->front();
}

json encodeMark(const CommandMark &mark)
{
    CommandRequest request(CommandRequest::Command::edit);
    request.marks = std::vector<CommandMark>{mark};
    // value() throws when encoding failed, which fails the test. The element is copied into the
    // return value before the parsed document goes away.
    return json::parse(CommandWire::encode(request).value().toStdString())["marks"][0];
}

} // namespace

TEST(CommandMark, NamesInDeclaredOrder)
{
    using CommandJson::allCases;
    using CommandJson::wireName;
    QStringList kinds;
    for (CommandMark::Kind kind : allCases<CommandMark::Kind>())
        kinds << wireName(kind);
    // Joining the names checks spelling and order in one comparison.
    EXPECT_EQ(kinds.join(","), "rectangle,ellipse,highlight,cover,line,arrow,pencil,text,step");
    EXPECT_EQ(allCases<CommandMark::Color>().size(), 6u);
    EXPECT_EQ(wireName(CommandMark::Color::black), QString("black"));
    EXPECT_EQ(CommandJson::fromWireName<CommandMark::Size>("thick"), CommandMark::Size::thick);
    // Names are matched with their case, so "Solid" finds nothing.
    EXPECT_EQ(CommandJson::fromWireName<CommandMark::CoverStyle>("Solid"), std::nullopt);
}

TEST(CommandMark, OnlyTypeDecodesWithEverythingAbsent)
{
    EXPECT_EQ(decodeMark(R"({"type":"step"})"), CommandMark(CommandMark::Kind::step));
    // A null counts as absent, and an unknown key is ignored.
    EXPECT_EQ(decodeMark(R"({"type":"step","at":null,"text":null,"future":1})"), CommandMark(CommandMark::Kind::step));
}

TEST(CommandMark, RejectedMarks)
{
    // Each entry has one thing wrong: no type, a name in the wrong case or from no known list, a
    // number that is not whole or is quoted, a point lacking a coordinate, or a value of the wrong
    // kind. In the pencil mark a single bad point is enough.
    for (const char *mark : {
             R"({"color":"red"})",
             R"({"type":"Arrow"})",
             R"({"type":"arrow","color":"Red"})",
             R"({"type":"cover","style":"blur"})",
             R"({"type":"text","size":"large"})",
             R"({"type":"step","number":2.5})",
             R"({"type":"step","number":"3"})",
             R"({"type":"arrow","from":{"x":1}})",
             R"({"type":"pencil","points":[{"x":1,"y":2},{"y":3}]})",
             R"({"type":"text","text":7})",
             R"({"type":"rectangle","rect":[0,0,1,1]})",
         })
        EXPECT_FALSE(decodeMark(mark)) << mark;
}

TEST(CommandMark, UnusedFieldsRideAlong)
{
    CommandMark mark(CommandMark::Kind::rectangle);
    mark.rect = CommandRect{1, 2, 3, 4};
    mark.points = std::vector<CommandPoint>{{5, 6}};
    mark.number = 7;
    const json form = encodeMark(mark);
    // The comparison ignores key order and compares numbers by value, so 1 and 1.0 would match.
    EXPECT_EQ(
        form,
        json::parse(
            R"({"type":"rectangle","rect":{"x":1.0,"y":2.0,"width":3.0,"height":4.0},"points":[{"x":5.0,"y":6.0}],"number":7})"));
    EXPECT_EQ(decodeMark(form.dump().c_str()), mark);
}

TEST(CommandMark, EveryFieldRoundTrips)
{
    CommandMark mark(CommandMark::Kind::step);
    mark.rect = CommandRect{0, 0, 1, 1};
    mark.from = CommandPoint{1, 1};
    mark.to = CommandPoint{2, 2};
    // An empty list is still a value: it must be written out and counts among the fields below.
    mark.points = std::vector<CommandPoint>{};
    mark.at = CommandPoint{3, 4};
    mark.text = "标题 🙂";
    mark.number = 12;
    mark.color = CommandMark::Color::yellow;
    mark.size = CommandMark::Size::medium;
    mark.style = CommandMark::CoverStyle::pixelate;
    const json form = encodeMark(mark);
    // The type plus ten optional fields. A new field on the mark raises this number.
    EXPECT_EQ(form.size(), 11u);
    EXPECT_EQ(form["color"], "yellow");
    EXPECT_EQ(form["style"], "pixelate");
    EXPECT_EQ(decodeMark(form.dump().c_str()), mark);
}

TEST(CommandMark, BareMarkEncodesOnlyItsType)
{
    EXPECT_EQ(encodeMark(CommandMark(CommandMark::Kind::cover)), json::parse(R"({"type":"cover"})"));
}

TEST(CommandMark, AbsentAndEmptyTextDiffer)
{
    CommandMark a(CommandMark::Kind::step);
    CommandMark b(CommandMark::Kind::step);
    // The text is optional, so an empty string is a value of its own and must survive decoding as
    // such.
    b.text = "";
    EXPECT_NE(a, b);
    EXPECT_EQ(decodeMark(R"({"type":"step","text":""})"), b);
}
