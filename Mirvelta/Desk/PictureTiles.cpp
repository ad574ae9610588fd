/*
 * Draws a stretched picture from cached tiles and has worker threads make the missing ones. draw()
 * paints what it has, fills gaps coarsely and queues the missing cells; pump() starts tasks for
 * them, and their continuations, back on this object's thread, store the tile, report it through
 * onTileReady and pump again. Two counters keep late results out: m_imageSerial for the halved
 * copies, m_generation for tiles, the latter mirrored in the atomic m_current that workers read.
 */
#include "Desk/PictureTiles.h"

#include "Common/WorkPools.h"
#include "Logging/Logging.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <QPaintDevice>
#include <QPainter>
#include <QThreadPool>

namespace {

// About 48 MB of tiles; the farthest from the view go first.
constexpr int keptTilesAtMost = 192;

bool drawsDirectly(const QImage &image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
}

// The picture and its halved copies down to a tile's width, in formats the painter draws as they are.
QList<QImage> halvedCopies(const QImage &image)
{
    QList<QImage> levels;
    QImage level = drawsDirectly(image)
                       ? image
                       : image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                       : QImage::Format_RGB32);
    levels << level;
    // A picture 2000 wide gives levels of 2000, 1000 and 500, and stops there because 500 is under
    // 512. The height check keeps a very flat picture from being halved to zero rows.
    while (level.width() >= 2 * PictureTiles::tileSize && level.height() >= 2) {
        level = level.scaled(level.width() / 2, level.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (level.isNull())
            break;
        levels << level;
    }
    return levels;
}

// The part `cell` of `level` stretched to `size`, sampled exactly as drawing it whole would.
QImage scaledTile(const QImage &level, QRect cell, QSizeF size)
{
    QImage tile(cell.size(), level.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (tile.isNull())
        return {};
    // A new QImage holds uninitialised pixels, and a last row or column that the picture covers
    // only in part is blended over them.
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter applies the scale first and the shift second: the level grows to the full
    // stretched size, then the cell's corner moves to (0, 0). For the cell at x = 256, stretched
    // pixel 256 lands in the tile's first column, so neighbouring tiles sample the same image and
    // meet without a seam.
    p.translate(-cell.x(), -cell.y());
    p.scale(size.width() / level.width(), size.height() / level.height());
    p.drawImage(QPointF(0, 0), level);
    return tile;
}

} // namespace

PictureTiles::PictureTiles(QObject *parent) : QObject(parent), m_current(std::make_shared<std::atomic<quint64>>(0)) {}

// Tasks still queued hold their own reference to the counter; this value matches no generation in
// practice, so they return early instead of scaling for an object that is gone.
PictureTiles::~PictureTiles() { *m_current = ~quint64(0); }

QThreadPool &PictureTiles::pool()
{
    // The pool is created on first use and not deleted, so no static destructor waits for its
    // threads at exit. It gets half the ideal thread count but at least two: 8 gives 4, 2 gives 2.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
        return p;
    }();
    return *pool;
}

void PictureTiles::setImage(const QImage &image)
{
    m_image = image;
    // Until the halved copies arrive the picture itself is the one level, so draw() can paint
    // coarsely at once.
    m_levels = image.isNull() ? QList<QImage>() : QList<QImage>{image};
    m_levelsDone = image.isNull();
    m_grid = Grid();
    restart();
    if (image.isNull())
        return;
    // Halving a large picture may finish after a newer one was set; the number captured here lets
    // the continuation drop that stale result.
    const quint64 serial = ++m_imageSerial;
    runTask(pool(), [image] { return halvedCopies(image); }).then(this, [this, serial](QFuture<QList<QImage>> done) {
        if (serial != m_imageSerial)
            return;
        try {
            m_levels = done.result();
        } catch (const std::exception &e) {
            // Without halved copies the tiles come from the picture itself.
            qCWarning(lcCapture) << "the desk's picture could not be reduced:" << e.what();
        }
        // Set after a failure too, otherwise hasLevelFor() could hold tiles back for good. The
        // pump() that follows starts the cells draw() queued in the meantime.
        m_levelsDone = true;
        pump();
    });
}

