#pragma once

#include <chrono>
#include <optional>
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>

// What the capture roads hand each other on the way from a picture to the clipboard or a file.

// A capture ready for output: `image` is delivered, `clean` goes to the history. Both are the same
// picture, dressed with the beautify style unless the style is plain.
struct ReadyShot {
    QImage clean;
    QImage image;
};

// What a delivery wrote: the PNG bytes when it produced them, so the history need not encode again.
struct Delivered {
    QByteArray png;
};

// The pixels of a finished selection, their pixels per point and the global region they show.
struct SelectionShot {
    QImage image;
    double scale = 1;
    QRectF region;
};

namespace Delivery {

// The region the history stores for a capture of `base` (global points): `base` itself while the
// delivered picture has the captured size, else a rectangle of the dressed picture's size in points
// centred on `base`. None without a base.
std::optional<QRectF> historyRegion(std::optional<QRectF> base, QSize captured, QSize clean, double scale);

// Pixels per point of a frozen screen picture `pixelWidth` wide on a screen `frameWidth` points wide
// (a screen reported narrower than one point counts as one point).
double frozenScale(int pixelWidth, double frameWidth);

// A window's part of the frozen picture of its screen (`frame`, global points): the window's region
// clipped to the screen, at `scale`. Throws CaptureFailure::windowGone when nothing of it is there.
SelectionShot frozenWindowShot(const QImage &frozen, QRectF frame, QRectF region, double scale);

// Whether the wait for an own window to redraw is over: a frame came on time (within two frame
// lengths) after at least 0.16 s, or 0.5 s have passed.
bool ownWindowSettled(std::chrono::nanoseconds interval, std::chrono::nanoseconds total,
                      std::chrono::nanoseconds frame);

} // namespace Delivery
