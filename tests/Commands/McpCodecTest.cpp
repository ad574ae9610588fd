/*
 * Feeds JSON text to the codec and pins down what it accepts, what it refuses and the exact
 * wording of each refusal. A line is decoded first into a request, a notification or an error, and
 * the tests compare the whole decoded value, so the echoed id counts as much as the code. The
 * coercion and target tests then cover the next step, where arguments that are already parsed
 * become typed values. Failures there are thrown as CommandToolError instead of being returned.
 */
#include "Commands/McpCodec.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace MCPCodec;

namespace {

const QString parseError = "Parse error";
const QString invalidRequest = "Invalid Request";
const QString badId = "Invalid Request: id must be a string or number";
const QString badMethod = "Invalid Request: method must be a string";
const QString badParams = "Invalid params: expected object";

// One input line and the complete value that decoding must give, compared with the variant's own
// equality.
struct LineCase {
    const char *line;
    DecodedLine expected;
};

} // namespace

TEST(MCPCodec, DecodeRequestLine)
{
    // The rows follow the order of the checks: JSON syntax, then an object at the top, then the
    // id, the method and last the params. A bad id is answered with null, while a later failure
    // echoes the good id, as with 7. A missing id makes a notification, but an id that is present
    // and null is an error. Notifications get no params check, so [1] passes there and fails with
    // -32602 in a request.
    const std::vector<LineCase> cases = {
        {"{not json", Error{nullptr, -32700, parseError}},
        {"", Error{nullptr, -32700, parseError}},
        {R"({"id":1,"method":"a"} x)", Error{nullptr, -32700, parseError}},
        {"1e400", Error{nullptr, -32700, parseError}},
        {"[]", Error{nullptr, -32600, invalidRequest}},
        {R"("ping")", Error{nullptr, -32600, invalidRequest}},
        {"42", Error{nullptr, -32600, invalidRequest}},
        {"null", Error{nullptr, -32600, invalidRequest}},
        {R"({"id":null,"method":"ping"})", Error{nullptr, -32600, badId}},
        {R"({"id":true,"method":"ping"})", Error{nullptr, -32600, badId}},
        {R"({"id":{},"method":"ping"})", Error{nullptr, -32600, badId}},
        {R"({"id":[1],"method":"ping"})", Error{nullptr, -32600, badId}},
        {R"({"id":7})", Error{7, -32600, badMethod}},
        {R"({"id":"a","method":""})", Error{"a", -32600, badMethod}},
        {R"({"id":"a","method":5})", Error{"a", -32600, badMethod}},
        {R"({"method":null})", Error{nullptr, -32600, badMethod}},
        {R"({})", Error{nullptr, -32600, badMethod}},
        {R"({"method":"notifications/initialized","params":[1]})", Notification{}},
        {R"({"jsonrpc":"2.0","method":"x"})", Notification{}},
        {R"({"id":3,"method":"tools/call","params":[1]})", Error{3, -32602, badParams}},
        {R"({"id":3,"method":"tools/call","params":null})", Error{3, -32602, badParams}},
        {R"({"id":1.5,"method":"ping"})", Request{1.5, "ping", json::object()}},
        {R"({"id":"x","method":"tools/call","params":{"name":"capture"}})",
         Request{"x", "tools/call", {{"name", "capture"}}}},
    };
    for (const LineCase &c : cases)
        EXPECT_EQ(decodeRequestLine(c.line), c.expected) << c.line;
}

TEST(MCPCodec, NulByteIsAParseError)
{
    // The explicit length matters: the object takes 40 bytes, the NUL is byte 41 and "junk" brings
    // it to 45. Built from a plain C string, the array would end at the NUL and hold a valid
    // request.
    const QByteArray line("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\0junk", 45);
    EXPECT_EQ(decodeRequestLine(line), DecodedLine(Error{nullptr, -32700, parseError}));
}

TEST(MCPCodec, DeepNestingIsAParseError)
{
    // 100000 levels must come back as an ordinary parse error, not exhaust the stack.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_EQ(decodeRequestLine(deep), DecodedLine(Error{nullptr, -32700, parseError}));
    // Brackets inside a JSON string are text and add no depth, so a nesting check has to keep
    // track of strings.
    const QByteArray inString = R"({"id":1,"method":")" + QByteArray(10000, '[') + R"("})";
    EXPECT_TRUE(std::holds_alternative<Request>(decodeRequestLine(inString)));
}

