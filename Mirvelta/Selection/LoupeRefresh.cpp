/*
 * Runs a repeating cycle that reads the pixels around the pointer and gives them to the surface
 * there as its live patch. A single-shot timer starts each round, and the round arms it again when
 * it ends, whether or not it read anything. The generation number ties a read to the run that
 * began it, so start and stop can follow each other while a read is under way.
 */
#include "Selection/LoupeRefresh.h"

#include "Logging/Logging.h"
#include "Selection/SelectionSurface.h"

#include <algorithm>
#include <cmath>

LoupeRefresh::LoupeRefresh(std::function<std::optional<Target>()> target, Read read, QObject *parent)
    : QObject(parent), m_target(std::move(target)), m_read(std::move(read))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LoupeRefresh::refresh);
}

void LoupeRefresh::start(std::chrono::milliseconds interval)
{
    // A second start is ignored along with its interval; a new interval needs a stop first.
    if (m_running)
        return;
    m_running = true;
    m_timer.setInterval(interval);
    m_timer.start();
}

void LoupeRefresh::stop()
{
    m_running = false;
    // Outdates the read in flight even if start follows at once; m_running alone would be true
    // again by then.
    ++m_generation;
    m_timer.stop();
}

QRectF LoupeRefresh::patchRect(QPointF pointer, QSizeF screen)
{
    const double side = std::min({maxSide, screen.width(), screen.height()});
    const auto place = [side](double at, double extent) {
        double origin = std::floor(at - side / 2);
        if (std::isnan(origin))
            origin = 0;
        // On a width of 1920 a pointer at 1900 gives 1840, held back to 1800 so that the 120
        // points fit.
        return std::max(0.0, std::min(origin, extent - side));
    };
    return QRectF(place(pointer.x(), screen.width()), place(pointer.y(), screen.height()), side, side);
}

QRect LoupeRefresh::patchPixels(const QRectF &patch, double scale)
{
    const int side = int(std::ceil(patch.width() * scale));
    return QRect(int(std::floor(patch.x() * scale)), int(std::floor(patch.y() * scale)), side, side);
}

void LoupeRefresh::refresh()
{
    if (!m_running)
        return;
    const std::optional<Target> target = m_target ? m_target() : std::nullopt;
    SelectionSurface *surface = target ? target->surface.data() : nullptr;
    // Pointer off every panel: nothing to read this time round.
    if (!surface || !surface->snapshot()) {
        m_timer.start();
        return;
    }
    const PixelSnapshotRef snapshot = surface->snapshot();
    const double scale = snapshot->scale();
    const QRect pixels = patchPixels(patchRect(target->pointer, QSizeF(surface->size())), scale);
    // A separate copy of the patch, so the reader does not need the whole snapshot.
    const QImage under = snapshot->image().copy(pixels);
    const quint64 generation = m_generation;
    // The surface may be destroyed while the read runs.
    const QPointer<SelectionSurface> weakSurface(surface);
    m_read(target->displayID, pixels, under)
        .then(this, [this, generation, weakSurface, pixels, scale](QFuture<QImage> f) {
            // Leaves without arming the timer: a newer run has its own cycle, and a second one
            // would double the reads.
            if (generation != m_generation || !m_running)
                return;
            QImage image;
            try {
                // Rethrows a failure of the read; catching it lets the cycle go on.
                image = f.result();
            } catch (const std::exception &e) {
                qCWarning(lcSelection) << "the loupe's live pixels could not be read:" << e.what();
            }
            // Nothing read keeps the loupe on its previous picture.
            if (weakSurface && !image.isNull())
                weakSurface->setLivePatch(PixelSnapshot::make(image, scale, pixels.x(), pixels.y()));
            m_timer.start();
        });
}
