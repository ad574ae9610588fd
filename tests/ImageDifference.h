#pragma once
// How far two pictures of one size are apart: the mean and the largest difference of any channel,
// compared premultiplied.
#include <algorithm>
#include <cstdlib>
#include <QImage>
#include <utility>

inline std::pair<double, int> imageDifference(const QImage &a, const QImage &b)
{
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    int most = 0;
    for (int y = 0; y < pa.height(); ++y)
        for (int i = 0; i < pa.width() * 4; ++i) {
            const int d = std::abs(pa.constScanLine(y)[i] - pb.constScanLine(y)[i]);
            sum += d;
            most = std::max(most, d);
        }
    return {sum / (pa.width() * pa.height() * 4.0), most};
}
