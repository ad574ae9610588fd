/*
 * Pins down the JSON that requests and replies turn into, and what is accepted on the way back.
 * Some tests feed hand-written text to the decoders, which give nothing at all, not a partly
 * filled object, when a known field is wrong. Others encode a filled struct, decode it and compare
 * the whole with ==, so a new field is covered only once it is set there and takes part in that
 * comparison. Encoding can give nothing too, when a number has no JSON form.
 */
#include "Commands/CommandVocabulary.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Comparing parsed JSON makes the order of keys irrelevant. If encoding fails, the failure is
// recorded and a null value returned, so the test goes on without reading an empty optional.
json encoded(const CommandResponse &reply)
{
    const std::optional<QByteArray> bytes = CommandWire::encode(reply);
    EXPECT_TRUE(bytes);
    return bytes ? json::parse(bytes->toStdString()) : json();
}

} // namespace

TEST(CommandVocabulary, MinimalRequest)
{
    // An explicit null means the same as a missing field, and the unknown key "zoom" is ignored.
    for (const char *text : {R"({"command":"windows"})", R"({"command":"windows","token":null,"zoom":3})"}) {
        const std::optional<CommandRequest> request = CommandWire::decodeRequest(text);
        ASSERT_TRUE(request) << text;
        EXPECT_EQ(*request, CommandRequest(CommandRequest::Command::windows)) << text;
    }
}

TEST(CommandVocabulary, RejectedRequests)
{
    // Command names match in exact case, and no value is converted: "2" is no number, 1 no
    // boolean, 1.5 no display. A region needs all four numbers, one bad mark refuses the whole
    // request, and the outermost value must be an object.
    for (const char *text : {
             R"({"command":"Windows"})",
             R"({"command":"CAPTURE"})",
             R"({"token":"abc"})",
             R"({"command":null})",
             R"({"command":"capture","display":"2"})",
             R"({"command":"capture","display":1.5})",
             R"({"command":"capture","copy":1})",
             R"({"command":"capture","token":5})",
             R"({"command":"capture","region":{"x":0,"y":0,"width":10}})",
             R"({"command":"capture","region":{"x":0,"y":0,"width":10,"height":true}})",
             R"({"command":"edit","marks":{"type":"arrow"}})",
             R"({"command":"edit","marks":[{"type":"circle"}]})",
             R"({"command":"edit","marks":[null]})",
             R"(["command","capture"])",
             R"("capture")",
             "null",
             "",
             R"({"command":"capture")",
         })
        EXPECT_FALSE(CommandWire::decodeRequest(text)) << text;
}

// The JSON parser stops at NUL: what follows must not ride along unseen, wherever the NUL sits.
TEST(CommandVocabulary, RequestsWithANulByteAreRefused)
{
    // The lengths are given because a QByteArray made from a plain literal ends at its first NUL.
    // The valid request is 21 bytes, so 22 includes the NUL; read only up to there, the first two
    // texts would pass as a proper "windows" request.
    for (const QByteArray &text :
         {QByteArray("{\"command\":\"windows\"}\0{\"command\":\"capture\", garbage", 51),
          QByteArray("{\"command\":\"windows\"}\0", 22), QByteArray("{\"command\":\"win\0dows\"}", 22)})
        EXPECT_FALSE(CommandWire::decodeRequest(text)) << text.toStdString();
}

TEST(CommandVocabulary, RequestRoundTrip)
{
    CommandRequest request(CommandRequest::Command::edit);
    request.token = "t";
    request.app = "Firefox";
    request.window = "Ünïcode title";
    request.display = 2;
    request.region = CommandRect{-10, 0.5, 800, 600};
    request.imagePath = "/tmp/a b.png";
    // An explicit false must come back as false and not as absent, so some of the flags are set
    // that way.
    request.frame = false;
    request.background = true;
    request.save = true;
    request.copy = false;
    request.image = true;
    request.preview = 512;
    request.withText = true;
    request.marks = std::vector<CommandMark>{CommandMark(CommandMark::Kind::arrow)};
    request.marks->front().from = CommandPoint{1, 2};
    request.crop = CommandRect{1, 2, 3, 4};
    request.pin = true;
    request.history = false;
    request.openEditor = true;
    request.pixelsPerPoint = 1.5;
    const std::optional<QByteArray> bytes = CommandWire::encode(request);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(CommandWire::decodeRequest(*bytes), request);
    // One key for each field set above plus the command. This catches a field that both the
    // encoder and == forget, which the round trip alone would miss; a new field raises the number.
    EXPECT_EQ(json::parse(bytes->toStdString()).size(), 20u);
}

TEST(CommandVocabulary, WholeNumbersFitIntegerFields)
{
    // Numbers written as 3.0 or 1e3 are accepted because their value is whole.
    const auto request = CommandWire::decodeRequest(R"({"command":"capture","display":3.0,"preview":1e3})");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->display, 3);
    EXPECT_EQ(request->preview, 1000);
    // This is 2^63, one more than a signed 64-bit integer holds; it is refused, not wrapped to a
    // negative display.
    EXPECT_FALSE(CommandWire::decodeRequest(R"({"command":"capture","display":9223372036854775808})"));
}

TEST(CommandVocabulary, EmptyAndFailureReplies)
{
    // Unset fields are left out entirely, not written as null.
    EXPECT_EQ(CommandWire::encode(CommandResponse()), QByteArray("{}"));
    EXPECT_EQ(encoded(CommandResponse::failure("No window.")), json({{"error", "No window."}}));
}

