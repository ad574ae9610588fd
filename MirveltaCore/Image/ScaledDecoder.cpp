#include "Image/ScaledDecoder.h"

#include "Commands/ImageFileLoader.h"
#include "Logging/Logging.h"

#include <algorithm>
#include <csetjmp>
#include <png.h>
#include <QColorSpace>
#include <QIODevice>
#include <vector>

namespace {

// The header's bit depth, colour type and interlace method sit at these offsets of the file.
constexpr int depthAt = 24, colourAt = 25, interlaceAt = 28, headerBytes = 29;

// Qt reads 8-bit RGB and RGBA files straight into the smaller picture. Interlaced rows come in
// passes that only a whole picture joins, so those are left to Qt as well.
bool qtScalesWhileDecoding(const QByteArray &head)
{
    if (head.size() < headerBytes || head[interlaceAt] != 0)
        return true;
    const int colour = uchar(head[colourAt]);
    return head[depthAt] == 8 && (colour == PNG_COLOR_TYPE_RGB || colour == PNG_COLOR_TYPE_RGB_ALPHA);
}

struct Stream {
    QIODevice *device = nullptr;
    QSize size;
    char error[200] = {};
    QByteArray icc;
    std::vector<png_byte> row;
    std::vector<quint64> sums; // one row of the smaller picture: premultiplied colour, alpha times 255
    std::vector<int> column; // of each source column, the column of the smaller picture it falls in
    std::vector<int> across; // of each column of the smaller picture, how many source columns it takes
    QImage out;
};

void pull(png_structp png, png_bytep data, size_t length)
{
    auto *s = static_cast<Stream *>(png_get_io_ptr(png));
    if (s->device->read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "the file ends early");
}

[[noreturn]] void failed(png_structp png, png_const_charp message)
{
    auto *s = static_cast<Stream *>(png_get_error_ptr(png));
    qstrncpy(s->error, message, sizeof s->error);
    png_longjmp(png, 1);
}

void warned(png_structp, png_const_charp message) { qCDebug(lcFiles) << "libpng:" << message; }

void add(Stream &s)
{
    const png_byte *p = s.row.data();
    for (const int target : s.column) {
        quint64 *sum = &s.sums[size_t(target) * 4];
        const quint64 a = p[3];
        sum[0] += p[0] * a;
        sum[1] += p[1] * a;
        sum[2] += p[2] * a;
        sum[3] += a * 255;
        p += 4;
    }
}

void put(Stream &s, int y, int rows)
{
    uchar *to = s.out.scanLine(y);
    for (size_t x = 0; x < s.across.size(); ++x) {
        const quint64 n = quint64(s.across[x]) * quint64(rows) * 255;
        for (size_t c = 0; c < 4; ++c)
            to[x * 4 + c] = uchar((s.sums[x * 4 + c] + n / 2) / n);
    }
    std::fill(s.sums.begin(), s.sums.end(), 0);
}

// Every libpng call lives here, with nothing to clean up but libpng's own: libpng leaves by
// longjmp on an error.
bool stream(Stream &s)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, failed, warned);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &s, pull);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (ImageFileLoader::exceedsLimits(width, height) || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        png_error(png, "not a picture this reader takes");
    const int w = s.size.width(), h = s.size.height();
    if (w < 1 || h < 1 || png_uint_32(w) > width || png_uint_32(h) > height)
        png_error(png, "not a smaller size");
    const bool opaque = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) == 0
                        && png_get_valid(png, info, PNG_INFO_tRNS) == 0;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileBytes = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileBytes) != 0)
        s.icc = QByteArray(reinterpret_cast<const char *>(profile), qsizetype(profileBytes));
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "rows of an unexpected layout");
    s.out = QImage(s.size, opaque ? QImage::Format_RGBX8888 : QImage::Format_RGBA8888_Premultiplied);
    if (s.out.isNull())
        png_error(png, "no memory for the smaller picture");
    s.row.resize(size_t(width) * 4);
    s.sums.assign(size_t(w) * 4, 0);
    s.column.resize(width);
    s.across.assign(size_t(w), 0);
    for (png_uint_32 x = 0; x < width; ++x) {
        s.column[x] = int(quint64(x) * quint64(w) / width);
        ++s.across[size_t(s.column[x])];
    }
    int y = 0, rows = 0;
    for (png_uint_32 source = 0; source < height; ++source) {
        const int target = int(quint64(source) * quint64(h) / height);
        if (target != y) {
            put(s, y, rows);
            y = target;
            rows = 0;
        }
        png_read_row(png, s.row.data(), nullptr);
        add(s);
        ++rows;
    }
    put(s, y, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

namespace ScaledDecoder {

QImage read(QImageReader &reader, QSize size)
{
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const bool smaller = size.isValid() && !size.isEmpty() && size.width() <= stored.width()
                         && size.height() <= stored.height() && size != stored;
    if (!smaller)
        return reader.read();
    QIODevice *device = reader.device();
    if (reader.format() != "png" || !device || device->isSequential() || !device->seek(0)) {
        reader.setScaledSize(size);
        return reader.read();
    }
    // The reader has read into the file: from here on the file is read afresh.
    if (qtScalesWhileDecoding(device->peek(headerBytes))) {
        QImageReader fresh(device, "png");
        fresh.setScaledSize(size);
        return fresh.read();
    }
    Stream s;
    s.device = device;
    s.size = size;
    if (!stream(s)) {
        qCWarning(lcFiles) << "a PNG picture could not be read at" << size << ":" << s.error;
        return {};
    }
    if (!s.icc.isEmpty())
        s.out.setColorSpace(QColorSpace::fromIccProfile(s.icc));
    return s.out;
}

} // namespace ScaledDecoder
