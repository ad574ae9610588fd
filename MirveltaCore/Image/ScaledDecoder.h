#pragma once

#include <QImage>
#include <QImageReader>
#include <QSize>

// Pictures decoded straight at a smaller size, without a full-size copy on the way. Qt's own PNG
// reader does that only for 8-bit colour files; grey, palette and 16-bit ones it decodes whole
// and scales after, so those are read here a row at a time and averaged into the smaller picture.
namespace ScaledDecoder {

// What `reader` holds, upright, at `size` (the stored picture's orientation, as
// QImageReader::setScaledSize takes it). An invalid `size`, the picture's own or a larger one
// reads the picture as it is. Null when it cannot be decoded.
QImage read(QImageReader &reader, QSize size);

} // namespace ScaledDecoder
