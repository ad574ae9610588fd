#pragma once

// A capture-like picture for the benchmarks that draw over or around captures.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace BenchPictures {

// A capture-like picture: a sky ramp, panels with rows of dark "words", and a noisy photo area.
inline QImage capture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient ramp(0, 0, size.width(), size.height());
    ramp.setColorAt(0, QColor(30, 80, 140));
    ramp.setColorAt(1, QColor(200, 120, 90));
    p.fillRect(image.rect(), ramp);
    quint32 state = 7;
    const auto next = [&state](int n) {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % quint32(n));
    };
    for (int panel = 0; panel < 6; ++panel) {
        const QRect frame(next(size.width() / 2), next(size.height() / 2), size.width() / 3, size.height() / 3);
        p.fillRect(frame, QColor(245, 245, 247));
        for (int y = frame.top() + 40; y < frame.bottom() - 20; y += 30)
            for (int x = frame.left() + 30; x < frame.right() - 80; x += 20 + next(60))
                p.fillRect(QRect(x, y, 10 + next(50), 14), QColor(40, 40, 50));
    }
    p.end();
    for (int y = size.height() * 2 / 3; y < size.height() * 5 / 6; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = size.width() / 10; x < size.width() / 3; ++x)
            line[x] = qRgb(next(256), next(256), next(256));
    }
    return image;
}

} // namespace BenchPictures
