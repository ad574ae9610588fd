/*
 * Puts a capture behind the transparent screen of a frame picture chosen from a folder. A picture
 * is decoded within size bounds, its screen is found by flooding clear pixels from the middle, and
 * the result is kept in a small cache shared by the process and guarded by a mutex. Rendering
 * scales the frame, draws the capture into a layer cut to the screen's shape, lays the frame
 * picture over it and reports which bezel parts cover the capture. `prepared` ties these steps
 * together and must succeed before anything can be rendered.
 */
#include "Beautify/FrameImage.h"

#include "Beautify/BackgroundImage.h"
#include "Beautify/Beautifier.h"
#include "Beautify/DeviceFrame.h"
#include "Commands/CommandLink.h"
#include "Commands/ImageFileLoader.h"
#include "Image/ScaledDecoder.h"
#include "Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <sys/stat.h>

namespace {

constexpr int maxSide = 8192;
// Bounds the decoded area as well as the side: a square picture of 8192 would pass the side limit
// with 67 million pixels. It is a double so that products of width and height are compared without
// integer overflow.
constexpr double maxPixels = 40'000'000;
// Alpha out of 255. Faintly tinted pixels, such as a glass reflection, still count as open screen.
constexpr int transparentBelow = 24;
// In frame pixels. `render` lets the capture run this far under the bezel's soft inner edge, and
// the mask is grown by the same amount.
constexpr int maskGrowth = 3;

// The file as it is now: a replacement that keeps the old modification time still differs in
// inode or size.
struct Identity {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const Identity &o) const
    {
        return path == o.path && device == o.device && inode == o.inode && size == o.size
               && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// `stat` follows symbolic links, so the identity is that of the target. A file that is missing or
// cannot be examined gives no value.
std::optional<Identity> identify(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Identity{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// At most two prepared frames and 96 MiB; the least recently used goes first.
class PreparedCache {
public:
    static PreparedCache &shared()
    {
        static PreparedCache cache;
        return cache;
    }

    std::optional<FrameImage::Prepared> find(const Identity &key)
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->key == key) {
                // Copied before the erase, which invalidates the iterator. Moving the entry to the
                // front is what keeps the list ordered by last use, and the copy shares its pixels
                // with the cached image.
                Entry entry = *it;
                m_entries.erase(it);
                m_entries.prepend(entry);
                return entry.prepared;
            }
        }
        return std::nullopt;
    }

    void insert(const Identity &key, const FrameImage::Prepared &prepared)
    {
        // Four bytes for each picture pixel and one for each mask pixel.
        const qint64 cost = qint64(prepared.image.width()) * prepared.image.height() * 4
                            + qint64(prepared.mask.width()) * prepared.mask.height();
        const std::lock_guard lock(m_mutex);
        // An entry for an older state of the same file could not match again, so it makes room
        // here. It also prevents duplicates when two threads prepare one file at the same time.
        m_entries.removeIf([&](const Entry &e) { return e.key.path == key.path; });
        m_entries.prepend({key, prepared, cost});
        qint64 total = 0;
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            total += m_entries[i].cost;
            // Cuts off this entry and the older ones behind it. The newest stays even when it is
            // over the limit alone: a 40 million pixel picture costs 160 MB and is still kept, by
            // itself.
            if (i >= countLimit || (i > 0 && total > costLimit)) {
                m_entries.resize(i);
                break;
            }
        }
    }

    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    static constexpr qsizetype countLimit = 2;
    static constexpr qint64 costLimit = 96ll * 1024 * 1024;
    struct Entry {
        Identity key;
        FrameImage::Prepared prepared;
        qint64 cost;
    };
    std::mutex m_mutex;
    QList<Entry> m_entries;
};

