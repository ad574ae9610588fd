#include "Image/PngEncoder.h"

#include "Logging/Logging.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <png.h>
#include <QColorSpace>
#include <QMap>
#include <QThread>
#include <QThreadPool>
#include <vector>
#include <zlib.h>

namespace {

// Level 2 with the Up filter on every row, chosen on desktop screenshots (bench/speed): about the
// CPU time of level 1 with Sub, files 1-12 % smaller than it and within 2.5 % of level 2 with
// libpng's per-row filter choice. Level 1, Sub alone, no filter and a per-row choice of Sub or Up
// were larger or slower.
constexpr int level = 2;
// Below this much filtered data one piece is compressed on the calling thread; above it, pieces of
// at least this size go to the pool. Each piece starts with an empty window, which costs a little
// size, so pieces stay large.
constexpr size_t pieceBytes = size_t(512) * 1024;
// Filtered rows are handed to zlib in batches of about this size.
constexpr size_t batchBytes = size_t(128) * 1024;

// How a scanline of the (converted) image becomes the bytes of a PNG row.
enum class Rows {
    copy, // already PNG order
    swap16, // 16-bit channels in host order
    rgbx64, // 16-bit R, G, B and a filler to drop
    xrgb32, // Qt's 0xffRRGGBB words
    argb32, // Qt's 0xAARRGGBB words, not premultiplied
};

struct Layout {
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    int channels = 3;
    QImage::Format convertTo = QImage::Format_Invalid; // Invalid: the source's own scanlines
    Rows rows = Rows::copy;
    bool filtered = true; // palettes and packed pixels go unfiltered, as PNG advises
};

// The colour types and depths Qt's writer chooses, so a file decodes to what it did before.
Layout layoutOf(const QImage &image)
{
    Layout l;
    auto set = [&](int type, int depth, int channels, Rows rows, QImage::Format to = QImage::Format_Invalid) {
        l.colorType = type;
        l.bitDepth = depth;
        l.channels = channels;
        l.rows = rows;
        l.convertTo = to;
    };
    switch (image.format()) {
    case QImage::Format_Mono: set(PNG_COLOR_TYPE_PALETTE, 1, 1, Rows::copy); break;
    case QImage::Format_MonoLSB: set(PNG_COLOR_TYPE_PALETTE, 1, 1, Rows::copy, QImage::Format_Mono); break;
    case QImage::Format_Indexed8:
        // A table that is the grey ramp itself makes a grey file, as Qt's writer does.
        set(image.isGrayscale() ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE, 8, 1, Rows::copy);
        break;
    case QImage::Format_Grayscale8: set(PNG_COLOR_TYPE_GRAY, 8, 1, Rows::copy); break;
    case QImage::Format_Grayscale16: set(PNG_COLOR_TYPE_GRAY, 16, 1, Rows::swap16); break;
    case QImage::Format_RGBX64: set(PNG_COLOR_TYPE_RGB, 16, 3, Rows::rgbx64); break;
    case QImage::Format_RGBA64: set(PNG_COLOR_TYPE_RGB_ALPHA, 16, 4, Rows::swap16); break;
    case QImage::Format_RGBA64_Premultiplied:
        set(PNG_COLOR_TYPE_RGB_ALPHA, 16, 4, Rows::swap16, QImage::Format_RGBA64);
        break;
    case QImage::Format_RGB888: set(PNG_COLOR_TYPE_RGB, 8, 3, Rows::copy); break;
    case QImage::Format_RGB32: set(PNG_COLOR_TYPE_RGB, 8, 3, Rows::xrgb32); break;
    case QImage::Format_ARGB32: set(PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, Rows::argb32); break;
    case QImage::Format_RGBA8888: set(PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, Rows::copy); break;
    default:
        if (image.hasAlphaChannel())
            set(PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, Rows::copy, QImage::Format_RGBA8888);
        else
            set(PNG_COLOR_TYPE_RGB, 8, 3, Rows::copy, QImage::Format_RGB888);
    }
    l.filtered = l.colorType != PNG_COLOR_TYPE_PALETTE && l.bitDepth >= 8;
    return l;
}

// The PNG rows of an image, converting a band of rows at a time where Qt must convert.
class RowSource {
public:
    RowSource(const QImage &image, const Layout &layout) : m_image(image), m_layout(layout) {}