TEST(MCPCodec, StrictCoercions)
{
    // The value of big is 2^63, one more than a signed 64-bit integer can hold, and max is the
    // largest that fits. Strict means no conversion between kinds: 1 is not a bool, true is not a
    // number and "true" is neither.
    const json one = 1, t = true, three = 3.0, threeHalf = 3.5, text = "true", big = 9223372036854775808ull,
               max = 9223372036854775807ll, nul = nullptr;
    EXPECT_EQ(strictBool(&t), true);
    EXPECT_EQ(strictBool(&one), std::nullopt);
    EXPECT_EQ(strictBool(&text), std::nullopt);
    // A null pointer stands for an absent member and gives no value, just like a member of the
    // wrong type.
    EXPECT_EQ(strictBool(nullptr), std::nullopt);
    // A floating value counts as an integer when it has no fraction, so 3.0 gives 3 and 3.5 gives
    // nothing.
    EXPECT_EQ(strictInt(&three), 3);
    EXPECT_EQ(strictInt(&threeHalf), std::nullopt);
    EXPECT_EQ(strictInt(&t), std::nullopt);
    EXPECT_EQ(strictInt(&big), std::nullopt);
    EXPECT_EQ(strictInt(&max), 9223372036854775807ll);
    EXPECT_EQ(strictInt(&nul), std::nullopt);
    EXPECT_EQ(strictDouble(&text), std::nullopt);
    EXPECT_EQ(strictDouble(&t), std::nullopt);
    EXPECT_EQ(strictDouble(&one), 1.0);
    // An id may be fractional, unlike a strict integer.
    EXPECT_TRUE(isValidRequestID(threeHalf));
    EXPECT_TRUE(isValidRequestID(text));
    EXPECT_FALSE(isValidRequestID(t));
    EXPECT_FALSE(isValidRequestID(nul));
    EXPECT_FALSE(isValidRequestID(json::array()));
}

TEST(MCPCodec, ParseTargetFailures)
{
    // Where several things are wrong, the first check decides the message: the last row has a bad
    // app and a bad display, and app is reported. A window of 0 still counts as given, so together
    // with a display it is a conflict.
    const std::vector<std::pair<const char *, QString>> cases = {
        {R"({"app":5})", "app must be a string."},
        {R"({"app":null})", "app must be a string."},
        {R"({"window":-1})", "window must be a string or window ID."},
        {R"({"window":2.5})", "window must be a string or window ID."},
        {R"({"window":true})", "window must be a string or window ID."},
        {R"({"display":0})", "display must be an integer >= 1."},
        {R"({"display":"1"})", "display must be an integer >= 1."},
        {R"({"region":{"x":0,"y":0,"width":0,"height":5}})",
         "region needs numeric x, y, width and height, with width and height above 0."},
        {R"({"region":[0,0,5,5]})", "region needs numeric x, y, width and height, with width and height above 0."},
        {R"({"region":{"x":"0","y":0,"width":5,"height":5}})",
         "region needs numeric x, y, width and height, with width and height above 0."},
        {R"({"region":{"x":0,"y":0,"width":5}})",
         "region needs numeric x, y, width and height, with width and height above 0."},
        {R"({"app":"Files","region":{"x":0,"y":0,"width":5,"height":5}})",
         "Choose either a window (app, window) or a part of a display (display, region), not both."},
        {R"({"window":0,"display":1})",
         "Choose either a window (app, window) or a part of a display (display, region), not both."},
        {R"({"app":5,"display":0})", "app must be a string."},
    };
    for (const auto &[arguments, message] : cases) {
        try {
            parseTarget(json::parse(arguments));
            // Reached only when parseTarget returns, which would otherwise let a wrongly accepted
            // row pass unnoticed.
            ADD_FAILURE() << "accepted " << arguments;
        } catch (const CommandToolError &error) {
            EXPECT_EQ(error, CommandToolError(message, 1)) << arguments;
        }
    }
}

TEST(MCPCodec, ParseTarget)
{
    // A numeric window ID is kept as text, an empty app counts as not given, and the unknown
    // member zoom is ignored.
    CommandRequest window = parseTarget(json::parse(R"({"window":0,"app":"","zoom":1})"));
    EXPECT_EQ(window.window, "0");
    EXPECT_FALSE(window.app);
    EXPECT_EQ(window.command, CommandRequest::Command::capture);

    // Empty app and window do not clash with a display, since they count as absent. The region may
    // start at a negative x and have fractional sizes.
    const CommandRequest display = parseTarget(
        json::parse(R"({"app":"","window":"","display":2.0,"region":{"x":-5,"y":0,"width":1.5,"height":2,"w":1}})"));
    EXPECT_EQ(display.display, 2);
    EXPECT_EQ(display.region, (CommandRect{-5, 0, 1.5, 2}));
    EXPECT_FALSE(display.app);
    EXPECT_FALSE(display.window);

    EXPECT_EQ(parseTarget(json::parse(R"({"app":"Files","window":"Downloads"})")).window, "Downloads");
    EXPECT_EQ(parseTarget(json::object()), CommandRequest(CommandRequest::Command::capture));
}
