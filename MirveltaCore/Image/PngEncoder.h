#pragma once

#include <QByteArray>
#include <QImage>

// PNG files written fast: libpng for the chunks around the pixels, a fast zlib level with the Up
// filter, and for large pictures a deflate stream cut into pieces that are compressed on all
// cores and joined into one valid stream. Pure computation, any thread.
namespace PngEncoder {

// The PNG of any image. Formats map as Qt's own writer maps them: alpha, 16-bit channels,
// palettes and grey ramps are kept. The resolution, the colour space (an ICC profile; for grey
// rows, which cannot carry an RGB profile, its tone curve), the offset and the text keys go
// along. Empty, with a warning logged, for a null image or one libpng refuses.
QByteArray encode(const QImage &image);

} // namespace PngEncoder