    void row(int y, uchar *out)
    {
        const int width = m_image.width();
        const uchar *in = scanLine(y);
        switch (m_layout.rows) {
        case Rows::copy: std::memcpy(out, in, rowBytes(m_image.width(), m_layout)); break;
        case Rows::swap16: {
            const auto *s = reinterpret_cast<const quint16 *>(in);
            for (qsizetype i = 0, n = qsizetype(width) * m_layout.channels; i < n; ++i) {
                out[2 * i] = uchar(s[i] >> 8);
                out[2 * i + 1] = uchar(s[i]);
            }
            break;
        }
        case Rows::rgbx64: {
            const auto *s = reinterpret_cast<const quint16 *>(in);
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) {
                    out[6 * x + 2 * c] = uchar(s[4 * x + c] >> 8);
                    out[6 * x + 2 * c + 1] = uchar(s[4 * x + c]);
                }
            break;
        }
        case Rows::xrgb32: {
            const auto *s = reinterpret_cast<const QRgb *>(in);
            for (qsizetype x = 0; x < width; ++x) {
                out[3 * x] = uchar(s[x] >> 16);
                out[3 * x + 1] = uchar(s[x] >> 8);
                out[3 * x + 2] = uchar(s[x]);
            }
            break;
        }
        case Rows::argb32: {
            const auto *s = reinterpret_cast<const QRgb *>(in);
            for (qsizetype x = 0; x < width; ++x) {
                out[4 * x] = uchar(s[x] >> 16);
                out[4 * x + 1] = uchar(s[x] >> 8);
                out[4 * x + 2] = uchar(s[x]);
                out[4 * x + 3] = uchar(s[x] >> 24);
            }
            break;
        }
        }
    }

    static size_t rowBytes(int width, const Layout &l) { return (size_t(width) * l.channels * l.bitDepth + 7) / 8; }

private:
    static constexpr int bandRows = 32;

    const uchar *scanLine(int y)
    {
        if (m_layout.convertTo == QImage::Format_Invalid)
            return m_image.constScanLine(y);
        if (m_band.isNull() || y < m_bandTop || y >= m_bandTop + m_band.height()) {
            // A view of the source rows, converted on its own: no copy of the whole image.
            const int rows = std::min(bandRows, m_image.height() - y);
            QImage view(m_image.constScanLine(y), m_image.width(), rows, m_image.bytesPerLine(), m_image.format());
            if (m_image.format() == QImage::Format_Indexed8 || m_image.depth() == 1)
                view.setColorTable(m_image.colorTable());
            m_band = view.convertToFormat(m_layout.convertTo);
            m_bandTop = y;
        }
        return m_band.constScanLine(y - m_bandTop);
    }

    const QImage &m_image;
    const Layout &m_layout;
    QImage m_band;
    int m_bandTop = 0;
};

// One run of rows compressed as raw deflate that ends on a byte boundary, so pieces join.
struct Piece {
    int top = 0;
    int bottom = 0; // exclusive
    std::vector<uchar> bytes;
    uLong adler = 0;
    size_t rawLength = 0;
    bool ok = false;
};

