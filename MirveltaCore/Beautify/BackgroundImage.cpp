/*
 * Lists the backdrops, finds one by its id and paints it over a rectangle. A backdrop is one of
 * three kinds, told apart by its fields: `base` marks a gradient made of blobs, `resource` a
 * bundled photo, and neither a picture in the user's folder. Drawing a picture goes through
 * filePath and decode, which keeps recent results in a small cache keyed by file and size. When
 * any of that fails the first gradient is painted instead, so a backdrop still appears.
 */
#include "Beautify/BackgroundImage.h"

#include "Commands/CommandLink.h"
#include "Commands/ImageFileLoader.h"
#include "Image/ScaledDecoder.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <QColorSpace>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRadialGradient>
#include <sys/stat.h>

namespace {

// The last few decoded pictures: the preview and every dressing draw the same backdrop again and
// again. A file that changed (size, time or inode) is a new key.
class DecodeCache {
public:
    static DecodeCache &shared()
    {
        static DecodeCache cache;
        return cache;
    }
    // A hit moves to the front, which leaves the least recently used picture last, where insert
    // removes it. A null image means a miss.
    QImage find(const QString &key)
    {
        std::lock_guard guard(m_lock);
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].first == key) {
                m_entries.move(i, 0);
                return m_entries.front().second;
            }
        }
        return {};
    }
    void insert(const QString &key, const QImage &image)
    {
        std::lock_guard guard(m_lock);
        m_entries.prepend({key, image});
        while (m_entries.size() > 4)
            m_entries.removeLast();
    }

private:
    std::mutex m_lock;
    QList<std::pair<QString, QImage>> m_entries;
};

// The target size is part of the key because pictures are decoded to fit it. Paths starting with a
// colon are Qt resources and have no file to stat; when stat fails, the key is path and size
// alone.
QString decodeKey(const QString &path, QSizeF size)
{
    QString key = QStringLiteral("%1|%2x%3").arg(path).arg(size.width()).arg(size.height());
    struct stat info {};
    if (!path.startsWith(QLatin1Char(':')) && ::stat(QFile::encodeName(path).constData(), &info) == 0)
        key += QStringLiteral("|%1|%2|%3.%4")
                   .arg(info.st_ino)
                   .arg(info.st_size)
                   .arg(info.st_mtim.tv_sec)
                   .arg(info.st_mtim.tv_nsec);
    return key;
}