// The bezel pieces over the visible capture, decided on a 64 × 64 sample of `area` (output pixels):
// each 4 × 4 block with any opacity becomes a cover with the bezel's own pixels.
QList<ShotCover> coversOver(const QImage &bezel, const QRect &area, double scale)
{
    QList<ShotCover> covers;
    // Below 16 pixels a side, some of the 16 × 16 blocks would be less than a pixel wide or high.
    if (area.width() < 16 || area.height() < 16)
        return covers;
    QImage sample(64, 64, QImage::Format_RGBA8888_Premultiplied);
    sample.fill(Qt::transparent);
    {
        QPainter p(&sample);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The steps apply to a bezel pixel in reverse: it is scaled to the output, shifted so that
        // `area` starts at 0, then squeezed into the 64 × 64 sample.
        p.scale(64.0 / area.width(), 64.0 / area.height());
        p.translate(-area.left(), -area.top());
        p.scale(scale, scale);
        p.drawImage(QPointF(0, 0), bezel);
    }
    // Runs from the bottom row of blocks to the top one, which is also the order of the covers in
    // the result.
    for (int t = 15; t >= 0; --t) {
        for (int u = 0; u < 16; ++u) {
            bool opaque = false;
            for (int y = 4 * t; y < 4 * t + 4 && !opaque; ++y) {
                const uchar *row = sample.constScanLine(y);
                for (int x = 4 * u; x < 4 * u + 4; ++x)
                    opaque = opaque || row[4 * x + 3] > 2;
            }
            if (!opaque)
                continue;
            // Multiplying before dividing makes each block end where the next begins, with no gap
            // or overlap. A width of 100 gives the borders 0, 6, 12, 18, 25 and so on.
            const int x0 = area.left() + area.width() * u / 16, x1 = area.left() + area.width() * (u + 1) / 16;
            const int y0 = area.top() + area.height() * t / 16, y1 = area.top() + area.height() * (t + 1) / 16;
            if (x1 - x0 < 1 || y1 - y0 < 1)
                continue;
            QImage mask(x1 - x0, y1 - y0, QImage::Format_RGBA8888_Premultiplied);
            if (mask.isNull())
                continue;
            mask.fill(Qt::transparent);
            mask.setColorSpace(QColorSpace::SRgb);
            QPainter p(&mask);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // Shifts in output pixels before scaling, so the block's own corner lands at 0, 0 and
            // the mask holds the bezel exactly as it appears there.
            p.translate(-x0, -y0);
            p.scale(scale, scale);
            p.drawImage(QPointF(0, 0), bezel);
            p.end();
            covers.append({QRectF(x0, y0, x1 - x0, y1 - y0), std::nullopt, mask});
        }
    }
    return covers;
}

// Numbers by value ("Frame 9" before "Frame 10"), the rest ignoring case; a collator's numeric
// mode depends on the locale the process runs in.
bool naturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Two runs of digits are compared as text, so a number of any length works without
        // overflow. Without leading zeros the longer run is the larger number: 9 comes before 10
        // because one digit is fewer than two.
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype si = i, sj = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            QStringView da = QStringView(a).mid(si, i - si), db = QStringView(b).mid(sj, j - sj);
            // Stops at the last digit, so "000" still compares as "0".
            while (da.size() > 1 && da.front() == QLatin1Char('0'))
                da = da.mid(1);
            while (db.size() > 1 && db.front() == QLatin1Char('0'))
                db = db.mid(1);
            if (da.size() != db.size())
                return da.size() < db.size();
            if (const int c = da.compare(db); c != 0)
                return c < 0;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb;
        ++i, ++j;
    }
    // One of the two names is used up here, so the one with nothing left sorts first.
    if ((a.size() - i) != (b.size() - j))
        return a.size() - i < b.size() - j;
    // Separates names that differ just in case or leading zeros, which gives the sort a definite
    // order: "Frame 009" comes before "Frame 9".
    return a < b;
}

} // namespace

// Drops the last suffix alone: "a.b.png" becomes "a.b".
QString FrameImage::name() const { return QFileInfo(id).completeBaseName(); }

QString FrameImage::path() const { return QDir(folder()).filePath(id); }

QString FrameImage::folder() { return QDir(CommandLink::dataFolder()).filePath(QStringLiteral("Frames")); }

