/*
 * Cuts pairs of frames from synthetic pages at known row offsets, turns them into signatures and
 * checks what comparing the two yields. The expected shift is the difference of the two offsets,
 * so a frame cut at row 0 against one cut at row 50 must give 50. Bars laid over the frames stand
 * still while the page moves, which tests how fixed rows and columns are told from scrolling
 * content.
 */
#include "Scrolling/FrameSignature.h"
#include "SyntheticPage.h"

#include <gtest/gtest.h>

namespace {

PixelRows rowsOf(const QImage &image)
{
    // Borrows the image's memory, so the image must live as long as the rows are read.
    return {image.constBits(), image.bytesPerLine(), image.width(), image.height()};
}
FrameSignature signatureOf(const QImage &image) { return FrameSignature(rowsOf(image)); }

// Rows [from, from + count) of `image` replaced by rows of `bar` from its top.
QImage withRows(QImage image, int from, const QImage &bar)
{
    // Copies whole scan lines, so the bar needs the image's width and format. The image came by
    // value, and scanLine() detaches it from the caller's pixels.
    for (int y = 0; y < bar.height(); ++y)
        std::memcpy(image.scanLine(from + y), bar.constScanLine(y), size_t(image.bytesPerLine()));
    return image;
}

TEST(FrameSignature, FlatOrRepeatingContentGivesNoShift)
{
    const QImage flat = SyntheticPage::flatPage(400, 2000);
    EXPECT_FALSE(
        signatureOf(flat.copy(0, 1100, 400, 300)).verticalMatch(signatureOf(flat.copy(0, 1300, 400, 300)), 0, 0));
    const QImage periodic = SyntheticPage::periodicPage(400, 2000, 60);
    EXPECT_FALSE(
        signatureOf(periodic.copy(0, 0, 400, 300)).verticalMatch(signatureOf(periodic.copy(0, 40, 400, 300)), 0, 0));
}

TEST(FrameSignature, BottomBandCountsAsFooterOnlyWhenItDoesNotAlsoScroll)
{
    const QImage page = SyntheticPage::page(400, 2000);
    const QImage bar = SyntheticPage::view(page, 0, 20, {.footer = 20});
    const QImage earlier = withRows(page.copy(0, 0, 400, 300), 280, bar);
    const FrameSignature lhs = signatureOf(earlier);

    const auto match = lhs.verticalMatch(signatureOf(withRows(page.copy(0, 50, 400, 300), 280, bar)), 0, 0);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->shift, 50);
    EXPECT_EQ(match->footer, 20);

    // The same bar also where the earlier frame's bar has scrolled to: it may be content.
    const QImage later = withRows(withRows(page.copy(0, 50, 400, 300), 230, bar), 280, bar);
    // A shift of 50 carries the bar from row 280 to row 230, where it is found, so the rows at 280
    // no longer prove a footer.
    const auto scrolled = lhs.verticalMatch(signatureOf(later), 0, 0);
    ASSERT_TRUE(scrolled);
    EXPECT_EQ(scrolled->shift, 50);
    EXPECT_EQ(scrolled->footer, 0);
}

TEST(FrameSignature, FixedRowsCountFromFour)
{
    const QImage page = SyntheticPage::page(400, 2000);
    for (const int rows : {3, 4}) {
        const QImage header = SyntheticPage::view(page, 0, rows, {.header = rows});
        const QImage footer = SyntheticPage::view(page, 0, rows, {.footer = rows});
        const auto frame = [&](int offset) {
            return withRows(withRows(page.copy(0, offset, 400, 300), 0, header), 300 - rows, footer);
        };
        const auto match = signatureOf(frame(0)).verticalMatch(signatureOf(frame(70)), 0, 0);
        ASSERT_TRUE(match) << rows;
        EXPECT_EQ(match->shift, 70);
        EXPECT_EQ(match->footer, rows == 4 ? 4 : 0);
    }
}

TEST(FrameSignature, ScrollingColumnsTrimUnchangedColumnsOfTheBoundaryBands)
{
    // 320 columns: 10 per band. The side bars end 3 columns into bands 1 and 30.
    const QImage page = SyntheticPage::page(320, 1000);
    const SyntheticPage::Overlays bars{.leftBar = 13, .rightBar = 13};
    const FrameSignature earlier = signatureOf(SyntheticPage::view(page, 0, 300, bars));
    const FrameSignature later = signatureOf(SyntheticPage::view(page, 90, 300, bars));
    // Bands 0 and 31 are fixed. Columns 10 to 12 and 307 to 309 are unchanged too, which narrows
    // the range from 10..310 to 13..307, end excluded.
    EXPECT_EQ(later.scrollingColumns(1u | 1u << 31, earlier), (ColumnRange{13, 307}));
    // Band 5 lies inside the frame, so both edges stay.
    EXPECT_EQ(later.scrollingColumns(1u << 5, earlier), (ColumnRange{0, 320}));
    EXPECT_FALSE(later.scrollingColumns(0, earlier));
    EXPECT_FALSE(later.scrollingColumns(0xffffffffu, earlier));
}

TEST(FrameSignature, StillBandsAreFoundAndMatchedAround)
{
    const QImage page = SyntheticPage::page(800, 1000);
    const SyntheticPage::Overlays bars{.leftBar = 50, .rightBar = 25};
    const FrameSignature earlier = signatureOf(SyntheticPage::view(page, 0, 300, bars));
    const FrameSignature later = signatureOf(SyntheticPage::view(page, 80, 300, bars));
    const auto match = earlier.verticalMatch(later, 0, 0);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->shift, 80);
    // With 25 columns to a band, the left bar fills bands 0 and 1 and the right bar band 31.
    EXPECT_EQ(match->fixedBands, 1u | 1u << 1 | 1u << 31);
    EXPECT_FALSE(earlier.hasSamePixels(later, match->fixedBands));
    // The mask names bands to leave out: these frames differ just in the right bar, in band 31.
    EXPECT_TRUE(earlier.hasSamePixels(signatureOf(SyntheticPage::view(page, 0, 300, {.leftBar = 50})), 1u << 31));
}

TEST(FrameSignature, TextureOverAllBandsIsTheSignaturesOwn)
{
    // 500 columns do not divide evenly into 32 bands.
    const FrameSignature s = signatureOf(SyntheticPage::page(500, 200));
    std::vector<int> all(32);
    for (int k = 0; k < 32; ++k)
        all[size_t(k)] = k;
    EXPECT_EQ(s.textureIn(all), s.texture);
}

} // namespace
