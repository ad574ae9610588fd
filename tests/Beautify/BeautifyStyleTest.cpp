/*
 * Pins down BeautifyStyle as a value: its defaults, the padding steps, and how its JSON form is
 * read and written.
 */
#include "Beautify/BeautifyStyle.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

std::optional<BeautifyStyle> decode(const char *json) { return BeautifyStyle::decoded(QByteArray(json)); }

TEST(BeautifyStyle, DefaultsAndDerivedValues)
{
    const BeautifyStyle style;
    EXPECT_TRUE(style.isPlain());
    EXPECT_EQ(style.colorID, "white");
    EXPECT_EQ(style.imageID, "photo.01-light-sky");
    EXPECT_EQ(style.padding, 1);
    BeautifyStyle framed;
    framed.frameOn = true;
    EXPECT_FALSE(framed.isPlain());
    // Out-of-range padding acts like the nearest step: -3 gives 0.06 as 0 does, and 7 gives 0.16
    // as 2 does.
    for (const auto &[padding, fraction] : {std::pair{-3, 0.06}, {0, 0.06}, {1, 0.11}, {2, 0.16}, {7, 0.16}}) {
        BeautifyStyle s;
        s.padding = padding;
        EXPECT_EQ(s.paddingFraction(), fraction) << padding;
    }
}

TEST(BeautifyStyle, LenientDecodingTable)
{
    // Missing keys, nulls, unknown keys and unknown enum names each leave the default in place
    // instead of failing the value.
    EXPECT_EQ(decode("{}"), BeautifyStyle());
    EXPECT_EQ(decode(R"({"backgroundKind":"tiles","deviceColor":"gold"})"), BeautifyStyle());
    EXPECT_EQ(decode(R"({"frameOn":null,"modelID":null})"), BeautifyStyle());
    // Decoding keeps the stored number as it is; the limiting to known steps shows in
    // paddingFraction().
    EXPECT_EQ(decode(R"({"padding":7})")->padding, 7);
    EXPECT_EQ(decode(R"({"deviceColor":"midnight","backgroundKind":"image"})")->deviceColor, DeviceColor::midnight);
    EXPECT_EQ(decode(R"({"unknown":[1,2]})"), BeautifyStyle());
    // A wrong JSON type for a Boolean, string or integer fails the whole value.
    for (const char *bad : {R"({"padding":"1"})", R"({"padding":1.5})", R"({"frameOn":1})", R"({"colorID":3})",
                            R"({"modelID":false})", "[]", "not json", ""})
        EXPECT_EQ(decode(bad), std::nullopt) << bad;
}

TEST(BeautifyStyle, EncodingRoundTripsAndOmitsAbsentIds)
{
    const auto keys = nlohmann::json::parse(BeautifyStyle().encoded().toStdString());
    EXPECT_FALSE(keys.contains("modelID"));
    EXPECT_FALSE(keys.contains("frameImageID"));
    EXPECT_EQ(keys["padding"], 1);
    EXPECT_EQ(keys["backgroundKind"], "solid");

    // Values differ from the defaults, so a field lost on the way would break the comparison.
    // Padding -3 also has to survive unclamped.
    BeautifyStyle style{
        true, true, BackgroundKind::image, "graphite", "builtin.dusk", "pro16", DeviceColor::skyBlue, "bezel.png", -3};
    EXPECT_EQ(BeautifyStyle::decoded(style.encoded()), style);
    BeautifyStyle other = style;
    other.padding = 2;
    EXPECT_NE(other, style);
}

} // namespace
