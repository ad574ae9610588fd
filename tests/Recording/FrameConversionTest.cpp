/*
 * Checks picture conversion in both directions: decoded YUV frames to QImage, and QImage to the
 * YUV 4:2:0 planes an encoder takes. The first test feeds striped grey frames through toImage into
 * memory the test owns, then looks for stray bytes at row starts and behind the last row. The
 * other two fill an image, run toYuv420 and compare the planes with expected numbers, first from a
 * table of plain colours, then from the BT.709 formula worked out in floating point for each
 * pixel.
 */
#include "RecordingExport/FrameConversion.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Grey rows, each its own level, so a row whose first pixels were written by the row above shows.
FrameConversion::Frame stripedFrame(int width, int height)
{
    FrameConversion::Frame f(av_frame_alloc());
    // Size and format have to be set before av_frame_get_buffer, which works out the planes from
    // them.
    f->width = width;
    f->height = height;
    f->format = AV_PIX_FMT_YUV420P;
    // Full range with neutral chroma of 128 makes luma equal to the grey level, so the test can
    // compare green directly with the value written here.
    f->color_range = AVCOL_RANGE_JPEG;
    f->colorspace = AVCOL_SPC_BT709;
    EXPECT_EQ(av_frame_get_buffer(f.get(), 0), 0);
    // Neighbouring rows differ by 37 levels, or by 143 where the modulo wraps: rows 0, 1 and 5 get
    // 40, 77 and 45. Both gaps are far above the tolerance of 2 used later.
    for (int y = 0; y < height; ++y)
        std::memset(f->data[0] + ptrdiff_t(y) * f->linesize[0], 40 + (y * 37) % 180, size_t(width));
    // Chroma sides round up, so a width of 333 has 167 samples in a row.
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < (height + 1) / 2; ++y)
            std::memset(f->data[p] + ptrdiff_t(y) * f->linesize[p], 128, size_t((width + 1) / 2));
    return f;
}

} // namespace

// Widths that are not whole groups of 8 pixels are where the scaler writes past a row's end.
TEST(FrameConversion, WritesOnlyInsideTheImageAtEveryWidth)
{
    // Modulo 8 these widths leave 2, 1, 0 and 5 pixels, so 1920 is the one without a tail.
    for (const int width : {1786, 1785, 1920, 333}) {
        SCOPED_TRACE(width);
        const int height = 48;
        const FrameConversion::Frame frame = stripedFrame(width, height);
        // A caller's image with rows of exactly its width, and a guard after its last row.
        const size_t bytes = size_t(width) * 4 * height;
        std::vector<uchar> memory(bytes + 64, 0xAB);
        // The image wraps `memory` without owning it, and its rows have no padding: bytes written
        // past one row land in the first pixels of the next, and past the last row in the guard.
        QImage into(memory.data(), width, height, qsizetype(width) * 4, QImage::Format_ARGB32_Premultiplied);
        FrameConversion::Converter converter(0);
        for (const QSize size : {QSize(width, height), QSize(width / 2 + 1, height / 2 + 1)}) {
            const QImage image = FrameConversion::toImage(converter, frame.get(), size, into);
            ASSERT_EQ(image.size(), size);
            // Levels are compared at full size only, since scaling down to about half blends
            // neighbouring stripes.
            if (size.width() == width)
                for (int y = 0; y < height; ++y) {
                    const int level = 40 + (y * 37) % 180;
                    for (const int x : {0, 1, 6, width - 1})
                        ASSERT_NEAR(qGreen(image.pixel(x, y)), level, 2) << "row " << y << " x " << x;
                }
        }
        for (size_t i = bytes; i < memory.size(); ++i)
            ASSERT_EQ(memory[i], 0xAB) << "written past the image";
    }
}