void PictureTiles::restart()
{
    ++m_generation;
    *m_current = m_generation;
    m_tiles.clear();
    m_pending.clear();
    // Tasks already running are forgotten rather than stopped. Their continuations see an old
    // generation and return, so they neither store a tile nor count against the new generation's
    // limit.
    m_inFlight.clear();
    m_missing = 0;
}

const QImage &PictureTiles::levelFor(double width) const
{
    // Goes from the smallest copy up: with widths 2000, 1000 and 500, a width of 700 takes 1000,
    // and 3000 falls through to the first, 2000. m_levels must not be empty here.
    for (auto it = m_levels.crbegin(); it != m_levels.crend(); ++it)
        if (it->width() >= width)
            return *it;
    return m_levels.first();
}

bool PictureTiles::hasLevelFor(double width) const
{
    // At or above the picture's own width no halved copy would be chosen, so tiles can start
    // before the halving ends, provided the format needs no conversion.
    return m_levelsDone || (width >= m_image.width() && drawsDirectly(m_image));
}

QRect PictureTiles::cellRect(QPoint cell) const
{
    const int width = int(std::ceil(m_grid.size.width())), height = int(std::ceil(m_grid.size.height()));
    const QPoint at(cell.x() * tileSize, cell.y() * tileSize);
    // Cells at the right and bottom edges are cut short: at a width of 600 the third cell starts
    // at 512 and is 88 wide.
    return QRect(at, QSize(std::min(tileSize, width - at.x()), std::min(tileSize, height - at.y())));
}

void PictureTiles::draw(QPainter &painter, const QRectF &target, const QRectF &exposed)
{
    if (m_image.isNull() || target.isEmpty())
        return;
    const double ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QRectF device(target.topLeft() * ratio, target.size() * ratio);
    const Grid grid{device.size(), ratio};
    // The position is not part of the grid, so scrolling keeps the tiles, while a new size or
    // pixel ratio throws them away.
    if (!(grid == m_grid)) {
        m_grid = grid;
        restart();
    }
    // The corner is rounded to a whole device pixel so that tiles are copied one to one, without
    // resampling.
    const QPoint origin(int(std::round(device.left())), int(std::round(device.top())));
    const QSize whole(int(std::ceil(device.width())), int(std::ceil(device.height())));
    const QRect area =
        QRectF(exposed.topLeft() * ratio, exposed.size() * ratio).toAlignedRect().intersected(QRect(origin, whole));
    if (area.isEmpty())
        return;
    const QRect local = area.translated(-origin);
    const int left = local.left() / tileSize, right = local.right() / tileSize;
    const int top = local.top() / tileSize, bottom = local.bottom() / tileSize;

    painter.save();
    // From here on coordinates are device pixels: at a ratio of 2 the scale of 0.5 cancels the
    // device's own doubling.
    painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QImage &coarse = levelFor(device.width());
    // Level pixels per device pixel: a level 500 wide shown 1000 wide gives 0.5, so device column
    // 256 reads from column 128.
    const double sx = coarse.width() / device.width(), sy = coarse.height() / device.height();
    const auto drawCoarse = [&](const QRect &part) {
        const QRect from = part.translated(-origin);
        painter.drawImage(QRectF(part), coarse,
                          QRectF(from.left() * sx, from.top() * sy, from.width() * sx, from.height() * sy));
    };
    QList<QPoint> missing;
    bool anyTile = false;
    for (int j = top; j <= bottom && !anyTile; ++j)
        for (int i = left; i <= right && !anyTile; ++i)
            anyTile = m_tiles.contains(QPoint(i, j));
    // Nothing cached yet (a zoom step): one coarse pass instead of one per tile.
    if (!anyTile)
        drawCoarse(area);
    for (int j = top; j <= bottom; ++j) {
        for (int i = left; i <= right; ++i) {
            const QPoint cell(i, j);
            const QRect rect = cellRect(cell).translated(origin);
            const QRect part = rect.intersected(area);
            const auto tile = m_tiles.constFind(cell);
            if (tile != m_tiles.cend()) {
                painter.drawImage(part.topLeft(), *tile, part.translated(-rect.topLeft()));
                continue;
            }
            missing << cell;
            if (anyTile)
                drawCoarse(part);
        }
    }
    painter.restore();
    // Counts visible cells only, not the ring below. It changes at the next draw or restart, so
    // isSharp() turns true once the arrived tiles have been painted.
    m_missing = int(missing.size());

    // Then the ring around what shows, so a scroll finds its tiles made.
    const int columns = int(std::ceil(device.width() / tileSize)), rows = int(std::ceil(device.height() / tileSize));
    // Visible cells come first because pump() takes from the front; the ring waits behind them.
    QList<QPoint> wanted = missing;
    for (int j = std::max(0, top - 1); j <= std::min(rows - 1, bottom + 1); ++j)
        for (int i = std::max(0, left - 1); i <= std::min(columns - 1, right + 1); ++i)
            if ((i < left || i > right || j < top || j > bottom) && !m_tiles.contains(QPoint(i, j)))
                wanted << QPoint(i, j);
    // Replaces the old queue, so cells that scrolled away before their task started are no longer
    // asked for.
    m_pending = wanted;
    evict(QPointF(local.center()) / tileSize);
    pump();
}

