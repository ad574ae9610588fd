#include "Scrolling/AreaScale.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A column of grey pixels, one a row.
QImage column(const std::vector<int> &greys)
{
    QImage image(1, int(greys.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        image.setPixel(0, y, qRgb(greys[size_t(y)], greys[size_t(y)], greys[size_t(y)]));
    return image;
}

std::vector<int> greys(const QImage &image)
{
    std::vector<int> out(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        out[size_t(y)] = qGreen(image.pixel(0, y));
    return out;
}

} // namespace

// Each result row is the mean of the rows it covers, partly covered rows by their share: a thin
// line shrunk away still darkens its row.
TEST(AreaScale, EveryRowCountsByTheShareItCovers)
{
    struct Case {
        std::vector<int> source;
        int rows;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {{255, 255, 255, 0, 255, 255, 255, 255}, 2, {191, 255}},
        {{0, 90, 180}, 2, {30, 150}},
        {{10, 20, 30, 40}, 4, {10, 20, 30, 40}},
        {{40}, 3, {40, 40, 40}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(greys(AreaScale::scaled(column(c.source), QSize(1, c.rows))), c.expected) << c.source.size();
    EXPECT_TRUE(AreaScale::scaled(column({1, 2}), QSize(0, 1)).isNull());
}

// Squares of a run of images: a square may take rows of two images; the last ones take what is there.
TEST(AreaScale, BoxMeansSpanTheImagesOfARun)
{
    QImage top(3, 3, QImage::Format_RGB32), bottom(3, 2, QImage::Format_RGB32);
    top.fill(qRgb(100, 100, 100));
    top.setPixel(2, 2, qRgb(40, 40, 40));
    bottom.fill(qRgb(200, 200, 200));
    const QImage squares = AreaScale::boxMeans({top, QImage(), bottom}, 2);
    ASSERT_EQ(squares.size(), QSize(2, 3));
    EXPECT_EQ(squares.format(), QImage::Format_RGB32);
    const int expected[3][2] = {{100, 100}, {150, 120}, {200, 200}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(qGreen(squares.pixel(x, y)), expected[y][x]) << x << "," << y;
    EXPECT_TRUE(AreaScale::boxMeans({top, QImage(4, 1, QImage::Format_RGB32)}, 2).isNull());
}