QColor rgb255(int r, int g, int b, double alpha = 1)
{
    QColor c(r, g, b);
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

const QList<BackgroundImage> &BackgroundImage::photos()
{
    static const QList<BackgroundImage> list = [] {
        static const std::pair<const char *, const char *> rows[] = {
            {"01-light-sky", LK("晴空薄云")},   {"02-golden-clouds", LK("金色云团")},
            {"03-warm-bokeh", LK("暖光虚影")},  {"04-light-streaks", LK("流光")},
            {"05-orange-glow", LK("橙色光晕")}, {"06-peach-gradient", LK("蜜桃渐变")},
            {"07-painted-sky", LK("油画天空")}, {"08-cloud-top", LK("云顶")},
            {"09-pink-clouds", LK("粉紫云")},   {"10-lone-cloud", LK("孤云")},
        };
        QList<BackgroundImage> out;
        for (const auto &[resource, name] : rows) {
            const QString r = QString::fromLatin1(resource);
            // The id carries a prefix while `resource` keeps the bare name, from which filePath
            // builds the resource path.
            out.append({QStringLiteral("photo.") + r, L(name), std::nullopt, {}, r});
        }
        return out;
    }();
    return list;
}

const QList<BackgroundImage> &BackgroundImage::gradients()
{
    static const QList<BackgroundImage> list = [] {
        // x, y and r are fractions: the centre within the rectangle, with y counted from the
        // bottom, and the radius against the longer side. Blobs are painted in table order, so
        // later ones lie over earlier ones.
        struct B {
            double x, y, r;
            int red, green, blue;
            double alpha;
        };
        struct Row {
            const char *id, *name;
            int r, g, b;
            B blobs[4];
        };
        static const Row rows[] = {
            {"builtin.sky",
             LK("晴空"),
             185,
             215,
             242,
             {{0.15, 0.85, 0.75, 255, 255, 255, 0.95},
              {0.85, 0.15, 0.7, 127, 178, 229, 0.85},
              {0.7, 0.75, 0.45, 232, 242, 252, 0.9},
              {0.25, 0.2, 0.5, 166, 203, 239, 0.8}}},
            {"builtin.mint",
             LK("薄荷"),
             205,
             235,
             221,
             {{0.2, 0.8, 0.7, 246, 252, 249, 0.95},
              {0.85, 0.2, 0.65, 158, 216, 191, 0.85},
              {0.75, 0.8, 0.45, 221, 244, 250, 0.9},
              {0.15, 0.15, 0.45, 184, 227, 208, 0.8}}},
            {"builtin.dusk",
             LK("暮光"),
             243,
             217,
             211,
             {{0.15, 0.8, 0.7, 252, 239, 230, 0.95},
              {0.85, 0.2, 0.7, 215, 198, 240, 0.85},
              {0.8, 0.85, 0.45, 246, 201, 207, 0.85},
              {0.2, 0.15, 0.5, 251, 228, 210, 0.85}}},
            {"builtin.haze",
             LK("雾紫"),
             220,
             216,
             241,
             {{0.2, 0.85, 0.7, 247, 245, 252, 0.95},
              {0.85, 0.15, 0.7, 185, 201, 240, 0.85},
              {0.75, 0.75, 0.45, 233, 221, 247, 0.9},
              {0.15, 0.2, 0.45, 201, 193, 236, 0.8}}},
            {"builtin.sand",
             LK("暖沙"),
             239,
             227,
             207,
             {{0.2, 0.8, 0.7, 252, 248, 241, 0.95},
              {0.85, 0.2, 0.65, 228, 205, 171, 0.8},
              {0.75, 0.8, 0.45, 246, 234, 219, 0.9},
              {0.2, 0.15, 0.45, 235, 217, 190, 0.8}}},
        };
        QList<BackgroundImage> out;
        for (const Row &row : rows) {
            BackgroundImage image{QString::fromLatin1(row.id), L(row.name), rgb255(row.r, row.g, row.b), {}, {}};
            for (const B &b : row.blobs)
                image.blobs.append({b.x, b.y, b.r, rgb255(b.red, b.green, b.blue, b.alpha)});
            out.append(image);
        }
        return out;
    }();
    return list;
}

const QList<BackgroundImage> &BackgroundImage::builtIns()
{
    // Photos come first, and the first of them is what find returns for an unknown id.
    static const QList<BackgroundImage> list = photos() + gradients();
    return list;
}

QString BackgroundImage::folder() { return QDir(CommandLink::dataFolder()).filePath(QStringLiteral("Backgrounds")); }

// The file name itself serves as the id; with `base` and `resource` both empty, filePath looks for
// it in the folder.
BackgroundImage BackgroundImage::user(const QString &file) { return {file, L("自定义"), std::nullopt, {}, {}}; }

// A name that passes, joined to the folder, stays directly inside it: "../a.jpg" is refused for
// its slash and ".." by name. The backslash is refused as well, though it is no separator on every
// platform.
bool BackgroundImage::isSafeFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QList<BackgroundImage> BackgroundImage::userImages()
{
    // Only regular files with safe names: anything else would become a tile that draws another picture.
    QFileInfoList entries = QDir(folder()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    // Not every file system records a creation time; the last change stands in for it.
    const auto created = [](const QFileInfo &info) {
        const QDateTime birth = info.birthTime();
        return birth.isValid() ? birth : info.lastModified();
    };
    // The listing arrives sorted by name, and the stable sort keeps that order among files with
    // equal times.
    std::ranges::stable_sort(entries, [&](const QFileInfo &a, const QFileInfo &b) { return created(a) < created(b); });
    QList<BackgroundImage> out;
    for (const QFileInfo &info : entries)
        if (isSafeFileName(info.fileName()))
            out.append(user(info.fileName()));
    return out;
}

// Built-in ids are tried first, so a user file with the same name cannot replace one. A user
// picture that has since been deleted gives the first photo.
BackgroundImage BackgroundImage::find(const QString &id)
{
    for (const BackgroundImage &image : builtIns())
        if (image.id == id)
            return image;
    if (isSafeFileName(id)) {
        const QFileInfo info(QDir(folder()).filePath(id));
        if (info.exists() && !info.isDir())
            return user(id);
    }
    return builtIns().front();
}

// Gives nothing for a gradient or a resource that is not there. A user picture's path is returned
// without checking that the file exists; decode then returns a null image and draw falls back.
std::optional<QString> BackgroundImage::filePath() const
{
    if (resource) {
        const QString path = QStringLiteral(":/Backgrounds/%1.jpg").arg(*resource);
        if (!QFile::exists(path))
            return std::nullopt;
        return path;
    }
    if (base)
        return std::nullopt;
    return QDir(folder()).filePath(id);
}

// Returns the picture at the smallest scale that still fills `size`, or a null image on failure.
// `size` is in pixels.
QImage BackgroundImage::decode(const QString &path, QSizeF size)
{
    const QString key = decodeKey(path, size);
    if (QImage cached = DecodeCache::shared().find(key); !cached.isNull())
        return cached;
    QImageReader reader(path);
    // The size is asked for before any pixels are decoded, so the limits below can turn a picture
    // away early. A format that cannot report its size is refused here.
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return {};
    // Some formats are decoded whole before they are scaled: a small file may claim gigabytes.
    if (ImageFileLoader::exceedsLimits(stored.width(), stored.height())) {
        qCWarning(lcFiles) << "backdrop picture" << path << "claims" << stored << "pixels, past the limits";
        return {};
    }
    // This flag is set for quarter turns in either direction, the ones that swap width and height.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize upright = turned ? stored.transposed() : stored;
    // The larger ratio fills both sides. A stored 4000 x 3000 picture that stands upright as 3000
    // x 4000, wanted at 1500 x 1000, gives 0.5 and 0.25; 0.5 wins and the stored picture is read
    // at 2000 x 1500.
    const double scale = std::max(size.width() / upright.width(), size.height() / upright.height());
    // Decoding only shrinks; a picture smaller than the target keeps its size and is enlarged when
    // drawn.
    const double factor = std::clamp(scale, 0.0, 1.0);
    // The scaled size applies to the stored picture, before it is turned upright.
    const QSize scaled = factor < 1 ? QSize(std::max(1, int(std::ceil(stored.width() * factor))),
                                            std::max(1, int(std::ceil(stored.height() * factor))))
                                    : QSize();
    // Only a successful read is cached, so a file that failed is tried again at the next draw.
    QImage image = ScaledDecoder::read(reader, scaled);
    if (image.isNull())
        qCWarning(lcFiles) << "backdrop picture" << path << "could not be read:" << reader.errorString();
    else
        DecodeCache::shared().insert(key, image);
    return image;
}

// Fills `rect` and leaves the painter's state as it was. The painter must be active, because its
// device is asked for the pixel ratio.
void BackgroundImage::draw(QPainter &painter, const QRectF &rect) const
{
    if (base) {
        painter.save();
        // Blobs reach well past the rectangle; intersecting cuts them off without widening a clip
        // the caller has set.
        painter.setClipRect(rect, Qt::IntersectClip);
        painter.fillRect(rect, *base);
        // One length for both directions keeps the blobs round in a rectangle that is not square.
        const double extent = std::max(rect.width(), rect.height());
        painter.setPen(Qt::NoPen);
        for (const Blob &blob : blobs) {
            // The table measures y upwards from the bottom edge.
            const QPointF centre(rect.left() + blob.x * rect.width(), rect.bottom() - blob.y * rect.height());
            const double radius = blob.radius * extent;
            QRadialGradient gradient(centre, radius);
            // Fading to the same colour at zero alpha lets the blob end without a visible rim at
            // its radius.
            QColor clear = blob.color;
            clear.setAlpha(0);
            gradient.setColorAt(0, blob.color);
            gradient.setColorAt(1, clear);
            painter.setBrush(gradient);
            painter.drawEllipse(centre, radius, radius);
        }
        painter.restore();
        return;
    }
    const std::optional<QString> path = filePath();
    // The rectangle is in logical units; multiplying by the device's pixel ratio decodes enough
    // pixels for a dense screen, 1600 for a width of 800 at ratio 2.
    const QImage image = path ? decode(*path, rect.size() * painter.device()->devicePixelRatioF()) : QImage();
    if (image.isNull()) {
        // This calls draw only once more, since a gradient has `base` set and never reaches this
        // branch.
        gradients().front().draw(painter, rect);
        return;
    }
    // The picture fills the rectangle and the excess is cut evenly: 1500 x 2000 in 1500 x 1000
    // gives ratios 1 and 0.5, is drawn at scale 1, and loses 500 at the top and at the bottom.
    const double scale = std::max(rect.width() / image.width(), rect.height() / image.height());
    QRectF drawn(QPointF(), QSizeF(image.size()) * scale);
    drawn.moveCenter(rect.center());
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(drawn, image);
    painter.restore();
}

// The image has twice the asked size in each direction, so 40 x 30 gives 80 x 60 pixels, and its
// device pixel ratio is left at 1.
QImage BackgroundImage::thumbnail(QSizeF size) const
{
    const double w = 2 * size.width(), h = 2 * size.height();
    // The test is written as a negation so that NaN fails it too, and it bounds both sides before
    // they are cast to int.
    if (!(w >= 1 && h >= 1 && w < 16384 && h < 16384))
        return {};
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is blended onto it.
    image.fill(Qt::transparent);
    image.setColorSpace(QColorSpace::SRgb);
    QPainter painter(&image);
    draw(painter, QRectF(0, 0, image.width(), image.height()));
    return image;
}
