/*
 * Pins down how CanvasLayout turns a source size, a look and an export resolution into a canvas
 * size and the content rectangle on it. The first tests cover plain sizes, the middle ones run
 * CanvasLayout::make with and without a backdrop and with automatic and fixed ratios, and the last
 * covers the choice of codec. Canvas sizes are compared exactly, being whole numbers, while padded
 * content goes through expectRect.
 */
#include "Recording/CanvasLayout.h"

#include <gtest/gtest.h>

namespace {

RecordingLook look(const QString &background, CanvasRatio ratio, double padding)
{
    RecordingLook l;
    l.background = background;
    l.ratio = ratio;
    l.padding = padding;
    return l;
}

// Compares with a tolerance because padded sizes come from products such as 1920 * 0.84, which
// binary floating point does not hold exactly.
void expectRect(const QRectF &r, const QRectF &expected)
{
    EXPECT_NEAR(r.x(), expected.x(), 1e-9);
    EXPECT_NEAR(r.y(), expected.y(), 1e-9);
    EXPECT_NEAR(r.width(), expected.width(), 1e-9);
    EXPECT_NEAR(r.height(), expected.height(), 1e-9);
}

} // namespace

TEST(CanvasLayout, FixedSizes)
{
    struct Case {
        double aspect, shortSide;
        QSizeF size;
    };
    // The short side is an upper bound, since the long side stops at 16:9 of it. Aspect 2 at 1080
    // would need 2160 across, so it is held to 1920 and the height drops to 960; 0.5 mirrors that.
    const std::vector<Case> table = {
        {16.0 / 9, 1080, {1920, 1080}}, {2, 1080, {1920, 960}},  {0.5, 1080, {960, 1920}},
        {9.0 / 16, 720, {720, 1280}},   {1, 2160, {2160, 2160}}, {4.0 / 3, 720, {960, 720}},
    };
    for (const Case &c : table)
        EXPECT_EQ(CanvasLayout::size(c.aspect, c.shortSide), c.size) << c.aspect << " at " << c.shortSide;
}

TEST(CanvasLayout, ExportSizesPerRatioAndResolution)
{
    const std::vector<std::pair<CanvasRatio, std::vector<QSizeF>>> table = {
        // uhd, fullHD, hd
        {CanvasRatio::wide, {{3840, 2160}, {1920, 1080}, {1280, 720}}},
        {CanvasRatio::standard, {{2880, 2160}, {1440, 1080}, {960, 720}}},
        {CanvasRatio::square, {{2160, 2160}, {1080, 1080}, {720, 720}}},
        {CanvasRatio::portraitStandard, {{2160, 2880}, {1080, 1440}, {720, 960}}},
        {CanvasRatio::tall, {{2160, 3840}, {1080, 1920}, {720, 1280}}},
    };
    // Must stay in the column order of the table, because one index picks both the resolution and
    // the expected size.
    const std::vector<ExportResolution> resolutions{ExportResolution::uhd, ExportResolution::fullHD,
                                                    ExportResolution::hd};
    for (const auto &[ratio, sizes] : table) {
        for (size_t i = 0; i < resolutions.size(); ++i) {
            // The source is 16:10, which is none of the ratios in the table, so a canvas that
            // followed the source would fail.
            const CanvasLayout layout =
                CanvasLayout::make(QSizeF(2560, 1600), look("color:white", ratio, 0.08), resolutions[i]);
            EXPECT_EQ(layout.canvas, sizes[i])
                << ratio.rawValue().toStdString() << " " << resolutions[i].rawValue().toStdString();
        }
    }
}

