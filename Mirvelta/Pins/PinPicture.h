#pragma once

#include <QImage>
#include <QSize>

// What a pin shows: its one full-size picture and, while it is shown at half its size or smaller,
// one copy scaled to the size it is shown at, made again only when that size changes. Shown
// larger, the picture itself is drawn and the painter scales it.
class PinPicture {
public:
    explicit PinPicture(QImage image = {});

    const QImage &image() const { return m_image; }
    // What to draw into `pixels` device pixels.
    const QImage &at(QSize pixels);

private:
    QImage m_image;
    QImage m_scaled;
};
