/*
 * Feeds invented pages to a ScrollStitcher frame by frame and checks its answer to each frame as
 * well as the picture that results. Scenarios list offsets and expected answers; a parameterised
 * test cuts a viewport for each step, hands it over in the X server's layout, and compares the
 * result with an image built independently from the frames that joined. Separate tests cover
 * crops, size limits and alpha, and the preview tests mostly compare live previews with a
 * reference. A stitcher carries its state from one add() to the next, so the order of frames
 * matters.
 */
#include "Scrolling/AreaScale.h"
#include "Scrolling/ScrollStitcher.h"
#include "SyntheticPage.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <sstream>

using Change = ScrollStitcher::Change;
using SyntheticPage::Overlays;

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace
// beside ScrollStitcher and not move into the unnamed one below.
void PrintTo(const Change &c, std::ostream *os)
{
    // Indexed by `kind`, so the names have to follow the order of the enumerators.
    static const char *const names[] = {"extended", "limit", "waiting", "reversed", "disconnected"};
    *os << names[c.kind];
    if (c.kind == Change::extended || c.kind == Change::limit)
        *os << "(" << c.height << ")";
}

namespace {

Change extended(int height) { return Change::extendedTo(height); }
Change limit(int height) { return Change::limitAt(height); }
const Change waiting{Change::waiting};
const Change reversed{Change::reversed};
const Change disconnected{Change::disconnected};

// Where the two images first differ, or empty when they are equal pixel for pixel.
std::string difference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size() || actual.format() != expected.format()) {
        std::ostringstream out;
        out << "size " << actual.width() << "x" << actual.height() << " format " << actual.format() << ", expected "
            << expected.width() << "x" << expected.height() << " format " << expected.format();
        return out.str();
    }
    // Compares just the pixel bytes, four to a pixel, because a scan line may be longer than its
    // pixels. All four bytes count, so a wrong alpha is a difference too.
    for (int y = 0; y < actual.height(); ++y)
        if (std::memcmp(actual.constScanLine(y), expected.constScanLine(y), size_t(actual.width()) * 4) != 0)
            return "row " + std::to_string(y) + " differs";
    return {};
}

// One frame: the page at `offset` with the scenario's overlays, or with other ones.
struct Step {
    int offset;
    Change expected;
    std::optional<Overlays> overlays = std::nullopt;
};

enum class Page { text, periodic, flat };

struct Scenario {
    const char *name = "";
    std::vector<Step> steps;
    Overlays overlays = {};
    int width = 800;
    int height = 600; // of a frame
    Page page = Page::text;
    // Has to reach the last offset plus the frame height, since QImage::copy() fills rows past the
    // end with zeroes. The height limit scenario needs 23,500 + 600 = 24,100 rows.
    int pageHeight = 4000;
    std::optional<QRectF> crop = std::nullopt; // frames then carry 40 pixels of other content around
    int keptLeft = 0, keptRight = 0; // columns left out of the image at each side
    // Columns of still bands inside the image: below the first frame they repeat its last row.
    std::optional<ColumnRange> stretched = std::nullopt;
};

void PrintTo(const Scenario &s, std::ostream *os) { *os << s.name; }

QImage pageOf(const Scenario &s)
{
    switch (s.page) {
    case Page::periodic: return SyntheticPage::periodicPage(s.width, s.pageHeight, 50);
    case Page::flat: return SyntheticPage::flatPage(s.width, s.pageHeight);
    case Page::text: break;
    }
    return SyntheticPage::page(s.width, s.pageHeight);
}

