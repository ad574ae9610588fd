/*
 * Pins down the values and rules that the annotation editor builds on, without drawing anything.
 * The style tests fix the tables behind sizes, fonts and colours; the tests after them cover the
 * stored choice of cover style and which tools offer a colour or a size. The last two check
 * geometry: moving a mark, and converting between mark space, where y grows upwards, and Qt's,
 * where it grows downwards. Expected values are written out as literals, so a deliberate change to
 * a table has to be repeated here.
 */
#include "Annotation/Annotation.h"
#include "Annotation/AnnotationStyle.h"
#include "Annotation/EditorTool.h"
#include "Annotation/RedactStyle.h"

#include <gtest/gtest.h>

namespace S = AnnotationStyle;

TEST(AnnotationStyle, SizeTablesClampTheIndex)
{
    struct Row {
        int index;
        double stroke, font, diameter, block, radius;
    };
    // Three sizes exist. Index -1 must read as 0 and index 9 as 2, so an index out of range gets
    // the nearest size.
    for (const Row &r : {Row{-1, 2, 15, 20, 6, 7}, Row{0, 2, 15, 20, 6, 7}, Row{1, 4, 21, 27, 10, 12},
                         Row{2, 7, 30, 36, 16, 20}, Row{9, 7, 30, 36, 16, 20}}) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(S::stroke(r.index), r.stroke);
        EXPECT_EQ(S::fontSize(r.index), r.font);
        EXPECT_EQ(S::stepDiameter(r.index), r.diameter);
        EXPECT_EQ(S::mosaicBlock(r.index), r.block);
        EXPECT_EQ(S::frostRadius(r.index), r.radius);
    }
    EXPECT_EQ(S::font(5).pointSizeF(), 30);
    EXPECT_EQ(S::font(5).weight(), QFont::DemiBold);
}

TEST(AnnotationStyle, StepFonts)
{
    // The label is 0.52 of the diameter but not below 12 points: 0.52 × 20 would be 10.4, while 27
    // gives 14.04.
    EXPECT_DOUBLE_EQ(S::stepLabelFont(20).pointSizeF(), 12);
    EXPECT_DOUBLE_EQ(S::stepLabelFont(27).pointSizeF(), 14.04);
    EXPECT_DOUBLE_EQ(S::stepLabelFont(36).pointSizeF(), 18.72);
    // From 10 on the number has two digits and gets a smaller share of the circle: 20.16 points
    // for 9 and 16.56 for 10.
    EXPECT_DOUBLE_EQ(S::stepNumberFont(36, 9).pointSizeF(), 0.56 * 36);
    EXPECT_DOUBLE_EQ(S::stepNumberFont(36, 10).pointSizeF(), 0.46 * 36);
    EXPECT_EQ(S::stepNumberFont(36, 10).weight(), QFont::Bold);
}

TEST(AnnotationStyle, PaletteNamesAndContrast)
{
    // Fatal on a mismatch, because the loop below indexes six entries.
    ASSERT_EQ(S::colors().size(), 6u);
    EXPECT_EQ(S::colorNames(), QStringList({"红色", "黄色", "绿色", "蓝色", "白色", "黑色"}));
    EXPECT_EQ(S::sizeNames(), QStringList({"细", "中", "粗"}));
    EXPECT_EQ(S::color(S::defaultCoverColor), QColor(Qt::black));
    EXPECT_NEAR(S::color(PaletteColor::red).redF(), 1.0, 1e-3);
    EXPECT_NEAR(S::color(PaletteColor::red).greenF(), 0.23, 1e-3);
    // In palette order: yellow and white take black text, the other four white. An invalid colour
    // falls back to white.
    const std::vector<QColor> expected{Qt::white, Qt::black, Qt::white, Qt::white, Qt::black, Qt::white};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(S::contrastingText(S::colors()[i]), expected[i]) << i;
    EXPECT_EQ(S::contrastingText(QColor()), QColor(Qt::white));
}

TEST(RedactStyle, RawValuesTitlesAndLastUsed)
{
    EXPECT_EQ(RedactStyle::fromRawValue(3), std::nullopt);
    EXPECT_EQ(RedactStyle::fromRawValue(-1), std::nullopt);
    EXPECT_EQ(RedactStyle::fromRawValue(2), RedactStyle::solid);
    EXPECT_EQ(RedactStyle(RedactStyle::pixelate).title(), "马赛克");
    EXPECT_EQ(RedactStyle(RedactStyle::frosted).sizeLabel(), "模糊程度：");
    EXPECT_EQ(RedactStyle(RedactStyle::solid).sizeLabel(), "马赛克块大小：");

    // What is stored may be absent, out of range or of another type; these fall back to frosted.
    // The string "2" is refused although it would convert to a number.
    EXPECT_EQ(RedactStyle::lastUsedFrom(QVariant()), RedactStyle::frosted);
    EXPECT_EQ(RedactStyle::lastUsedFrom(7), RedactStyle::frosted);
    EXPECT_EQ(RedactStyle::lastUsedFrom(1), RedactStyle::pixelate);
    EXPECT_EQ(RedactStyle::lastUsedFrom(2), RedactStyle::solid);
    EXPECT_EQ(RedactStyle::lastUsedFrom("2"), RedactStyle::frosted);
    RedactStyle::setLastUsed(RedactStyle::solid);
    EXPECT_EQ(RedactStyle::lastUsed(), RedactStyle::solid);
    // Setting a second value shows that the first was not merely the fallback, and leaves frosted
    // stored for whatever runs next.
    RedactStyle::setLastUsed(RedactStyle::frosted);
    EXPECT_EQ(RedactStyle::lastUsed(), RedactStyle::frosted);
}

