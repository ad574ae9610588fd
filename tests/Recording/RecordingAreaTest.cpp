/*
 * Pins down the arithmetic that turns a dragged or typed recording area into the pixels that get
 * recorded. Sizes are rounded to even pixels first, and the later tests build on that rule: typed
 * sizes, finished edits, arrow steps and mouse drags all end on even numbers within set limits.
 * The functions work on plain values and share no state, so each test is a table or a few calls
 * with exact results. Areas appear in two units, points for the screen and pixels for the movie,
 * and a scale of 1 or 2 links them.
 */
#include "Recording/RecordingArea.h"

#include <gtest/gtest.h>

using namespace RecordingArea;

TEST(RecordingArea, EvenSizes)
{
    // A fraction is dropped before the parity check, so 64.9 gives 64 while 65 goes up to 66.
    // Results stay between 2 and 1000000, and NaN and infinity fall to the lower limit.
    const std::vector<std::pair<double, int>> table = {{63, 64}, {65, 66},      {64.9, 64},     {1, 2},    {-5, 2},
                                                       {NAN, 2}, {INFINITY, 2}, {2e6, 1000000}, {301, 302}};
    for (const auto &[v, e] : table)
        EXPECT_EQ(even(v), e) << v;
    EXPECT_EQ(minimumSide(1), 64);
    EXPECT_EQ(minimumSide(2), 128);
    // What is shown is what will be recorded: 801 points at 1× are 802 pixels.
    EXPECT_EQ(recordedSize(QSizeF(801, 600), 1), QSize(802, 600));
    // Scaling comes before rounding: 100.3 × 2 = 200.6 becomes 200, and 100.75 × 2 = 201.5 becomes
    // 201, then 202.
    EXPECT_EQ(recordedSize(QSizeF(100.3, 100.75), 2), QSize(200, 202));
}

TEST(RecordingArea, TypedSizesSnapToTheRules)
{
    // A 2× screen of 1512 × 982 points.
    const QSize screen = screenPixels(QSizeF(1512, 982), 2);
    ASSERT_EQ(screen, QSize(3024, 1964));
    const int m = minimumSide(2);
    const Pixels area{100, 100, 1000, 600};
    struct Case {
        double w, h;
        // With a ratio set, this says which typed side is kept, and the other is computed from it.
        bool widthLeads;
        std::optional<double> ratio;
        QSize size;
    };
    // Limits apply to the leading side and the ratio then gives the other, rounded to even: 1000 /
    // (16/9) = 562.5 gives 562. A height of 50 rises to 128, and 128 × 16/9 = 227.6 gives 228. A
    // width of 10 would make the height too small, so it also ends at 228 × 128. A square is held
    // to the screen's height of 1964.
    const std::vector<Case> table = {
        {50, 600, true, std::nullopt, {128, 600}},  {5000, 600, true, std::nullopt, {3024, 600}},
        {301, 600, true, std::nullopt, {302, 600}}, {1000, 600, true, 16.0 / 9, {1000, 562}},
        {1000, 50, false, 16.0 / 9, {228, 128}},    {10, 600, true, 16.0 / 9, {228, 128}},
        {1000, 5000, false, 1.0, {1964, 1964}},
    };
    for (const Case &c : table) {
        const Pixels p = resized(area, c.w, c.h, c.widthLeads, false, c.ratio, screen, m);
        EXPECT_EQ(QSize(p.width, p.height), c.size) << c.w << "x" << c.h;
    }
    // Kept centred on the old area, halves toward zero.
    EXPECT_EQ(resized(area, 1002, 600, true, true, std::nullopt, screen, m), (Pixels{99, 100, 1002, 600}));
    EXPECT_EQ(resized(area, 990, 600, true, true, std::nullopt, screen, m), (Pixels{105, 100, 990, 600}));
}

TEST(RecordingArea, CommitKeepsTheAreaOnScreenAndMapsToPoints)
{
    const QSize screen(3024, 1964);
    EXPECT_EQ(committed({-10, 5, 1000, 600}, screen), (Pixels{0, 5, 1000, 600}));
    // An area past the far corner is moved back at full size: x = 3024 − 1000 and y = 1964 − 600.
    EXPECT_EQ(committed({3000, 1900, 1000, 600}, screen), (Pixels{2024, 1364, 1000, 600}));
    const QRectF frame(100, 50, 1512, 982);
    // The frame's origin is added after dividing by the scale: x = 100 + 200 / 2 = 200. The way
    // back turns 500.4 points into 1000.8 pixels, which lands on 1000.
    EXPECT_EQ(region({200, 100, 1000, 600}, frame, 2), QRectF(200, 100, 500, 300));
    EXPECT_EQ(pixels(QRectF(200, 100, 500.4, 300), frame, 2), (Pixels{200, 100, 1000, 600}));
}

