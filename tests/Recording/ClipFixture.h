#pragma once

#include <QImage>
#include <QString>

// A small raw movie like the recorder's: H.264 in a fragmented QuickTime file, a fragment a second,
// frames at `fps`, each showing its own index as a barcode (see `barcode`), with sine-tone sound
// tracks interleaved.
namespace ClipFixture {

constexpr int bits = 10;

struct Options {
    int width = 320;
    int height = 180;
    int fps = 30;
    double seconds = 3;
    int soundTracks = 2;
};

// Throws std::runtime_error when the file cannot be written.
void write(const QString &path, const Options &options);

// `bits` columns of black (0) or white (1), most significant first, filling the frame.
QImage barcode(QSize size, int index);
// The index read back from a frame's region holding the barcode (threshold at mid grey).
int readBarcode(const QImage &frame, const QRect &region);

} // namespace ClipFixture
