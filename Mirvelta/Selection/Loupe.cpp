/*
 * Samples blocks of screen pixels around the pointer and draws them enlarged, with the position
 * and colour as text, next to a separate pair of crosshair lines. LoupeView::show does the work
 * for the loupe: it turns the pointer into a pixel, picks the live patch or the frozen snapshot,
 * samples it, stores the results and places the widget. Its paintEvent only draws what show
 * stored, so a change of pixels needs another call of show. The crosshair works the same way, with
 * move storing the position that painting uses. Both widgets start hidden and appear through those
 * calls.
 */
#include "Selection/Loupe.h"

#include "Common/ShotStyle.h"

#include <algorithm>
#include <cmath>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <vector>

// --- PixelSnapshot ---

PixelSnapshot::PixelSnapshot(QImage image, double scale, qint64 originX, qint64 originY)
    : m_image(std::move(image)), m_scale(scale), m_originX(originX), m_originY(originY)
{}

std::shared_ptr<const PixelSnapshot> PixelSnapshot::make(const QImage &image, double scale, qint64 originX,
                                                         qint64 originY)
{
    if (image.width() < 1 || image.height() < 1)
        return nullptr;
    // The constructor is private, which rules out std::make_shared here.
    return std::shared_ptr<const PixelSnapshot>(new PixelSnapshot(image, scale, originX, originY));
}

PixelSnapshot::Sample PixelSnapshot::sample(qint64 x, qint64 y, int columns, int rows, QImage *into) const
{
    Sample result;
    QImage context;
    if (into && into->width() == columns && into->height() == rows
        && into->format() == QImage::Format_RGBA8888_Premultiplied) {
        context = *into;
    } else {
        // A block of no size or a failed allocation gives a Sample with a null image and a colour
        // of zeros.
        if (columns < 1 || rows < 1)
            return result;
        context = QImage(columns, rows, QImage::Format_RGBA8888_Premultiplied);
        if (context.isNull())
            return result;
    }
    // Clears what an earlier sample left and makes the part outside the snapshot black.
    context.fill(Qt::black);
    // From screen pixels to the image's own, with the wanted pixel in the middle: x 1000, an
    // origin of 960 and 17 columns give left 32, so columns 32 to 48 are read and 40 is the
    // centre.
    const qint64 left = x - m_originX - columns / 2;
    const qint64 top = y - m_originY - rows / 2;
    // Clipped in 64 bits first, so that the casts to int below only see values within the image.
    // At the left edge (x 0, origin 0) left is -8: the copy starts in column 8 and columns 0 to 7
    // stay black.
    const qint64 ix0 = std::max<qint64>(left, 0), iy0 = std::max<qint64>(top, 0);
    const qint64 ix1 = std::min<qint64>(left + columns, width()), iy1 = std::min<qint64>(top + rows, height());
    if (ix1 > ix0 && iy1 > iy0) {
        QPainter p(&context);
        // Replaces the black instead of blending with it, so a translucent pixel keeps its own
        // alpha for the division below.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QPoint(int(ix0 - left), int(iy0 - top)), m_image,
                    QRect(int(ix0), int(iy0), int(ix1 - ix0), int(iy1 - iy0)));
        p.end();
        // Screen pictures without alpha may carry any byte in its place (X11 leaves the padding
        // of 24-bit pixels as it is): they are opaque whatever it says.
        if (!m_image.hasAlphaChannel()) {
            // Only the copied part needs this, as the fill already made the rest opaque. In this
            // format the bytes run red, green, blue, alpha, hence the offset of 3.
            for (qint64 y = iy0 - top; y < iy1 - top; ++y) {
                uchar *row = context.scanLine(int(y));
                for (qint64 x = ix0 - left; x < ix1 - left; ++x)
                    row[4 * x + 3] = 255;
            }
        }
    }
    const uchar *px = context.constScanLine(rows / 2) + 4 * (columns / 2);
    // Premultiplied values are divided by alpha: 64 at alpha 128 gives 127. The minimum of 1
    // avoids a division by zero on a clear pixel.
    const int alpha = std::max<int>(px[3], 1);
    result.red = std::min(255, px[0] * 255 / alpha);
    result.green = std::min(255, px[1] * 255 / alpha);
    result.blue = std::min(255, px[2] * 255 / alpha);
    result.image = context;
    if (into)
        *into = context;
    return result;
}

// --- CrosshairView ---

namespace {
QColor crosshairColour() { return QColor::fromRgbF(0.12f, 0.56f, 1.0f, 0.9f); }
} // namespace

CrosshairView::CrosshairView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QWidget::hide();
}

QRegion CrosshairView::linesRegion() const
{
    if (!m_at)
        return {};
    const int x = int(std::floor(m_at->x())), y = int(std::floor(m_at->y()));
    // Two points thick although the lines are one: at scale 2 a line may start at 10.5 and end at
    // 11.5, touching points 10 and 11.
    return QRegion(0, y, width(), 2) + QRegion(x, 0, 2, height());
}