void compress(const QImage &image, const Layout &layout, Piece &piece, bool last)
{
    const size_t n = RowSource::rowBytes(image.width(), layout);
    RowSource source(image, layout);
    std::vector<uchar> previous(n, 0), current(n);
    if (piece.top > 0 && layout.filtered)
        source.row(piece.top - 1, previous.data());

    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    const auto rows = size_t(piece.bottom - piece.top);
    piece.bytes.resize(std::max<size_t>(1024, rows * (n + 1) / 4));
    size_t written = 0;
    uLong adler = adler32(0, nullptr, 0);
    // Filtered rows waiting for zlib; whole rows, so the last can end a piece.
    std::vector<uchar> batch(batchBytes + n + 1);
    size_t used = 0;

    auto deflateBatch = [&](int flush) {
        adler = adler32(adler, batch.data(), uInt(used));
        piece.rawLength += used;
        z.next_in = batch.data();
        z.avail_in = uInt(used);
        for (;;) {
            if (written == piece.bytes.size())
                piece.bytes.resize(piece.bytes.size() * 2);
            z.next_out = piece.bytes.data() + written;
            z.avail_out = uInt(std::min<size_t>(piece.bytes.size() - written, 1u << 30));
            const uInt room = z.avail_out;
            const int result = deflate(&z, flush);
            written += room - z.avail_out;
            if (result == Z_STREAM_ERROR)
                return false;
            if (result == Z_STREAM_END || (z.avail_in == 0 && z.avail_out != 0))
                break;
        }
        used = 0;
        return true;
    };

    bool ok = true;
    for (int y = piece.top; y < piece.bottom && ok; ++y) {
        source.row(y, current.data());
        uchar *out = batch.data() + used;
        if (layout.filtered) {
            out[0] = PNG_FILTER_VALUE_UP;
            for (size_t i = 0; i < n; ++i)
                out[i + 1] = uchar(current[i] - previous[i]);
            std::swap(previous, current);
        } else {
            out[0] = PNG_FILTER_VALUE_NONE;
            std::memcpy(out + 1, current.data(), n);
        }
        used += n + 1;
        if (used >= batchBytes)
            ok = deflateBatch(Z_NO_FLUSH);
    }
    // A sync flush ends the piece byte-aligned without ending the stream; the last one finishes it.
    ok = ok && deflateBatch(last ? Z_FINISH : Z_SYNC_FLUSH);
    deflateEnd(&z);
    piece.bytes.resize(written);
    piece.adler = adler;
    piece.ok = ok;
}

// Runs work(0..count-1) on the calling thread and the pool's threads together. The caller takes
// pieces too, so the encoder finishes even when every pool thread is busy elsewhere.
void forEachPiece(int count, const std::function<void(int)> &work)
{
    static QThreadPool pool;
    struct Shared {
        std::function<void(int)> work;
        std::atomic<int> next{0};
        int count = 0;
        int done = 0;
        std::mutex mutex;
        std::condition_variable finished;
    };
    auto shared = std::make_shared<Shared>();
    shared->work = work;
    shared->count = count;
    auto run = [](const std::shared_ptr<Shared> &s) {
        for (int i; (i = s->next.fetch_add(1)) < s->count;) {
            s->work(i);
            std::lock_guard lock(s->mutex);
            if (++s->done == s->count)
                s->finished.notify_all();
        }
    };
    const int helpers = std::min(count, QThread::idealThreadCount()) - 1;
    for (int h = 0; h < helpers; ++h)
        pool.start([shared, run] { run(shared); });
    run(shared);
    std::unique_lock lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->done == shared->count; });
}

struct Text {
    QByteArray key;
    QByteArray value;
    QByteArray utf8Key;
    bool international = false;
    bool compressed = false;
};

// The text keys as Qt's writer stores them: short values plain, longer ones compressed, and
// anything outside printable Latin-1 as international text.
std::vector<Text> textsOf(const QImage &image)
{
    QMap<QString, QString> sorted;
    for (const QString &key : image.textKeys())
        if (!key.isEmpty())
            sorted.insert(key, image.text(key));
    std::vector<Text> texts;
    for (auto it = sorted.cbegin(); it != sorted.cend(); ++it) {
        Text t;
        t.key = QStringView(it.key()).left(79).toLatin1();
        t.compressed = it.value().length() >= 40;
        t.international = std::any_of(it.value().begin(), it.value().end(), [](QChar c) {
            const ushort u = c.unicode();
            return u > 0xff || (u < 0x20 && u != '\n') || (u > 0x7e && u < 0xa0);
        });
        t.value = t.international ? it.value().toUtf8() : it.value().toLatin1();
        t.utf8Key = it.key().toUtf8();
        texts.push_back(std::move(t));
    }
    return texts;
}