TEST(FrameConversion, EncoderPlanesAreLimitedRangeBt709WithChromaAveragedOverEachBlock)
{
    struct Case {
        const char *name;
        QRgb top, bottom; // rows of a 4×2 image
        int yTop, yBottom, u, v;
    };
    // Luma is 16 + 219 × weight for a full primary: red gives 16 + 219 × 0.2126 = 62.6, so 63. In
    // the mixed case each chroma value is the mean of the two plain ones: u = (102 + 240) / 2 =
    // 171, v = (240 + 118) / 2 = 179.
    const Case cases[] = {
        {"black", qRgb(0, 0, 0), qRgb(0, 0, 0), 16, 16, 128, 128},
        {"white", qRgb(255, 255, 255), qRgb(255, 255, 255), 235, 235, 128, 128},
        {"red", qRgb(255, 0, 0), qRgb(255, 0, 0), 63, 63, 102, 240},
        {"green", qRgb(0, 255, 0), qRgb(0, 255, 0), 173, 173, 42, 26},
        {"blue", qRgb(0, 0, 255), qRgb(0, 0, 255), 32, 32, 240, 118},
        {"red over blue", qRgb(255, 0, 0), qRgb(0, 0, 255), 63, 32, 171, 179},
    };
    // Wide enough for whole vector blocks and a tail after them.
    const int width = 36;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage rgb(width, 2, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < width; ++x) {
            rgb.setPixel(x, 0, c.top);
            rgb.setPixel(x, 1, c.bottom);
        }
        FrameConversion::Frame yuv(av_frame_alloc());
        yuv->width = width;
        yuv->height = 2;
        yuv->format = AV_PIX_FMT_YUV420P;
        ASSERT_EQ(av_frame_get_buffer(yuv.get(), 0), 0);
        FrameConversion::toYuv420(rgb, yuv.get());
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(yuv->data[0][x], c.yTop) << x;
            EXPECT_EQ(yuv->data[0][yuv->linesize[0] + x], c.yBottom) << x;
        }
        for (int x = 0; x < width / 2; ++x) {
            EXPECT_EQ(yuv->data[1][x], c.u) << x;
            EXPECT_EQ(yuv->data[2][x], c.v) << x;
        }
    }
}

// Every pixel its own colour, odd sides: a pixel or block landing in another's place shows.
TEST(FrameConversion, EncoderPlanesFollowTheColourFormulaPixelForPixel)
{
    // Odd sides give 27 × 4 chroma blocks, the last column and row of which reach past the image.
    const int width = 53, height = 7;
    QImage rgb(width, height, QImage::Format_RGB32);
    std::mt19937 random(5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.setPixel(x, y, qRgb(int(random() % 256), int(random() % 256), int(random() % 256)));
    FrameConversion::Frame yuv(av_frame_alloc());
    yuv->width = width;
    yuv->height = height;
    yuv->format = AV_PIX_FMT_YUV420P;
    ASSERT_EQ(av_frame_get_buffer(yuv.get(), 0), 0);
    FrameConversion::toYuv420(rgb, yuv.get());
    const double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
    auto lumaOf = [&](QRgb p) { return kr * qRed(p) + kg * qGreen(p) + kb * qBlue(p); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_NEAR(yuv->data[0][y * yuv->linesize[0] + x], 16 + lumaOf(rgb.pixel(x, y)) * 219 / 255, 0.51)
                << x << ", " << y;
    for (int cy = 0; cy < (height + 1) / 2; ++cy)
        for (int cx = 0; cx < (width + 1) / 2; ++cx) {
            double r = 0, g = 0, b = 0;
            for (const QPoint at : {QPoint(2 * cx, 2 * cy), QPoint(2 * cx + 1, 2 * cy), QPoint(2 * cx, 2 * cy + 1),
                                    QPoint(2 * cx + 1, 2 * cy + 1)}) {
                // Clamping repeats the edge pixel: block column 26 covers x 52 and 53, and 53
                // becomes 52. The corner block counts one pixel four times.
                const QRgb p = rgb.pixel(std::min(at.x(), width - 1), std::min(at.y(), height - 1));
                r += qRed(p) / 4.0;
                g += qGreen(p) / 4.0;
                b += qBlue(p) / 4.0;
            }
            const double luma = kr * r + kg * g + kb * b;
            // The division brings the colour difference to ±127.5 and 224 / 255 to ±112, so chroma
            // spans 16 to 240. The 0.51 allows rounding to the nearest integer and little more.
            EXPECT_NEAR(yuv->data[1][cy * yuv->linesize[1] + cx], 128 + (b - luma) / (2 * (1 - kb)) * 224 / 255, 0.51)
                << cx << ", " << cy;
            EXPECT_NEAR(yuv->data[2][cy * yuv->linesize[2] + cx], 128 + (r - luma) / (2 * (1 - kr)) * 224 / 255, 0.51)
                << cx << ", " << cy;
        }
}
