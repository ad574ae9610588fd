#pragma once

#include <QImage>
#include <QSize>

// Frame-sized pixel memory that goes back to a small free list when the last image using it is
// gone. Fresh multi-megabyte blocks every frame cost page faults (and, with huge pages, memory
// compaction) that a recycled block does not.
namespace FramePool {

// An ARGB32 premultiplied image of `size`, contents undefined; null when memory runs out. Its rows
// are whole multiples of 64 bytes: the scaler's vector code writes up to 7 pixels past a row's end.
QImage image(QSize size);
qsizetype paddedBytesPerLine(int width);
// Gives the free blocks back to the system, after a run of frames.
void trim();

} // namespace FramePool