// The image a right stitch gives: each body row from the first joined frame that showed it above
// its footer, then the last joined frame's footer.
QImage expectedImage(const std::vector<std::pair<QImage, Step>> &joined, const Scenario &s)
{
    const auto footerOf = [&](const Step &step) {
        const Overlays &o = step.overlays.value_or(s.overlays);
        return o.footer + o.banner;
    };
    const Step &last = joined.back().second;
    const int lastFooter = joined.size() > 1 ? footerOf(last) : 0;
    const int body = last.offset + s.height - lastFooter;
    QImage out(s.width, body + lastFooter, PixelRows::format);
    size_t k = 0;
    for (int y = 0; y < body; ++y) {
        // `y` only grows, so `k` never has to go back. In FooterShrinks the first three frames
        // lose 60 rows to footer and banner and supply the body up to rows 540, 640 and 740; row
        // 740 then comes from the frame at 300, as its row 440. A single `if` would not do: after
        // scrolling back, the frame at 200 is joined twice, and both copies must be passed at
        // once.
        while (y >= joined[k].second.offset + s.height - footerOf(joined[k].second))
            ++k;
        std::memcpy(out.scanLine(y), joined[k].first.constScanLine(y - joined[k].second.offset), size_t(s.width) * 4);
    }
    for (int y = 0; y < lastFooter; ++y)
        std::memcpy(out.scanLine(body + y), joined.back().first.constScanLine(s.height - lastFooter + y),
                    size_t(s.width) * 4);
    // Has to run after the body is filled, because it overwrites what later frames put into these
    // columns. With columns 350 to 450, each row from 600 down gets 400 bytes of row 599.
    if (s.stretched)
        for (int y = s.height; y < body; ++y)
            std::memcpy(out.scanLine(y) + qsizetype(s.stretched->lower) * 4,
                        out.constScanLine(s.height - 1) + qsizetype(s.stretched->lower) * 4,
                        size_t(s.stretched->length()) * 4);
    return out.copy(s.keptLeft, 0, s.width - s.keptLeft - s.keptRight, out.height());
}

// Each frame is expected to extend the image to its own bottom edge: with a shift of 23 and a
// height of 600, the third frame sits at 46 and gives 646.
std::vector<Step> steadyScroll(int frames, int shift, int height, int first = 0)
{
    std::vector<Step> steps;
    steps.reserve(size_t(frames));
    for (int i = 0; i < frames; ++i)
        steps.push_back({first + i * shift, extended(height + (first + i * shift))});
    return steps;
}