TEST(CommandVocabulary, EmptyArrayIsWrittenAbsentIsNot)
{
    CommandResponse reply;
    EXPECT_FALSE(encoded(reply).contains("windows"));
    // An empty list says there are no windows, while a missing key says nothing about them, so the
    // two must stay distinct.
    reply.windows = std::vector<WindowInfo>{};
    EXPECT_EQ(encoded(reply), json::parse(R"({"windows":[]})"));
}

TEST(CommandVocabulary, WindowInfoOptionalFields)
{
    WindowInfo window{42, "Files", std::nullopt, "", 1, 2, 300, 200, std::nullopt};
    CommandResponse reply;
    reply.window = window;
    const json form = encoded(reply)["window"];
    // The unset bundleID and display have no key, but the empty title keeps its own. The JSON
    // library treats 1 and 1.0 as equal, so this doesn't fix how whole numbers are written.
    EXPECT_EQ(form, json::parse(R"({"id":42,"app":"Files","title":"","x":1.0,"y":2.0,"width":300.0,"height":200.0})"));
    const auto back = CommandWire::decodeResponse(CommandWire::encode(reply).value());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->window, window);

    // The title may be empty but not missing.
    EXPECT_FALSE(CommandWire::decodeResponse(R"({"window":{"id":1,"app":"a","x":0,"y":0,"width":1,"height":1}})"));
    // Ids are unsigned 32-bit: -1 is below the range and 4294967296, which is 2^32, one above it.
    // The largest value, 4294967295, is accepted below.
    for (const char *id : {"-1", "4294967296", "true", "1.5"})
        EXPECT_FALSE(CommandWire::decodeResponse(QByteArray(R"({"window":{"id":)") + id
                                                 + R"(,"app":"a","title":"","x":0,"y":0,"width":1,"height":1}})"))
            << id;
    EXPECT_TRUE(CommandWire::decodeResponse(
        R"({"window":{"id":4294967295,"app":"a","title":"","x":0,"y":0,"width":1,"height":1}})"));
}

TEST(CommandVocabulary, NonFiniteNumbersCannotBeEncoded)
{
    CommandResponse reply;
    // JSON has no NaN or infinity, and the library would write null, which reads back as absent;
    // encoding fails instead of losing the value silently.
    reply.scale = std::nan("");
    EXPECT_FALSE(CommandWire::encode(reply));
    // Back to a valid scale, so the next failure can come only from the infinite width inside the
    // list.
    reply.scale = 2;
    reply.displays = std::vector<DisplayInfo>{{1, 5, "eDP-1", std::numeric_limits<double>::infinity(), 1, 1, true}};
    EXPECT_FALSE(CommandWire::encode(reply));

    CommandRequest request(CommandRequest::Command::capture);
    request.region = CommandRect{0, 0, std::nan(""), 1};
    EXPECT_FALSE(CommandWire::encode(request));
}

TEST(CommandVocabulary, BytesTravelAsBase64)
{
    CommandResponse reply;
    // The length is given because the bytes contain a NUL. Ten bytes are three groups of three and
    // one left over, so the text has 16 characters and ends in two padding signs.
    reply.png = QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10);
    // Set but empty, so it is written as "" and not left out.
    reply.preview = QByteArray();
    const std::optional<QByteArray> bytes = CommandWire::encode(reply);
    ASSERT_TRUE(bytes);
    const json form = json::parse(bytes->toStdString());
    EXPECT_EQ(form["png"], "iVBORw0KGgoA/w==");
    EXPECT_EQ(form["preview"], "");
    EXPECT_EQ(CommandWire::decodeResponse(*bytes), reply);

    // Qt's default base64 decoding skips characters it doesn't know, so the decoder has to be
    // strict to refuse these: missing padding, a space, padding in the middle, foreign characters,
    // and a number in place of text.
    for (const char *bad : {R"({"png":"iVBORw0KGgoA/w"})", R"({"png":"iVB Rw0K"})", R"({"png":"Zg==Zg=="})",
                            R"({"png":"****"})", R"({"png":5})"})
        EXPECT_FALSE(CommandWire::decodeResponse(bad)) << bad;
}

TEST(CommandVocabulary, ResponseRoundTrip)
{
    // Fills the fields the tests above leave alone, with non-Latin text and a line break that must
    // survive escaping. previewType is set without a preview, so the decoder must not demand both.
    CommandResponse reply;
    reply.previewType = "image/jpeg";
    reply.width = 1920;
    reply.height = 1080;
    reply.scale = 1.25;
    reply.path = "/home/u/Pictures/shot.png";
    reply.name = "截图 1.png";
    reply.text = "line one\nline two";
    reply.display = DisplayInfo{1, 77, "HDMI-1", 1920, 1080, 1, true};
    reply.windows = std::vector<WindowInfo>{{1, "a", QString("org.a"), "t", 0, 0, 1, 1, 2}};
    // Copies the display set two lines up, so it must come after that line.
    reply.displays = std::vector<DisplayInfo>{*reply.display};
    reply.lines = std::vector<TextLine>{{"hello", 1, 2, 30, 10}};
    reply.pixelsPerPoint = 2;
    const std::optional<QByteArray> bytes = CommandWire::encode(reply);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(CommandWire::decodeResponse(*bytes), reply);
}