TEST(CanvasLayout, WithoutBackdropTheContentFillsACanvasOfTheSourceAspect)
{
    // Asks for a square with padding on purpose: with the background "none" both are ignored.
    const RecordingLook bare = look("none", CanvasRatio::square, 0.08);
    const CanvasLayout tiny = CanvasLayout::make(QSizeF(1, 1), bare, ExportResolution::hd);
    EXPECT_EQ(tiny.canvas, QSizeF(720, 720));
    EXPECT_EQ(tiny.content, QRectF(0, 0, 720, 720));
    // 1920 * 1440 / 3440 is 803.7, which goes to the even number 804.
    const CanvasLayout wide = CanvasLayout::make(QSizeF(3440, 1440), bare, ExportResolution::fullHD);
    EXPECT_EQ(wide.canvas, QSizeF(1920, 804));
    EXPECT_EQ(wide.content, QRectF(0, 0, 1920, 804));
    // At original size the long side is capped: 10000 becomes 8192, and a tenth of that, 819.2,
    // goes to the even 820.
    EXPECT_EQ(CanvasLayout::make(QSizeF(10000, 1000), bare, ExportResolution::original).canvas, QSizeF(8192, 820));
}

TEST(CanvasLayout, AutomaticRatioSurroundsTheSourceWithAnEqualMargin)
{
    const RecordingLook automatic = look("image:photo.01-light-sky", CanvasRatio::automatic, 0.08);
    // The margin is 0.08 of the canvas height, 86.4, which leaves 0.84 of it for the source. The
    // width is 1612.8 + 2 * 86.4 = 1785.6, so 1786. The content's origin is rounded to whole
    // pixels, 86.6 to 87 and 86.4 to 86, but its size is not.
    const CanvasLayout preview = CanvasLayout::make(QSizeF(1920, 1080), automatic, ExportResolution::fullHD);
    EXPECT_EQ(preview.canvas, QSizeF(1786, 1080));
    expectRect(preview.content, QRectF(87, 86, 1920 * 0.84, 1080 * 0.84));

    // Here the source keeps its size and the canvas grows round it: 1080 / 0.84 = 1285.7 gives
    // 1286, and the margin is (1286 - 1080) / 2 = 103.
    const CanvasLayout original = CanvasLayout::make(QSizeF(1920, 1080), automatic, ExportResolution::original);
    EXPECT_EQ(original.canvas, QSizeF(2126, 1286));
    expectRect(original.content, QRectF(103, 103, 1920, 1080));
}

TEST(CanvasLayout, FixedRatioFitsTheSourceInsideThePadding)
{
    const CanvasLayout layout =
        CanvasLayout::make(QSizeF(1000, 1000), look("color:white", CanvasRatio::wide, 0.02), ExportResolution::fullHD);
    EXPECT_EQ(layout.canvas, QSizeF(1920, 1080));
    // The padding is 0.02 * 1080 = 21.6, so the square is 1036.8 wide and starts at (1920 -
    // 1036.8) / 2 = 441.6, rounded to 442.
    expectRect(layout.content, QRectF(442, 22, 1080 - 2 * 21.6, 1080 - 2 * 21.6));

    // The source-sized canvas never enlarges the source.
    const CanvasLayout small =
        CanvasLayout::make(QSizeF(400, 300), look("color:white", CanvasRatio::tall, 0.1), ExportResolution::original);
    EXPECT_LE(small.content.width(), 400);
    // 4:2:0 video shares one chroma sample among 2 × 2 pixels, so both sides have to be even.
    EXPECT_EQ(int(small.canvas.width()) % 2, 0);
    EXPECT_EQ(int(small.canvas.height()) % 2, 0);
}

TEST(CanvasLayout, CodecFollowsTheCanvasSize)
{
    // The pixel count alone does not decide: 2400 × 2400 has 5.8 million pixels and needs HEVC,
    // while 4096 × 2304 has 9.4 million and does not.
    const std::vector<std::pair<QSizeF, bool>> table = {
        {{3840, 2160}, false}, {{4096, 2304}, false}, {{4098, 1000}, true}, {{2400, 2400}, true}};
    for (const auto &[canvas, hevc] : table)
        EXPECT_EQ((CanvasLayout{canvas, QRectF()}.usesHEVC()), hevc) << canvas.width() << "x" << canvas.height();
}