struct Header {
    int width = 0;
    int height = 0;
    Layout layout;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    QByteArray iccName;
    QByteArray icc;
    bool srgb = false;
    double gamma = 0; // the display gamma; 0: none
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    QPoint offset;
    std::vector<Text> texts;
};

bool isGrey(int colorType) { return (colorType & PNG_COLOR_MASK_COLOR) == 0; }

// A PNG may carry only a profile of its own colour model. Qt's colour spaces are all RGB, so a grey
// picture keeps its tone curve instead, in the chunks a grey file may have (which is also what Qt
// reads such a file's colour space from); a curve they cannot say is left out.
void describeColour(const QColorSpace &space, const Layout &layout, Header &h)
{
    if (!isGrey(layout.colorType)) {
        h.icc = space.iccProfile();
        h.iccName = space.description().toLatin1();
        if (h.iccName.isEmpty())
            h.iccName = "Custom";
        return;
    }
    switch (space.transferFunction()) {
    case QColorSpace::TransferFunction::SRgb: h.srgb = true; break;
    case QColorSpace::TransferFunction::Linear: h.gamma = 1; break;
    case QColorSpace::TransferFunction::Gamma: h.gamma = space.gamma(); break;
    default: qCDebug(lcOutput) << "PNG encoding: a grey picture's tone curve has no PNG chunk; written without it";
    }
}

Header headerOf(const QImage &image, const Layout &layout)
{
    Header h;
    h.width = image.width();
    h.height = image.height();
    h.layout = layout;
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        const QList<QRgb> table = image.colorTable();
        int lastTranslucent = -1;
        for (int i = 0; i < std::min<int>(256, int(table.size())); ++i) {
            const QRgb c = table[i];
            h.palette.push_back(png_color{png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
            h.alphas.push_back(png_byte(qAlpha(c)));
            if (qAlpha(c) < 255)
                lastTranslucent = i;
        }
        h.alphas.resize(size_t(lastTranslucent) + 1);
    }
    if (const QColorSpace space = image.colorSpace(); space.isValid())
        describeColour(space, layout, h);
    h.dotsPerMeterX = image.dotsPerMeterX();
    h.dotsPerMeterY = image.dotsPerMeterY();
    h.offset = image.offset();
    h.texts = textsOf(image);
    return h;
}

struct WriteState {
    QByteArray *out;
    char error[256];
};

void append(png_structp png, png_bytep data, size_t length)
{
    static_cast<WriteState *>(png_get_io_ptr(png))
        ->out->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void flushNothing(png_structp) {}

[[noreturn]] void failed(png_structp png, png_const_charp message)
{
    auto *state = static_cast<WriteState *>(png_get_error_ptr(png));
    qstrncpy(state->error, message, sizeof state->error);
    png_longjmp(png, 1);
}

void warned(png_structp, png_const_charp message) { qCDebug(lcOutput) << "libpng:" << message; }

// libpng's records of the texts; they point into `texts`, which must outlive them.
std::vector<png_text> textEntries(std::vector<Text> &texts)
{
    std::vector<png_text> entries(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        Text &t = texts[i];
        png_text &e = entries[i];
        e.key = t.key.data();
        e.text = t.value.data();
        if (t.international) {
            e.compression = t.compressed ? PNG_ITXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE;
            e.itxt_length = size_t(t.value.size());
            e.lang = const_cast<char *>("UTF-8");
            e.lang_key = t.utf8Key.data();
        } else {
            e.compression = t.compressed ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
            e.text_length = size_t(t.value.size());
        }
    }
    return entries;
}

// Every libpng call lives here, with nothing to clean up but libpng's own: libpng leaves by
// longjmp on an error.
bool writePng(Header &h, std::vector<png_text> &texts, std::vector<Piece> &pieces, WriteState &state)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, failed, warned);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &state, append, flushNothing);
    png_set_IHDR(png, info, png_uint_32(h.width), png_uint_32(h.height), h.layout.bitDepth, h.layout.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (!h.palette.empty())
        png_set_PLTE(png, info, h.palette.data(), int(h.palette.size()));
    if (!h.alphas.empty())
        png_set_tRNS(png, info, h.alphas.data(), int(h.alphas.size()), nullptr);
    if (!h.icc.isEmpty())
        png_set_iCCP(png, info, h.iccName.constData(), PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(h.icc.constData()), png_uint_32(h.icc.size()));
    else if (h.srgb)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    else if (h.gamma > 0)
        png_set_gAMA(png, info, 1 / h.gamma);
    if (h.offset.x() || h.offset.y())
        png_set_oFFs(png, info, h.offset.x(), h.offset.y(), PNG_OFFSET_PIXEL);
    if (h.dotsPerMeterX > 0 || h.dotsPerMeterY > 0)
        png_set_pHYs(png, info, png_uint_32(std::max(0, h.dotsPerMeterX)), png_uint_32(std::max(0, h.dotsPerMeterY)),
                     PNG_RESOLUTION_METER);
    if (!texts.empty())
        png_set_text(png, info, texts.data(), int(texts.size()));
    png_write_info(png, info);
    for (Piece &piece : pieces)
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), piece.bytes.data(), piece.bytes.size());
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