// Frames of 64 × 600 moving 390 rows each reach 24,000 rows exactly; one row more is refused.
std::vector<Step> pastTheHeightLimit()
{
    std::vector<Step> steps = steadyScroll(61, 390, 600);
    steps.push_back({60 * 390 + 1, limit(24'000)});
    steps.push_back({60 * 390 + 100, limit(24'000)});
    return steps;
}

// A bar appears at the bottom after the first strips were merged and sealed.
std::vector<Step> footerAppearing()
{
    // These fifteen frames end at row 14 × 40 + 600 = 1160. The next one, at 600, has the bar in
    // its last 30 rows, so its body ends at 1170 and the bar fills the rows up to 1200.
    std::vector<Step> steps = steadyScroll(15, 40, 600);
    const Overlays bar{.footer = 30};
    steps.push_back({15 * 40, extended(600 + 15 * 40), bar});
    steps.push_back({16 * 40, extended(600 + 16 * 40), bar});
    steps.push_back({17 * 40, extended(600 + 17 * 40), bar});
    return steps;
}

class StitchScenario : public testing::TestWithParam<Scenario> {};

TEST_P(StitchScenario, StitchesThePageExactly)
{
    const Scenario &s = GetParam();
    const QImage page = pageOf(s);
    ScrollStitcher stitcher;
    std::vector<std::pair<QImage, Step>> joined;
    for (size_t i = 0; i < s.steps.size(); ++i) {
        const Step &step = s.steps[i];
        const QImage view = SyntheticPage::view(page, step.offset, s.height, step.overlays.value_or(s.overlays));
        // The stitcher gets a padded copy with the fourth byte 0, while the expected image is made
        // from the opaque view. The final comparison therefore also checks that padding stays out
        // and alpha is filled in.
        const QImage frame = SyntheticPage::x11Frame(view, 64, s.crop ? 40 : 0);
        // Fatal, because later answers depend on the frames before them and would fail only as a
        // consequence.
        ASSERT_EQ(stitcher.add(frame, s.crop), step.expected) << "frame " << i << " at " << step.offset;
        if (step.expected.kind == Change::extended)
            joined.emplace_back(view, step);
    }
    EXPECT_EQ(stitcher.leavesOutStillColumns(), s.keptLeft + s.keptRight > 0);
    const QImage image = stitcher.image();
    EXPECT_EQ(image.height(), stitcher.height());
    EXPECT_EQ(difference(image, expectedImage(joined, s)), "");
}

// A joined frame's expected height is its offset plus the frame height. The disconnected cases
// differ in cause: the jump from 150 to 600 leaves 150 shared rows, the periodic page fits a shift
// of 30 as well as one of 80, and the two flat views lie in different halves of the page. The
// fractional crop spans 40.4 to 839.6 and 40 to 639.5, which widens to exactly 800 × 600 inside
// the margin. Scenario names become test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Pages, StitchScenario,
    testing::Values(
        Scenario{.name = "SteadyScroll",
                 .steps = {{0, extended(600)}, {150, extended(750)}, {380, extended(980)}, {400, extended(1000)}}},
        Scenario{.name = "ManySmallStepsAreMergedAndSealed", .steps = steadyScroll(70, 23, 600)},
        Scenario{.name = "FixedHeaderAndFooter",
                 .steps = {{0, extended(600)}, {120, extended(720)}, {300, extended(900)}, {650, extended(1250)}},
                 .overlays = {.header = 40, .footer = 30}},
        Scenario{.name = "StillSideBarsAreLeftOut",
                 .steps = {{0, extended(600)}, {200, extended(800)}, {330, extended(930)}, {500, extended(1100)}},
                 .overlays = {.leftBar = 50, .rightBar = 25},
                 .keptLeft = 50,
                 .keptRight = 25},
        Scenario{.name = "StillPanelInTheMiddleKeepsTheFirstFramesLook",
                 .steps = {{0, extended(600)}, {150, extended(750)}, {390, extended(990)}, {500, extended(1100)}},
                 .overlays = {.middleBar = 100},
                 .stretched = ColumnRange{350, 450}},
        Scenario{.name = "ScrollBarThumbMoves",
                 .steps = {{0, extended(600)}, {100, extended(700)}, {250, extended(850)}, {600, extended(1200)}},
                 .overlays = {.scrollBar = 12}},
        Scenario{.name = "FooterShrinks",
                 .steps = {{0, extended(600)},
                           {100, extended(700)},
                           {200, extended(800)},
                           {300, extended(900), Overlays{.footer = 30}},
                           {400, extended(1000), Overlays{.footer = 30}}},
                 .overlays = {.footer = 30, .banner = 30}},
        Scenario{.name = "FooterAppearsAfterSealing", .steps = footerAppearing()},
        Scenario{.name = "RepeatedFrameWaits",
                 .steps = {{0, extended(600)}, {150, extended(750)}, {150, waiting}, {300, extended(900)}}},
        Scenario{.name = "ScrollingBackIsReversedUntilTheLastFrameReturns",
                 .steps = {{0, extended(600)},
                           {200, extended(800)},
                           {120, reversed},
                           {200, extended(800)},
                           {200, waiting},
                           {320, extended(920)}}},
        Scenario{.name = "JumpTooFarIsDisconnected",
                 .steps = {{0, extended(600)}, {150, extended(750)}, {600, disconnected}, {300, extended(900)}}},
        Scenario{.name = "CropIsWidenedToWholePixels",
                 .steps = {{0, extended(600)}, {170, extended(770)}},
                 .crop = QRectF(40.4, 40, 799.2, 599.5)},
        Scenario{.name = "HeightLimit", .steps = pastTheHeightLimit(), .width = 64, .pageHeight = 24'500},
        Scenario{.name = "PeriodicPageIsDisconnected",
                 .steps = {{0, extended(600)}, {30, disconnected}},
                 .page = Page::periodic},
        Scenario{
            .name = "FlatPageIsDisconnected", .steps = {{0, extended(600)}, {2500, disconnected}}, .page = Page::flat}),
    [](const testing::TestParamInfo<Scenario> &info) { return std::string(info.param.name); });

// The crop passes the frame on all four sides, from -20.5 to 879.5 across and from -10 to 690
// down, so clipping must leave the whole 800 × 600 view.
TEST(ScrollStitcher, CropPartlyOutsideIsClipped)
{
    const QImage view = SyntheticPage::view(SyntheticPage::page(800, 700), 0, 600);
    ScrollStitcher stitcher;
    EXPECT_EQ(stitcher.add(SyntheticPage::x11Frame(view), QRectF(-20.5, -10, 900, 700)), extended(600));
    EXPECT_EQ(difference(stitcher.image(), view), "");
}

TEST(ScrollStitcher, UnusableFramesWaitAndLeaveTheStitcherEmpty)
{
    const QImage view = SyntheticPage::view(SyntheticPage::page(800, 700), 0, 600);
    const QImage frame = SyntheticPage::x11Frame(view);
    struct Case {
        const char *name;
        QImage frame;
        std::optional<QRectF> crop;
    };
    // A width of 31 has to wait, while FirstFrameLimits gets past that check with 32. The crop
    // starting at row 537 asks for 400 rows but the frame ends at 600, so 63 remain: the size must
    // be judged after clipping.
    const Case cases[] = {
        {"other pixel format", frame.convertToFormat(QImage::Format_RGB888), std::nullopt},
        {"31 columns", frame.copy(0, 0, 31, 600), std::nullopt},
        {"63 rows", frame.copy(0, 0, 800, 63), std::nullopt},
        {"crop 31 wide", frame, QRectF(0, 0, 31, 100)},
        {"crop 63 tall once clipped", frame, QRectF(0, 537, 800, 400)},
        {"crop outside", frame, QRectF(900, 0, 100, 100)},
        {"empty crop", frame, QRectF(10, 10, 0, 0)},
        {"crop not finite", frame, QRectF(0, 0, std::numeric_limits<double>::infinity(), 100)},
        {"crop not a number", frame, QRectF(std::nan(""), 0, 100, 100)},
    };
    ScrollStitcher stitcher;
    for (const Case &c : cases)
        EXPECT_EQ(stitcher.add(c.frame, c.crop), waiting) << c.name;
    EXPECT_TRUE(stitcher.image().isNull());
    EXPECT_EQ(stitcher.add(frame), extended(600));
}

TEST(ScrollStitcher, FirstFrameLimits)
{
    // Uninitialised pixels will do: a refused frame is never read.
    ScrollStitcher stitcher;
    EXPECT_EQ(stitcher.add(QImage(32, 24'001, QImage::Format_RGB32)), limit(0));
    // 6,000 × 6,001 makes 36,006,000 pixels, refused although the height alone is far below
    // 24,000. The frame accepted below has exactly 36,000,000 pixels and 24,000 rows, so both
    // values are still allowed.
    EXPECT_EQ(stitcher.add(QImage(6'000, 6'001, QImage::Format_RGB32)), limit(0));
    QImage largest(1'500, 24'000, QImage::Format_RGB32);
    largest.fill(Qt::white);
    EXPECT_EQ(stitcher.add(largest), extended(24'000));
    EXPECT_EQ(stitcher.image().size(), QSize(1'500, 24'000));
}

TEST(ScrollStitcher, FrameOfAnotherSizeIsDisconnectedUntilTheSizeReturns)
{
    const QImage page = SyntheticPage::page(800, 2000);
    ScrollStitcher stitcher;
    ASSERT_EQ(stitcher.add(SyntheticPage::x11Frame(SyntheticPage::view(page, 0, 600))), extended(600));
    EXPECT_EQ(stitcher.add(SyntheticPage::x11Frame(SyntheticPage::view(page, 100, 500))), disconnected);
    // Repeating the shorter frame shows that it did not become the new reference. The next frame,
    // at 200, is still matched with the first one at 0 and gives 200 + 600 = 800.
    EXPECT_EQ(stitcher.add(SyntheticPage::x11Frame(SyntheticPage::view(page, 100, 500))), disconnected);
    EXPECT_EQ(stitcher.add(SyntheticPage::x11Frame(SyntheticPage::view(page, 200, 600))), extended(800));
}

// Images stacked top to bottom.
QImage stacked(std::initializer_list<QImage> parts)
{
    int height = 0;
    for (const QImage &part : parts)
        height += part.height();
    // Rows are copied at this image's stride, so the parts must share the first one's width and
    // have 32 bits a pixel.
    QImage out(parts.begin()->width(), height, PixelRows::format);
    int y = 0;
    for (const QImage &part : parts)
        for (int row = 0; row < part.height(); ++row)
            std::memcpy(out.scanLine(y++), part.constScanLine(row), size_t(out.bytesPerLine()));
    return out;
}

TEST(ScrollStitcher, FooterThatScrollsAwayFurtherThanTheBodyIsBridgedByItsTop)
{
    // A 250-row bar stays put for two frames, then scrolls up by 380 rows like content: the 30 rows
    // that came between were never seen above it.
    const QImage bar = SyntheticPage::pageRows(800, 5000, 250, 2);
    const QImage below = SyntheticPage::pageRows(800, 9000, 380, 3);
    const QImage first = stacked({SyntheticPage::pageRows(800, 0, 350), bar});
    const QImage second = stacked({SyntheticPage::pageRows(800, 100, 350), bar});
    // The bar started at row 350 and moves up by 380, which cuts off its first 30 rows; 380 new
    // rows fill the rest of the frame.
    const QImage third = stacked({bar.copy(0, 30, 800, 220), below});
    ScrollStitcher stitcher;
    ASSERT_EQ(stitcher.add(SyntheticPage::x11Frame(first)), extended(600));
    ASSERT_EQ(stitcher.add(SyntheticPage::x11Frame(second)), extended(700));
    ASSERT_EQ(stitcher.add(SyntheticPage::x11Frame(third)), extended(1080));
    // 450 body rows, the whole 250-row bar and 380 rows below it make 1080. The bar's first 30
    // rows can come only from the earlier frames.
    EXPECT_EQ(difference(stitcher.image(), stacked({SyntheticPage::pageRows(800, 0, 450), bar, below})), "");
}

// Frames of a depth-32 window carry their own alpha, which is kept.
TEST(ScrollStitcher, PremultipliedFramesKeepTheirAlpha)
{
    QImage page = SyntheticPage::page(100, 400);
    for (int y = 0; y < page.height(); ++y)
        reinterpret_cast<QRgb *>(page.scanLine(y))[99] = qRgba(0, 0, 0, y % 2 ? 0 : 128);
    ScrollStitcher stitcher;
    // Passed in the page's own format, because x11Frame() would zero the alpha under test. The
    // shift of 60 rows brings the second frame's end to row 260.
    ASSERT_EQ(stitcher.add(page.copy(0, 0, 100, 200)), extended(200));
    ASSERT_EQ(stitcher.add(page.copy(0, 60, 100, 200)), extended(260));
    EXPECT_EQ(difference(stitcher.image(), page.copy(0, 0, 100, 260)), "");
}

// --- previews

struct Capture {
    QImage page;
    std::vector<QImage> frames;
};

// 40 frames of 800 × 600 moving 37 rows each: two sealed strips and an unsealed tail.
Capture longCapture()
{
    Capture c{SyntheticPage::page(800, 3000), {}};
    for (int i = 0; i < 40; ++i)
        c.frames.push_back(SyntheticPage::x11Frame(SyntheticPage::view(c.page, i * 37, 600)));
    return c;
}

TEST(ScrollStitcherPreview, IsNeverEnlargedAndNeedsAUsableSize)
{
    const QImage page = SyntheticPage::page(800, 2000);
    ScrollStitcher stitcher;
    EXPECT_TRUE(stitcher.preview(QSize(200, 200)).isNull());
    stitcher.add(SyntheticPage::x11Frame(SyntheticPage::view(page, 0, 600)));
    stitcher.add(SyntheticPage::x11Frame(SyntheticPage::view(page, 250, 600)));
    EXPECT_TRUE(stitcher.preview(QSize(0, 500)).isNull());
    EXPECT_TRUE(stitcher.preview(QSize(500, 0)).isNull());
    EXPECT_EQ(difference(stitcher.preview(QSize(5000, 5000)), stitcher.image()), "");
    // The image is 800 × 850. A width of 200 gives a height of 212.5, rounded to 213; in the next
    // check the height of 85 binds and gives a width of 80.
    EXPECT_EQ(stitcher.preview(QSize(200, 5000)).size(), QSize(200, 213));
    EXPECT_EQ(stitcher.preview(QSize(800, 85)).size(), QSize(80, 85));
}

TEST(ScrollStitcherPreview, ShowsOnlyTheKeptColumnsAtTheFullWidth)
{
    const QImage page = SyntheticPage::page(800, 2000);
    const Overlays sideBars{.leftBar = 50, .rightBar = 25};
    ScrollStitcher stitcher;
    stitcher.add(SyntheticPage::x11Frame(SyntheticPage::view(page, 0, 600, sideBars)));
    ASSERT_EQ(stitcher.add(SyntheticPage::x11Frame(SyntheticPage::view(page, 200, 600, sideBars))), extended(800));
    ASSERT_TRUE(stitcher.leavesOutStillColumns());
    // 800 - 50 - 25 = 725 columns are kept and the image is 800 high, so a width of 181 gives 800
    // × 181 / 725 = 199.7, rounded to 200. A scale taken from all 800 columns would give 181
    // instead.
    const QImage preview = stitcher.preview(QSize(181, 1000));
    EXPECT_EQ(preview.width(), 181);
    EXPECT_EQ(preview.height(), 200);
    EXPECT_EQ(stitcher.preview(QSize(725, 800)).size(), QSize(725, 800)); // the kept columns at their own size
}

// Mean difference of the colour channels, 0-255.
double meanDifference(const QImage &a, const QImage &b)
{
    // All four bytes of a pixel are summed and counted, so a fourth byte equal in both images
    // lowers the mean: a grey difference of 4 everywhere gives 3. Both images must have the same
    // size.
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 4; ++x)
            sum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
    return double(sum) / (double(a.width()) * a.height() * 4);
}

TEST(ScrollStitcherPreview, GrowingCacheLooksLikeOneDrawnAtOnce)
{
    const Capture c = longCapture();
    ScrollStitcher live, once;
    for (const QImage &frame : c.frames) {
        ASSERT_EQ(live.add(frame).kind, Change::extended);
        // The result is dropped; the call is there to make the preview follow each step of growth.
        // `once` gets no such call, so it draws everything at the end.
        live.preview(QSize(180, 1068));
        once.add(frame);
    }
    // The image is now 800 × 2043, so the width of 180 binds and the previews are 460 rows high.
    // The scale has therefore been the same since the first frame.
    const QImage cached = live.preview(QSize(180, 1068)), fresh = once.preview(QSize(180, 1068));
    ASSERT_EQ(cached.size(), fresh.size());
    EXPECT_LT(meanDifference(cached, fresh), 2.0);
    // And both look like the page itself scaled down.
    const QImage scaled =
        c.page.copy(0, 0, 800, live.height()).scaled(cached.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(meanDifference(cached, scaled), 12.0);
}

TEST(ScrollStitcherPreview, ShortenedSealedStripIsDrawnAgain)
{
    // 15 frames seal the first strip; a bar then appears at the bottom and the body loses its rows.
    const QImage page = SyntheticPage::page(800, 3000);
    const Overlays bar{.footer = 30};
    std::vector<QImage> frames;
    frames.reserve(18);
    for (int i = 0; i < 18; ++i)
        frames.push_back(SyntheticPage::x11Frame(SyntheticPage::view(page, i * 40, 600, i >= 15 ? bar : Overlays{})));
    ScrollStitcher live, once;
    for (const QImage &frame : frames) {
        ASSERT_EQ(live.add(frame).kind, Change::extended);
        live.preview(QSize(180, 400));
        once.add(frame);
    }
    // Equality is exact here: anything `live` kept from before the bar appeared would show up as a
    // difference. The final height is 1280 × 180 / 800 = 288, below 400, so the width binds
    // throughout and no change of scale forces a redraw.
    EXPECT_EQ(difference(live.preview(QSize(180, 400)), once.preview(QSize(180, 400))), "");
}

// How far `preview` strays from `expected`: the largest channel difference of any pixel and the
// largest mean difference of any row.
struct Stray {
    int pixel = 0;
    double row = 0;
};

Stray stray(const QImage &preview, const QImage &expected)
{
    // Each measure finds what the other can miss: one bad pixel hardly moves the mean of its row,
    // while a misplaced row may stay moderate in every pixel and still raise the mean.
    Stray s;
    for (int y = 0; y < preview.height(); ++y) {
        qint64 sum = 0;
        for (int x = 0; x < preview.width() * 4; ++x) {
            const int d = std::abs(int(preview.constScanLine(y)[x]) - int(expected.constScanLine(y)[x]));
            s.pixel = std::max(s.pixel, d);
            sum += d;
        }
        s.row = std::max(s.row, double(sum) / (preview.width() * 4));
    }
    return s;
}

// After every frame the live preview is the stitched picture itself scaled down, whatever the
// fitting size: a panel whose height binds shrinks it further as the capture grows, and every row
// of the picture must still be there.
TEST(ScrollStitcherPreview, IsAlwaysTheStitchedPictureScaledDown)
{
    const QImage page = SyntheticPage::page(400, 3000);
    const Overlays bar{.footer = 12};
    // The image is 400 wide and grows from 300 to 69 × 31 + 300 = 2439 rows. The first box's
    // height starts to bind near 2373 rows, the second's near 667 and the third's near 950. Until
    // then the width fixes the scale; afterwards each new frame shrinks the preview, so both
    // phases and the change between them are covered.
    for (const QSize fitting : {QSize(90, 534), QSize(90, 150), QSize(173, 411)}) {
        SCOPED_TRACE(fitting.width() * 10000 + fitting.height());
        ScrollStitcher stitcher;
        for (int i = 0; i < 70; ++i) {
            ASSERT_EQ(stitcher.add(SyntheticPage::x11Frame(SyntheticPage::view(page, i * 31, 300, bar))).kind,
                      Change::extended);
            const QImage preview = stitcher.preview(fitting);
            const QImage expected = AreaScale::scaled(stitcher.image(), preview.size());
            ASSERT_FALSE(preview.isNull());
            ASSERT_EQ(preview.format(), expected.format());
            EXPECT_TRUE(preview.width() == fitting.width() || preview.height() == fitting.height());
            const Stray s = stray(preview, expected);
            EXPECT_LE(s.row, 12.0) << "frame " << i << " " << preview.width() << "x" << preview.height();
            EXPECT_LE(s.pixel, 64) << "frame " << i;
            // The checks above are not fatal, so without this one bad row could be reported again
            // for each later frame. The next box is still tried.
            if (s.row > 12.0)
                break;
        }
    }
}

} // namespace
