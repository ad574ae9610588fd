#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace TextRecognition {

// One recognised piece: its box in normalised image coordinates (both axes 0 to 1 across the image
// as read, origin top-left, y down) and its text exactly as the recogniser gave it.
struct Piece {
    QRectF box;
    QString text;
    bool operator==(const Piece &) const = default;
};

using Pieces = QList<Piece>;

} // namespace TextRecognition
