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

// A word of a piece as the engine parted it: the characters of the piece's text from `start`,
// `length` of them, its box (normalised like the piece's) and how sure the engine was of it (0 to
// 100).
struct Word {
    qsizetype start = 0;
    qsizetype length = 0;
    QRectF box;
    double confidence = -1;
    bool operator==(const Word &) const = default;
};

using Words = QList<Word>;

} // namespace TextRecognition