namespace PngEncoder {

QByteArray encode(const QImage &image)
{
    if (image.isNull()) {
        qCWarning(lcOutput) << "PNG encoding: no image";
        return {};
    }
    const Layout layout = layoutOf(image);
    const size_t rowLength = RowSource::rowBytes(image.width(), layout) + 1;
    const size_t total = rowLength * size_t(image.height());
    // Rows per piece: the work spread over twice the cores, in pieces no smaller than pieceBytes.
    const size_t share = std::max(pieceBytes, total / size_t(2 * QThread::idealThreadCount()) + 1);
    const int rowsPerPiece = int(std::clamp<size_t>(share / rowLength, 1, size_t(image.height())));
    std::vector<Piece> pieces;
    for (int top = 0; top < image.height(); top += rowsPerPiece)
        pieces.push_back(Piece{top, std::min(image.height(), top + rowsPerPiece), {}, 0, 0, false});

    const auto work = [&](int i) { compress(image, layout, pieces[size_t(i)], size_t(i) + 1 == pieces.size()); };
    if (pieces.size() == 1)
        work(0);
    else
        forEachPiece(int(pieces.size()), work);

    uLong adler = adler32(0, nullptr, 0);
    size_t compressed = 0;
    for (const Piece &piece : pieces) {
        if (!piece.ok) {
            qCWarning(lcOutput) << "PNG encoding: zlib failed on a" << image.width() << "x" << image.height()
                                << "image";
            return {};
        }
        adler = adler32_combine(adler, piece.adler, z_off_t(piece.rawLength));
        compressed += piece.bytes.size();
    }
    // The zlib wrapper around the joined raw deflate: a 32 KiB window, a fast level, and the
    // checksum of all filtered rows.
    std::vector<uchar> &first = pieces.front().bytes;
    first.insert(first.begin(), {0x78, 0x5e});
    std::vector<uchar> &last = pieces.back().bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        last.push_back(uchar(adler >> shift));

    Header header = headerOf(image, layout);
    QByteArray out;
    const size_t expected = compressed + 12 * pieces.size() + 1024 + size_t(header.icc.size());
    out.reserve(qsizetype(expected));
    std::vector<png_text> texts = textEntries(header.texts);
    WriteState state{&out, {}};
    if (!writePng(header, texts, pieces, state)) {
        qCWarning(lcOutput) << "PNG encoding: libpng refused a" << image.width() << "x" << image.height()
                            << "image:" << state.error;
        return {};
    }
    return out;
}

} // namespace PngEncoder