TEST(RecordingArea, TypingAndArrowKeys)
{
    // Spaces, tabs and a sign are accepted, but a line break, a full-width digit or a number
    // beyond 64 bits gives no value.
    const std::vector<std::pair<QString, std::optional<int64_t>>> table = {{"301", 301},
                                                                           {" \t+42 ", 42},
                                                                           {"-10", -10},
                                                                           {"300.5", std::nullopt},
                                                                           {"12a", std::nullopt},
                                                                           {"", std::nullopt},
                                                                           {"-", std::nullopt},
                                                                           {"\n12", std::nullopt},
                                                                           {"９", std::nullopt},
                                                                           {"9223372036854775807", INT64_MAX},
                                                                           {"9223372036854775808", std::nullopt},
                                                                           {"-9223372036854775808", INT64_MIN}};
    for (const auto &[text, value] : table)
        EXPECT_EQ(parseField(text), value) << text.toStdString();
    EXPECT_EQ(stepped(1000, 0, true, true), 1020);
    // An empty field steps from the fallback 640. The last two results fit a number limited before
    // the step, not after: −50 counts as 0 and gives −2, and 5000000 counts as 1000000 and gives
    // 1000002.
    EXPECT_EQ(stepped(std::nullopt, 640, true, false), 642);
    EXPECT_EQ(stepped(-50, 640, false, false), -2);
    EXPECT_EQ(stepped(5000000, 640, true, false), 1000002);
}

TEST(RecordingArea, DragsMoveAndResizeWithinTheScreen)
{
    const QRectF screen(0, 0, 1440, 900);
    const QRectF start(200, 200, 400, 300);
    struct Case {
        const char *what;
        QPointF delta;
        int edges;
        double scale;
        std::optional<double> ratio;
        QRectF result;
    };
    // A single edge dragged with a ratio grows the other side about its middle: 800 wide needs 450
    // high, so y = 350 − 225 = 125. The corner case asks for 700 high, so 1244 wide, and x moves
    // from 200 to 196 to end at 1440. Without a ratio the opposite edge stays put: the left edge
    // at 499 leaves 101, rounded to 102, so x = 600 − 102 = 498.
    const std::vector<Case> table = {
        {"move", {50.3, -20}, 0, 1, std::nullopt, {250, 180, 400, 300}},
        {"move stops at the frame", {5000, -5000}, 0, 1, std::nullopt, {1040, 0, 400, 300}},
        {"left edge stops at 64", {1000, 0}, left, 1, std::nullopt, {536, 200, 64, 300}},
        {"free corner", {100, 50}, right | bottom, 1, std::nullopt, {200, 200, 500, 350}},
        {"right edge at 16:9", {400, 0}, right, 1, 16.0 / 9, {200, 125, 800, 450}},
        {"top edge at 16:9", {0, -60}, top, 1, 16.0 / 9, {80, 140, 640, 360}},
        {"larger than the screen shrinks to fit", {5000, 0}, right, 1, 1.0, {200, 0, 900, 900}},
        {"corner led by the height", {10, 400}, right | bottom, 1, 16.0 / 9, {196, 200, 1244, 700}},
        {"short side up to 64", {-390, 0}, right, 1, 16.0 / 9, {200, 318, 114, 64}},
        {"2x pixels", {-299.7, 0}, right, 2, std::nullopt, {200, 200, 100, 300}},
        {"2x pixels round up", {-299.25, 0}, right, 2, std::nullopt, {200, 200, 101, 300}},
        {"1x pixels are even", {-299, 0}, right, 1, std::nullopt, {200, 200, 102, 300}},
        {"left edge keeps the right one", {299, 0}, left, 1, std::nullopt, {498, 200, 102, 300}},
        {"top edge keeps the bottom one", {0, 199}, top, 1, std::nullopt, {200, 398, 400, 102}},
    };
    for (const Case &c : table) {
        const QRectF r = dragged(start, c.delta, c.edges, screen, c.scale, c.ratio);
        EXPECT_NEAR(r.x(), c.result.x(), 1e-9) << c.what;
        EXPECT_NEAR(r.y(), c.result.y(), 1e-9) << c.what;
        EXPECT_NEAR(r.width(), c.result.width(), 1e-9) << c.what;
        EXPECT_NEAR(r.height(), c.result.height(), 1e-9) << c.what;
    }
}