TEST(EditorTool, ChoicesByCoverStyle)
{
    using T = EditorTool;
    EXPECT_EQ(EditorTools::allCases.front(), T::rectangle);
    EXPECT_EQ(EditorTools::allCases.back(), T::highlight);
    for (T tool : EditorTools::allCases) {
        for (RedactStyle style : RedactStyle::allCases()) {
            // Mosaic and highlight are the exceptions. A solid mosaic takes a colour and no size,
            // the other mosaic styles a size and no colour, and highlight takes neither.
            const bool plain = tool != T::mosaic && tool != T::highlight;
            EXPECT_EQ(EditorTools::usesColor(tool, style), plain || (tool == T::mosaic && style == RedactStyle::solid));
            EXPECT_EQ(EditorTools::usesSize(tool, style), plain || (tool == T::mosaic && style != RedactStyle::solid));
        }
    }
}

TEST(Annotation, TranslatedMovesOnlyTheGeometry)
{
    const QColor red = S::color(PaletteColor::red);
    // Both sides of a pair get the same colour, size and style, so they differ in geometry alone.
    const auto mark = [&](Annotation::Kind kind) { return Annotation{std::move(kind), red, 2, RedactStyle::pixelate}; };
    const MarkRect r{1, 2, 3, 4};
    const MarkRect moved{6, -1, 3, 4};
    // The move is (5, -3): a rectangle's origin goes from (1, 2) to (6, -1) and its size stays. A
    // pencil moves point by point, an empty one stays empty, and text, step number and caption are
    // kept.
    const std::vector<std::pair<Annotation, Annotation>> cases{
        {mark(Annotation::Rectangle{r}), mark(Annotation::Rectangle{moved})},
        {mark(Annotation::Ellipse{r}), mark(Annotation::Ellipse{moved})},
        {mark(Annotation::Mosaic{r}), mark(Annotation::Mosaic{moved})},
        {mark(Annotation::Highlight{r}), mark(Annotation::Highlight{moved})},
        {mark(Annotation::Line{{0, 0}, {1, 1}}), mark(Annotation::Line{{5, -3}, {6, -2}})},
        {mark(Annotation::Arrow{{0, 0}, {1, 1}}), mark(Annotation::Arrow{{5, -3}, {6, -2}})},
        {mark(Annotation::Pencil{{{0, 0}, {2, 2}}}), mark(Annotation::Pencil{{{5, -3}, {7, -1}}})},
        {mark(Annotation::Pencil{}), mark(Annotation::Pencil{})},
        {mark(Annotation::Text{"t", {1, 1}}), mark(Annotation::Text{"t", {6, -2}})},
        {mark(Annotation::Step{4, {1, 1}, "cap"}), mark(Annotation::Step{4, {6, -2}, "cap"})},
    };
    for (const auto &[before, after] : cases) {
        EXPECT_EQ(before.translated(5, -3), after);
        EXPECT_EQ(before.translated(0, 0), before);
    }
    EXPECT_TRUE(mark(Annotation::Step{}).isStep());
    EXPECT_FALSE(mark(Annotation::Text{}).isStep());
}

TEST(MarkSpace, FlipsBetweenTheTwoSpaces)
{
    // In a space 100 high, y becomes 100 - y, so 30 turns into 70 and back.
    const MarkSpace space(100);
    EXPECT_EQ(space.toQt(MarkPoint{10, 30}), QPointF(10, 70));
    EXPECT_EQ(space.toMark(QPointF(10, 70)), (MarkPoint{10, 30}));
    // The top of a mark rectangle is its larger y.
    EXPECT_EQ(space.toQt(MarkRect{10, 20, 30, 40}), QRectF(10, 40, 30, 40));
    // Negative sizes describe the same area from its opposite corner: x from 40 back to 10, y from
    // 60 back to 20. The result must be normalized.
    EXPECT_EQ(space.toQt(MarkRect{40, 60, -30, -40}), QRectF(10, 40, 30, 40));
    EXPECT_EQ(space.toMark(QRectF(10, 40, 30, 40)), (MarkRect{10, 20, 30, 40}));
}
