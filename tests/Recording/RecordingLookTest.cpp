/*
 * Pins down how stored recording looks are decoded and encoded, from text for a background up to
 * the JSON object for a whole look. Decoding is lenient: a value outside its range is clamped, and
 * one of the wrong type falls back to its default. JSON that isn't an object gives an empty
 * optional instead of a look. The round trips feed encoded output back to the decoder, so both
 * directions have to change together.
 */
#include "Recording/RecordingLook.h"
#include "Recording/CursorLook.h"
#include "Recording/RecordingBackground.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

TEST(RecordingBackground, StoredFormParsesLeniently)
{
    using B = RecordingBackground;
    const std::vector<std::pair<QString, B>> table = {
        {"color:", B()},
        {"image", B()},
        {":image", B()},
        {"foo:bar", B()},
        {"", B()},
        {"none", B()},
        {"color:midnight", B(B::color, "midnight")},
        {"image:photo.01-light-sky", B(B::image, "photo.01-light-sky")},
        {"wallpaper:/x/y:z.heic", B(B::wallpaper, "/x/y:z.heic")},
    };
    // The kind ends at the first colon, so a value may hold more of them: "/x/y:z.heic" comes back
    // whole. An unknown kind or an empty value gives the same result as "none".
    for (const auto &[stored, expected] : table)
        EXPECT_EQ(B::fromStored(stored), expected) << stored.toStdString();
    for (const B &b : {B(B::color, "a"), B(B::image, "b:c"), B(B::wallpaper, "/p/q.png"), B()})
        EXPECT_EQ(B::fromStored(b.stored()), b);
    EXPECT_EQ(B().stored(), "none");
    EXPECT_TRUE(B().isNone());
}

TEST(RecordingBackground, OnlyDarkColourPresetsAreDark)
{
    // The two greys sit on either side of the threshold: 0.4 is no longer dark, 0.39 is. An image
    // or wallpaper named "dark" must still give false, so the kind counts and not just the lookup.
    const auto grey = [](const QString &id) -> std::optional<QColor> {
        if (id == "light")
            return QColor::fromRgbF(0.4f, 0.4f, 0.4f);
        if (id == "dark")
            return QColor::fromRgbF(0.39f, 0.39f, 0.39f);
        return std::nullopt;
    };
    using B = RecordingBackground;
    EXPECT_FALSE(B(B::color, "light").isDark(grey));
    EXPECT_TRUE(B(B::color, "dark").isDark(grey));
    EXPECT_FALSE(B(B::color, "unknown").isDark(grey));
    EXPECT_FALSE(B(B::image, "dark").isDark(grey));
    EXPECT_FALSE(B(B::wallpaper, "dark").isDark(grey));
    EXPECT_FALSE(B().isDark(grey));
    EXPECT_TRUE(B::isDarkColor(QColor(20, 30, 90)));
}

TEST(CursorLook, EachMemberIsRepairedOnItsOwn)
{
    struct Case {
        const char *text;
        CursorLook expected;
    };
    // Size is held to 0.75 to 3, and smoothing stops at 0 from below. Null counts as a wrong type,
    // so it gives the default size 1.5, not the lower limit.
    const std::vector<Case> table = {
        {R"({"size": 10})", {true, 3, 0.5}},
        {R"({"size": 0.1, "smoothing": -1})", {true, 0.75, 0}},
        {R"({"shown": "no"})", {true, 1.5, 0.5}},
        {R"({"shown": false, "size": null, "smoothing": "x"})", {false, 1.5, 0.5}},
        {R"({})", {}},
    };
    for (const Case &c : table)
        EXPECT_EQ(CursorLook::fromJson(json::parse(c.text)), c.expected) << c.text;
    EXPECT_FALSE(CursorLook::fromJson(json::array()));
    const CursorLook look{false, 2.25, 0.3};
    EXPECT_EQ(CursorLook::fromJson(json::parse(look.toJson().dump())), look);
}