void CrosshairView::move(std::optional<QPointF> point, double scale)
{
    if (!point) {
        // The region is derived from m_at, so it must be taken before the reset, or the old lines
        // would not be repainted.
        if (m_at)
            update(linesRegion());
        m_at.reset();
        QWidget::hide();
        return;
    }
    const double s = scale > 0 ? scale : 1;
    // At scale 2 a pointer at 10.7 becomes floor(21.4) / 2 = 10.5. Movements within one device
    // pixel therefore end at the test below without a repaint.
    const QPointF at(std::floor(point->x() * s) / s, std::floor(point->y() * s) / s);
    if (m_at == at && isVisible())
        return;
    // Collects the old lines before m_at changes and the new ones after, so one update erases and
    // draws.
    QRegion dirty = linesRegion();
    m_at = at;
    dirty += linesRegion();
    QWidget::show();
    update(dirty);
}

void CrosshairView::paintEvent(QPaintEvent *)
{
    if (!m_at)
        return;
    QPainter p(this);
    p.fillRect(QRectF(0, m_at->y(), width(), 1), crosshairColour());
    p.fillRect(QRectF(m_at->x(), 0, 1, height()), crosshairColour());
}

// --- LoupeView ---

namespace {

// Frames inside the loupe (top-left origin, points).
const QRectF pixelsFrame(7, 7, 153, 99);
// The pixel area is 17 × 9 by 11 × 9 points, so each screen pixel is a 9-point cell. The middle
// cell starts at 7 + 8 × 9 = 79 and 7 + 5 × 9 = 52; this frame surrounds it by one point.
const QRectF centreFrame(78, 51, 11, 11);
const QRectF positionFrame(7, 113, 153, 15);
const QRectF swatchFrame(7, 133, 11, 11);
const QRectF valueFrame(23, 131, 137, 15);

QImage gridImage()
{
    // 153 × 99 points at two pixels a point. The ratio is set before the painter opens, so the
    // lines below are given in points: 16 down and 10 across, between the cells and not on the
    // border.
    QImage grid(306, 198, QImage::Format_ARGB32_Premultiplied);
    grid.fill(Qt::transparent);
    grid.setDevicePixelRatio(2);
    QPainter p(&grid);
    p.setPen(QPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.35f), 0.5));
    for (int x = 9; x <= 144; x += 9)
        p.drawLine(QPointF(x, 0), QPointF(x, 99));
    for (int y = 9; y <= 90; y += 9)
        p.drawLine(QPointF(0, y), QPointF(153, y));
    return grid;
}

// A soft shadow of the loupe's rounded shape: three box blurs of its alpha approach a Gaussian.
QImage shadowImage(int margin)
{
    const QSize full(LoupeView::size.width() + 2 * margin, LoupeView::size.height() + 2 * margin);
    QImage alpha(full, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(255 * 0.35)));
        p.drawRoundedRect(QRectF(margin, margin + 3, LoupeView::size.width(), LoupeView::size.height()), 12, 12);
    }
    // Each pass spreads the shape by 3 pixels, so three reach 9. With the shape drawn 3 lower, 11
    // of the 14 margin pixels remain below it, and the shadow fades out before the image ends.
    const int w = full.width(), h = full.height(), r = 3;
    // Holds the unblurred row or column, because the results overwrite the pixels that later sums
    // still need.
    std::vector<int> line(size_t(std::max(w, h)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            uchar *row = alpha.scanLine(y);
            for (int x = 0; x < w; ++x)
                line[size_t(x)] = row[x];
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int k = -r; k <= r; ++k)
                    sum += line[size_t(std::clamp(x + k, 0, w - 1))];
                row[x] = uchar(sum / (2 * r + 1));
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[size_t(y)] = alpha.scanLine(y)[x];
            for (int y = 0; y < h; ++y) {
                int sum = 0;
                for (int k = -r; k <= r; ++k)
                    sum += line[size_t(std::clamp(y + k, 0, h - 1))];
                alpha.scanLine(y)[x] = uchar(sum / (2 * r + 1));
            }
        }
    }
    QImage shadow(full, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const uchar *a = alpha.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        // Black has zero colour at every alpha, so these values are valid premultiplied pixels as
        // they stand.
        for (int x = 0; x < w; ++x)
            out[x] = qRgba(0, 0, 0, a[x]);
    }
    return shadow;
}

} // namespace

LoupeView::LoupeView(QWidget *parent)
    : QWidget(parent)
    , m_sampleContext(columns, rows, QImage::Format_RGBA8888_Premultiplied)
    , m_grid(gridImage())
    , m_shadow(shadowImage(shadowMargin))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // `size` is the class's constant and hides QWidget::size(); with the margins the widget is 195
    // × 181 points.
    resize(size.width() + 2 * shadowMargin, size.height() + 2 * shadowMargin);
    QWidget::hide();
}

QRect LoupeView::loupeFrame() const { return QRect(pos() + QPoint(shadowMargin, shadowMargin), size); }

// The position text stays: it depends on the pointer alone, not on a sample.
void LoupeView::clearReadout()
{
    m_pixels = QImage();
    m_value.clear();
    m_swatch.reset();
}

