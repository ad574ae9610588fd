#pragma once

#include "Beautify/MacBookModel.h"

#include <QList>
#include <QRect>
#include <QSizeF>
#include <QString>

class X11Connection;

// What the machine says about itself for the drawn device frame: the DMI product name and the
// built-in panel from RandR. No notch is ever reported: X11 does not know one.
namespace MachineProbe {

// One connected RandR output as the probe sees it.
struct Output {
    QString name; // connector name: eDP-1, LVDS1, DSI-1, HDMI-1 ...
    QSizeF millimetres;
    QRect pixels; // the CRTC's area; empty when the output is off
    uint32_t crtc = 0;
};

// The first built-in output that is on (eDP, LVDS or DSI connector) becomes the built-in screen;
// it is mirrored when another output shares its CRTC or shows the same area.
MacBookModel::Inputs inputs(const QString &productName, const QList<Output> &outputs);

// Reads /sys/class/dmi/id/product_name and the RandR outputs of the shared connection.
MacBookModel::Inputs read();

} // namespace MachineProbe
