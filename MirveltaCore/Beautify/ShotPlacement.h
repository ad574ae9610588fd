#pragma once

#include <optional>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>

// A piece of a frame drawn over the capture (a rounded screen corner, the notch), in pixels of the
// dressed picture.
struct ShotCover {
    QRectF rect;
    std::optional<QPainterPath> shape; // its outline, same coordinates
    std::optional<QImage> mask; // the frame's own pixels for `rect`
};

// Where a capture landed inside its dressed picture, in pixels of that picture (top-left origin,
// y down), so marks can follow it.
struct ShotPlacement {
    QRectF shot; // where the whole capture was drawn; may reach beyond what shows
    QRectF visible; // the part of `shot` that shows
    QList<ShotCover> covers;
    double margin = 0; // backdrop padding; 0 without a backdrop
    bool hasBackdrop = false; // the capture sits fitted on a blurred fill of itself
    double cornerRadius = 0;

    // An undressed capture of `size` pixels.
    static ShotPlacement whole(QSizeF size);
    // Keeps only covers with a non-empty rectangle; margin 0.
    ShotPlacement(QRectF shot, QRectF visible, QList<ShotCover> covers, bool hasBackdrop, double cornerRadius = 0);
    ShotPlacement() = default;

    bool isWhole() const { return visible == shot; }
    // This placement of a picture of `size` pixels, carried into a bigger picture in which that
    // picture was drawn into `rect`.
    ShotPlacement placed(QSizeF size, const QRectF &rect) const;
};