QList<FrameImage> FrameImage::all()
{
    const QFileInfoList entries = QDir(folder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList names;
    for (const QFileInfo &info : entries) {
        const QString file = info.fileName();
        // Leaves out dot files, names that fail the check and symbolic links. The pictures are not
        // opened, so a listed one can still fail in `prepared`.
        if (!file.startsWith(QLatin1Char('.')) && BackgroundImage::isSafeFileName(file) && !info.isSymLink())
            names.append(file);
    }
    std::ranges::sort(names, naturalLess);
    QList<FrameImage> out;
    for (const QString &file : names)
        out.append({file});
    return out;
}

std::optional<FrameImage> FrameImage::find(const QString &id)
{
    // The name is checked before it becomes part of a path. The lookup then tests existence and
    // does not read the picture.
    if (!BackgroundImage::isSafeFileName(id))
        return std::nullopt;
    const QFileInfo info(QDir(folder()).filePath(id));
    if (!info.exists() || info.isDir())
        return std::nullopt;
    return FrameImage{id};
}

namespace {

QImage loadBounded(QImageReader &reader, const QString &what)
{
    const QSize stored = reader.size();
    // An unknown size comes back as -1 × -1 and turns into 0, so a picture whose size the reader
    // cannot tell is refused below.
    const double w = std::max(0, stored.width()), h = std::max(0, stored.height());
    const double longest = std::max(w, h);
    if (longest <= 0)
        return {};
    // Some formats are decoded whole before they are scaled: a small file may claim gigabytes.
    if (ImageFileLoader::exceedsLimits(stored.width(), stored.height())) {
        qCWarning(lcFiles) << "frame picture" << what << "claims" << stored << "pixels, past the limits";
        return {};
    }
    // The strictest of three bounds: no enlarging, the side limit and the pixel limit. For 8000 ×
    // 6000 the side allows 1 and the pixels allow 0.913, which leads to 7302 × 5476.
    const double f = std::min({1.0, maxSide / longest, w * h > 0 ? std::sqrt(maxPixels / (w * h)) : 1.0});
    // Stays an invalid size when no reduction is needed.
    QSize scaled;
    if (f < 1) {
        const double side = std::max(1.0, std::floor(longest * f));
        const double k = side / longest;
        scaled = QSize(std::max(1, int(std::floor(w * k))), std::max(1, int(std::floor(h * k))));
    }
    QImage image = ScaledDecoder::read(reader, scaled);
    if (image.isNull())
        qCWarning(lcFiles) << "frame picture" << what << "could not be read:" << reader.errorString();
    return image;
}

} // namespace

QImage FrameImage::load(const QString &path)
{
    QImageReader reader(path);
    return loadBounded(reader, path);
}

// The reader draws on the buffer while decoding, so both live until the image is complete. `what`
// is used for log messages alone.
QImage FrameImage::load(const QByteArray &bytes, const QString &what)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return loadBounded(reader, what);
}