void PictureTiles::pump()
{
    if (!hasLevelFor(m_grid.size.width()))
        return;
    const int limit = std::max(1, pool().maxThreadCount());
    while (m_inFlight.size() < limit && !m_pending.isEmpty()) {
        const QPoint cell = m_pending.takeFirst();
        // draw() queues a cell again while its task is still running, so duplicates are expected
        // and dropped here.
        if (m_tiles.contains(cell) || m_inFlight.contains(cell))
            continue;
        m_inFlight.insert(cell);
        const QImage level = levelFor(m_grid.size.width());
        const QRect rect = cellRect(cell);
        const QSizeF size = m_grid.size;
        const quint64 generation = m_generation;
        const std::shared_ptr<std::atomic<quint64>> current = m_current;
        // The worker gets copies of what it needs and no pointer to this object, which may be
        // destroyed while it runs.
        runTask(pool(), [level, rect, size, generation, current] {
            // Overtaken by another size or picture before it started.
            if (*current != generation)
                return QImage();
            return scaledTile(level, rect, size);
        }).then(this, [this, cell, rect, size, generation](QFuture<QImage> done) {
            // Must come before the removal below: after a restart the same cell may be in flight
            // again for the new generation, and removing it would let it be started twice.
            if (generation != m_generation)
                return;
            m_inFlight.remove(cell);
            QImage tile;
            try {
                tile = done.result();
            } catch (const std::exception &e) {
                qCWarning(lcCapture) << "a tile of the desk's picture could not be made:" << e.what();
            }
            // A failed or skipped tile is not stored, so a later draw finds the cell missing and
            // queues it again.
            if (!tile.isNull()) {
                // Stored before the callback, so a repaint it triggers finds the tile.
                m_tiles.insert(cell, tile);
                if (onTileReady)
                    onTileReady(QRectF(rect.x() / size.width(), rect.y() / size.height(), rect.width() / size.width(),
                                       rect.height() / size.height()));
            }
            pump();
        });
    }
}

void PictureTiles::evict(QPointF centre)
{
    if (m_tiles.size() <= keptTilesAtMost)
        return;
    QList<QPoint> cells = m_tiles.keys();
    const auto distance = [centre](QPoint c) { return std::hypot(c.x() + 0.5 - centre.x(), c.y() + 0.5 - centre.y()); };
    std::sort(cells.begin(), cells.end(), [&](QPoint a, QPoint b) { return distance(a) > distance(b); });
    // Trims below the limit, from more than 192 down to 144, so the sort does not run again for
    // each new tile.
    for (qsizetype i = 0; i < cells.size() && m_tiles.size() > keptTilesAtMost * 3 / 4; ++i)
        m_tiles.remove(cells[i]);
}