TEST(RecordingLook, DecodingTable)
{
    const auto decode = [](const char *text) { return RecordingLook::fromJson(json::parse(text)); };
    RecordingLook padded;
    padded.padding = 0.2;
    EXPECT_EQ(decode(R"({"padding": 5})"), padded);
    EXPECT_EQ(decode(R"({"ratio": "Wide", "resolution": 3})"), RecordingLook());

    // An incomplete zoom object is replaced as a whole; a complete one is clamped.
    EXPECT_EQ(decode(R"({"zoom": {"enabled": false}})")->zoom, ZoomSettings());
    EXPECT_EQ(decode(R"({"zoom": {"enabled": false, "scale": 9, "holdSeconds": 0.5}})")->zoom,
              (ZoomSettings{false, 4, 1}));
    // Unlike zoom, a cursor object with members left out keeps the ones it has: size 10 becomes 3
    // and the rest stay default.
    EXPECT_EQ(decode(R"({"cursor": {"size": 10}})")->cursor, (CursorLook{true, 3, 0.5}));

    const auto all = decode(R"({"background": "color:ink", "padding": 0.1, "cornerRadius": 1, "shadow": false,
        "blur": -2, "ratio": "tall", "resolution": "hd", "extra": [1]})");
    // Stops the test here if decoding failed, since the lines below dereference the optional.
    ASSERT_TRUE(all);
    EXPECT_EQ(all->background, "color:ink");
    EXPECT_EQ(all->padding, 0.1);
    EXPECT_EQ(all->cornerRadius, 0.08);
    EXPECT_FALSE(all->shadow);
    EXPECT_EQ(all->blur, 0);
    EXPECT_EQ(all->ratio, CanvasRatio::tall);
    EXPECT_EQ(all->resolution, ExportResolution::hd);
    EXPECT_FALSE(RecordingLook::fromJson(json::array()));
    EXPECT_FALSE(RecordingLook::fromJson(json("look")));
}

TEST(RecordingLook, MistypedMembersFallBackOneByOne)
{
    QStringList repaired;
    const auto look = RecordingLook::fromJson(
        json::parse(R"({"shadow": "yes", "padding": "wide", "background": 7, "blur": 0.5, "zoom": 1})"), &repaired);
    ASSERT_TRUE(look);
    RecordingLook expected;
    expected.blur = 0.5;
    EXPECT_EQ(*look, expected);
    // Only members that were present but unusable are listed, not the valid blur or the absent
    // ones, and not in the order of the input text.
    EXPECT_EQ(repaired, (QStringList{"background", "padding", "shadow", "zoom"}));
}

TEST(RecordingLook, EncodesEveryKeyInOrderAndRoundTrips)
{
    const RecordingLook defaults;
    EXPECT_EQ(RecordingLook::fromJson(json::parse(defaults.toJson().dump())), defaults);
    EXPECT_EQ(defaults.background, "image:photo.01-light-sky");

    RecordingLook look;
    look.background = "wallpaper:/usr/share/backgrounds/a:b.png";
    look.padding = 0.05;
    look.cornerRadius = 0.01;
    look.shadow = false;
    look.blur = 0.7;
    look.ratio = CanvasRatio::portraitStandard;
    look.resolution = ExportResolution::original;
    // Zoom and cursor values must lie within their limits, or clamping on decode would break the
    // round trip below.
    look.zoom = {false, 3.5, 4};
    look.cursor = {false, 0.75, 1};
    // Plain json sorts its keys; only the ordered type lets the key order be checked.
    const nlohmann::ordered_json encoded = look.toJson();
    std::vector<std::string> keys;
    for (const auto &item : encoded.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"background", "padding", "cornerRadius", "shadow", "blur", "ratio",
                                              "resolution", "zoom", "cursor"}));
    EXPECT_EQ(encoded["ratio"], "portraitStandard");
    EXPECT_EQ(encoded["zoom"].dump(), R"({"enabled":false,"scale":3.5,"holdSeconds":4.0})");
    EXPECT_EQ(RecordingLook::fromJson(json::parse(encoded.dump())), look);
}
