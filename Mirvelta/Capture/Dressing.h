#pragma once

#include "Beautify/BeautifyStyle.h"
#include "Beautify/MacBookModel.h"
#include "Beautify/ShotPlacement.h"

#include <QFuture>
#include <QImage>

// Running the beautify renderer for the capture roads, off the GUI thread. Entered on the GUI
// thread, which reads the style and the device model before the work starts, so a setting changed
// meanwhile does not touch a capture already being dressed.
namespace Dressing {

// The model of the drawn frame: the style's when the catalogue has it, else the detected one.
MacBookModel macModel(const BeautifyStyle &style);
MacBookModel::Detection detectedMac();

// The dressed picture. A plain style costs nothing: the very same image comes back, at once.
QFuture<QImage> dress(const QImage &image, double scale, const BeautifyStyle &style, bool isLong);

struct Placed {
    QImage image;
    ShotPlacement placement;
};
// The dressed picture and where the capture landed in it (the style goes to the renderer as given).
QFuture<Placed> dressPlaced(const QImage &image, double scale, const BeautifyStyle &style, bool isLong);

} // namespace Dressing