void LoupeView::show(QPointF pointer, const QRectF &bounds, const PixelSnapshotRef &snapshot,
                     const PixelSnapshotRef &live)
{
    const QRect before = geometry();
    // The small step back from the far edge keeps the floor on the last point: on a width of 1920
    // a pointer at 1920 reads 1919.
    const double x = std::max(0.0, std::min(pointer.x() - bounds.left(), bounds.width() - 0.01));
    const double y = std::max(0.0, std::min(pointer.y() - bounds.top(), bounds.height() - 0.01));
    m_position = QStringLiteral("%1, %2").arg(qint64(std::floor(x))).arg(qint64(std::floor(y)));

    const PixelSnapshotRef scaleSource = snapshot ? snapshot : live;
    const PixelSnapshot *source = nullptr;
    qint64 px = 0, py = 0;
    if (scaleSource) {
        const double k = scaleSource->scale();
        px = qint64(std::floor(x * k));
        py = qint64(std::floor(y * k));
        if (snapshot) {
            // A snapshot made by PixelSnapshot::make has at least one pixel each way, so the range
            // is never empty.
            px = std::clamp<qint64>(px, 0, snapshot->width() - 1);
            py = std::clamp<qint64>(py, 0, snapshot->height() - 1);
        }
        const qint64 left = px - columns / 2 - (live ? live->originX() : 0);
        const qint64 top = py - rows / 2 - (live ? live->originY() : 0);
        // The live patch serves only when it holds the whole block, as a part outside it would
        // show black. Otherwise the snapshot is used, and without one the readout is cleared. The
        // pixel was computed with the snapshot's scale when there is one, so both must share it.
        if (live && left >= 0 && top >= 0 && left + columns <= live->width() && top + rows <= live->height())
            source = live.get();
        else
            source = snapshot.get();
    }
    m_pixels = QImage(); // lets the sample reuse its bitmap without a copy
    if (source) {
        const PixelSnapshot::Sample s = source->sample(px, py, columns, rows, &m_sampleContext);
        m_pixels = s.image;
        m_value = QString::asprintf("#%02X%02X%02X  %d,%d,%d", s.red, s.green, s.blue, s.red, s.green, s.blue);
        m_swatch = QColor(s.red, s.green, s.blue);
    } else {
        clearReadout();
    }

    // Right of and below the pointer; to its left or above it where the screen ends.
    double lx = pointer.x() + 22;
    double ly = pointer.y() + 22;
    // With the right end at 1920 and the pointer at 1800, 1800 + 22 + 167 passes 1916, so the
    // loupe goes to 1611. Flipping instead of sliding keeps it off the pointer.
    if (bounds.right() - 4 < pointer.x() + 22 + size.width())
        lx = pointer.x() - 22 - size.width();
    if (pointer.y() + 22 + size.height() > bounds.bottom() - 4)
        ly = pointer.y() - 22 - size.height();
    const QPoint origin(int(std::lround(lx)) - shadowMargin, int(std::lround(ly)) - shadowMargin);
    if (origin != pos())
        QWidget::move(origin);
    // A loupe that was visible and stayed in place needs an explicit repaint, since its pixels may
    // have changed under a still pointer.
    if (!isVisible())
        QWidget::show();
    else if (before == geometry())
        update();
}

void LoupeView::hide()
{
    clearReadout();
    QWidget::hide();
}

void LoupeView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_shadow);
    // From here on coordinates count from the loupe's own corner, as the frames above do.
    p.translate(shadowMargin, shadowMargin);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0, 0, size.width(), size.height());
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16f), 1));
    p.setBrush(QColor::fromRgbF(0.06f, 0.08f, 0.10f, 0.9f));
    p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    QPainterPath cells;
    cells.addRoundedRect(pixelsFrame, 6, 6);
    p.save();
    p.setClipPath(cells);
    p.fillRect(pixelsFrame, Qt::black);
    if (!m_pixels.isNull()) {
        // Without smoothing each screen pixel stays a sharp, even square.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(pixelsFrame, m_pixels);
    }
    p.drawImage(pixelsFrame, m_grid);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.2f), 1));
    p.drawRoundedRect(pixelsFrame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.6f), 1.5));
    // The same square as the mint one but 0.75 points lower; drawn first, it shows as a dark edge
    // that sets the mint off from light pixels.
    p.drawRect(centreFrame.adjusted(0.75, 1.5, -0.75, 0));
    p.setPen(QPen(ShotStyle::mint(), 1.5));
    p.drawRect(centreFrame.adjusted(0.75, 0.75, -0.75, -0.75));

    const QFont font = ShotStyle::font(11, QFont::Medium, true);
    p.setFont(font);
    p.setPen(ShotStyle::muted());
    p.drawText(positionFrame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_position);
    if (m_swatch) {
        p.setBrush(*m_swatch);
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.5f), 0.5));
        p.drawRoundedRect(swatchFrame.adjusted(0.25, 0.25, -0.25, -0.25), 3, 3);
    }
    p.setPen(QColor::fromRgbF(1, 1, 1, 0.92f));
    p.drawText(valueFrame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_value);
}