// Floods the clear region around the middle, one horizontal run at a time, and measures its
// bounding box. There is no result when the middle is opaque, the region reaches the picture's
// edge, or the box is too small.
std::optional<FrameImage::Area> FrameImage::screenArea(const QImage &picture, bool buildMask)
{
    const int w = picture.width(), h = picture.height();
    if (w < 17 || h < 17)
        return std::nullopt;
    // One fixed layout puts alpha in the fourth byte of each pixel, which is where `clear` reads
    // it.
    const QImage image = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    const auto clear = [&](int x, int y) { return image.constScanLine(y)[4 * x + 3] < transparentBelow; };
    int sx = w / 2, sy = h / 2;
    if (!clear(sx, sy)) {
        // Second try two fifths of the way down, for frames with something opaque at the centre:
        // in a height of 1000, row 400 after row 500.
        sy = 2 * h / 5;
        if (!clear(sx, sy))
            return std::nullopt;
    }
    std::vector<uchar> visited(size_t(w) * h, 0);
    const auto seen = [&](int x, int y) { return visited[size_t(y) * w + x] != 0; };
    // An explicit stack instead of recursion, so a large screen cannot exhaust the call stack.
    std::vector<std::pair<int, int>> stack;
    stack.reserve(1024);
    stack.emplace_back(sx, sy);
    int minX = sx, maxX = sx, minY = sy, maxY = sy;
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        // A point can be pushed more than once before it is reached, for example from the rows
        // above and below it, so seeds that are already filled are dropped here.
        if (seen(x, y) || !clear(x, y))
            continue;
        int left = x, right = x;
        while (left >= 1 && !seen(left - 1, y) && clear(left - 1, y))
            --left;
        while (right < w - 1 && !seen(right + 1, y) && clear(right + 1, y))
            ++right;
        // A screen open to the picture's edge is no screen.
        if (left == 0 || right == w - 1 || y == 0 || y == h - 1)
            return std::nullopt;
        minX = std::min(minX, left), maxX = std::max(maxX, right);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        // One seed is pushed for each unbroken clear stretch in the neighbouring row. If columns 5
        // to 9 and 12 to 14 are clear there, just 5 and 12 go on the stack. The edge test above
        // guarantees that both neighbouring rows exist.
        bool runAbove = false, runBelow = false;
        for (int c = left; c <= right; ++c) {
            visited[size_t(y) * w + c] = 1;
            for (auto [row, run] : {std::pair<int, bool *>{y - 1, &runAbove}, {y + 1, &runBelow}}) {
                if (!seen(c, row) && clear(c, row)) {
                    if (!*run)
                        stack.emplace_back(c, row);
                    *run = true;
                } else {
                    *run = false;
                }
            }
        }
    }
    Area area;
    area.hole = QRect(minX, minY, maxX - minX + 1, maxY - minY + 1);
    // The hole must span at least 30 % of the width and 20 % of the height. In a 2000 × 1400
    // picture that is 600 × 280, so a small opening is not taken for the screen.
    if (area.hole.width() < 0.3 * w || area.hole.height() < 0.2 * h)
        return std::nullopt;
    const int x0 = std::max(minX - maskGrowth, 0), y0 = std::max(minY - maskGrowth, 0);
    const int x1 = std::min(maxX + maskGrowth, w - 1), y1 = std::min(maxY + maskGrowth, h - 1);
    area.maskRect = QRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    if (!buildMask)
        return area;
    // A separable 7 × 7 dilation: rows with a sliding count, then columns.
    const int mw = area.maskRect.width(), mh = area.maskRect.height();
    // The window counts flooded pixels and not merely clear ones, so transparent areas outside the
    // device never enter the mask.
    std::vector<uchar> rows(size_t(mw) * mh, 0);
    for (int r = 0; r < mh; ++r) {
        const int y = y0 + r;
        int count = 0;
        const auto at = [&](int x) { return x >= 0 && x < w && seen(x, y) ? 1 : 0; };
        // Loads the window for the first column except its right end. Each step then adds the
        // pixel 3 to the right, tests, and drops the one 3 to the left, so the cost does not grow
        // with the window.
        for (int x = x0 - maskGrowth; x < x0 + maskGrowth; ++x)
            count += at(x);
        for (int c = 0; c < mw; ++c) {
            const int x = x0 + c;
            count += at(x + maskGrowth);
            rows[size_t(r) * mw + c] = count > 0;
            count -= at(x - maskGrowth);
        }
    }
    QImage mask(mw, mh, QImage::Format_Alpha8);
    if (mask.isNull()) {
        qCWarning(lcOutput) << "no screen mask of" << area.maskRect.size() << "for a frame picture";
        // The area is still usable: `render` then cuts the capture to the grown rectangle and not
        // to the screen's exact shape.
        return area;
    }
    for (int c = 0; c < mw; ++c) {
        int count = 0;
        // Rows outside the mask's rectangle count as empty. That loses nothing, because the
        // rectangle already takes in the hole and its growth within the picture.
        const auto at = [&](int r) { return r >= 0 && r < mh ? int(rows[size_t(r) * mw + c]) : 0; };
        for (int r = -maskGrowth; r < maskGrowth; ++r)
            count += at(r);
        for (int r = 0; r < mh; ++r) {
            count += at(r + maskGrowth);
            mask.scanLine(r)[c] = count > 0 ? 255 : 0;
            count -= at(r - maskGrowth);
        }
    }
    area.mask = mask;
    return area;
}

// Skips the mask, which this caller has no use for.
std::optional<QRect> FrameImage::screenRect(const QImage &image)
{
    if (const auto area = screenArea(image, false))
        return area->hole;
    return std::nullopt;
}

std::optional<FrameImage::Prepared> FrameImage::prepared(const QString &path)
{
    // Taken before the file is read. If the file changes during loading, the result is stored
    // under the old identity and the next call loads it anew.
    const std::optional<Identity> key = identify(path);
    if (!key)
        return std::nullopt;
    if (auto cached = PreparedCache::shared().find(*key))
        return cached;
    // Decoding runs without the cache's lock, so other frames stay available meanwhile. Failures
    // are not remembered, and the next call tries again.
    const QImage image = load(path);
    if (image.isNull())
        return std::nullopt;
    const auto area = screenArea(image, true);
    if (!area)
        return std::nullopt;
    Prepared prepared{image, area->hole, area->mask, area->maskRect};
    PreparedCache::shared().insert(*key, prepared);
    return prepared;
}

