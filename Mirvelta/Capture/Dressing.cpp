/*
 * Chooses the device model for a beautify style and runs the renderer on the encoding pool. The
 * model is settled on the calling thread, then travels into the task as a copy together with the
 * image and style.
 */
#include "Capture/Dressing.h"

#include "Beautify/Beautifier.h"
#include "Common/WorkPools.h"
#include "MachineProbe.h"

namespace Dressing {

MacBookModel::Detection detectedMac() { return MacBookModel::current(MachineProbe::read); }

MacBookModel macModel(const BeautifyStyle &style)
{
    // An id that the catalogue does not know falls through to detection, just like a missing one.
    if (style.modelID)
        if (const auto chosen = MacBookModel::find(*style.modelID))
            return *chosen;
    return detectedMac().model;
}

namespace {

// Detection asks the X server; a dressing without the drawn frame does not need it.
MacBookModel modelFor(const BeautifyStyle &style)
{
    // The renderer needs some model even without a frame, so the first catalogue entry fills the
    // place; the catalogue must not be empty.
    return style.frameOn ? macModel(style) : MacBookModel::catalog().front();
}

} // namespace

QFuture<QImage> dress(const QImage &image, double scale, const BeautifyStyle &style, bool isLong)
{
    if (style.isPlain())
        return QtFuture::makeReadyFuture(image);
    // The capture list is evaluated here, before the task is queued, so modelFor runs on the
    // calling thread and not on the pool.
    return runTask(WorkPools::encoding(), [image, scale, style, isLong, model = modelFor(style)] {
        return Beautifier::apply(style, image, scale, model, std::nullopt, isLong);
    });
}

QFuture<Placed> dressPlaced(const QImage &image, double scale, const BeautifyStyle &style, bool isLong)
{
    return runTask(WorkPools::encoding(), [image, scale, style, isLong, model = modelFor(style)] {
        // Starts as the whole undressed picture, which stands unless the renderer reports another
        // placement.
        Placed placed{{}, ShotPlacement::whole(QSizeF(image.size()))};
        placed.image = Beautifier::apply(style, image, scale, model, std::nullopt, isLong,
                                         [&placed](const ShotPlacement &landed) { placed.placement = landed; });
        return placed;
    });
}

} // namespace Dressing