void FrameImage::clearCache() { PreparedCache::shared().clear(); }

QImage FrameImage::render(const QImage &capture, std::optional<double> maxOutputWidth,
                          const std::function<void(const ShotPlacement &)> &landing) const
{
    const auto frame = prepared(path());
    if (!frame)
        return {};
    return render(capture, *frame, maxOutputWidth, landing);
}

QImage FrameImage::render(const QImage &capture, const Prepared &frame, std::optional<double> maxOutputWidth,
                          const std::function<void(const ShotPlacement &)> &landing)
{
    const double fw = frame.image.width(), fh = frame.image.height();
    if (capture.isNull() || fw < 1 || fh < 1)
        return {};
    // Applies to the height as well as the width, and a larger request is held to 6000.
    const double limit = std::min(maxOutputWidth.value_or(6000), 6000.0);
    double s = std::min(limit / fw, limit / fh);
    // Enlarge the bezel until its screen is as wide as the capture, at most twice; never shrink it for that.
    s = std::min(s, std::clamp(capture.width() / std::max(double(frame.hole.width()), 1.0), 1.0, 2.0));
    // With a 2000 × 1400 frame, a hole 1500 wide and no maximum, a capture 2400 wide gives a scale
    // of 1.6 and a picture of 3200 × 2240. A capture 1000 wide leaves the frame at its own size.
    const int outW = std::max(1, int(std::round(fw * s))), outH = std::max(1, int(std::round(fh * s)));
    QImage out = Beautifier::context(outW, outH, capture.colorSpace());
    if (out.isNull())
        return {};
    const QRectF screen(frame.hole);
    // The capture is fitted to this larger rectangle, so the translucent pixels at the bezel's
    // inner edge have capture behind them and not an empty gap.
    const QRectF grown = screen.adjusted(-maskGrowth, -maskGrowth, maskGrowth, maskGrowth);
    DeviceFrame::Content content;
    {
        // The capture goes into a layer over the mask's rectangle, cut to the screen's own shape.
        const QRect layerRect = QTransform::fromScale(s, s).mapRect(QRectF(frame.maskRect)).toAlignedRect();
        QImage layer(layerRect.size(), QImage::Format_ARGB32_Premultiplied);
        if (layer.isNull())
            return {};
        // A new image holds undefined pixels, and parts of the layer may stay unpainted.
        layer.fill(Qt::transparent);
        QPainter p(&layer);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // The shift is in output pixels and the scale follows it, so everything drawn into the
        // layer uses the frame picture's own coordinates.
        p.translate(-layerRect.topLeft());
        p.scale(s, s);
        p.save();
        // `drawContent` can paint past the rectangle it is given, and this stops it. The clip is
        // dropped before the mask is applied.
        p.setClipRect(grown);
        content = DeviceFrame::drawContent(p, capture, grown);
        p.restore();
        if (!frame.mask.isNull()) {
            // Keeps the layer's pixels in proportion to the mask's alpha, so the capture vanishes
            // outside the screen's shape, rounded corners included.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(QRectF(frame.maskRect), frame.mask);
        }
        p.end();
        QPainter o(&out);
        o.drawImage(layerRect.topLeft(), layer);
    }
    {
        QPainter o(&out);
        o.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawn last, so the opaque bezel hides the capture's overrun and its translucent pixels
        // blend with it.
        o.drawImage(QRectF(0, 0, outW, outH), frame.image);
    }
    if (landing) {
        const QTransform toPixels = QTransform::fromScale(s, s);
        const QRectF shot = toPixels.mapRect(content.rect);
        // Cut to the hole itself and not to the grown rectangle, because the extra pixels lie
        // under the bezel.
        const QRectF visible = toPixels.mapRect(content.rect.intersected(screen));
        // Rounding outwards can step past the picture, hence the intersection. The covers are
        // worked out just when someone asked for the landing.
        const QList<ShotCover> covers = coversOver(frame.image, visible.toAlignedRect().intersected(out.rect()), s);
        landing(ShotPlacement(shot, visible, covers, content.hasBackdrop, 0));
    }
    return out;
}
