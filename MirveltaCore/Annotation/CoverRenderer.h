#pragma once

#include "Annotation/Annotation.h"

#include <QImage>
#include <QSizeF>
#include <stop_token>

class QPainter;

// The cover step of the annotation renderer: draws the cover of one mosaic mark, solid, pixelated
// or frosted, always from the base image's own pixels. Pixelated and frosted covers of committed
// marks come from the shared CoverCache unless the redraw is live.
namespace CoverRenderer {

struct Pass {
    bool committed = true;
    bool live = false;
    bool drawsBase = true;
    // Once requested, a cover still being made is dropped and nothing is drawn.
    std::stop_token stop;
};

// `painter` maps the drawing's points (Qt space, `size` large) to its device.
void drawCover(QPainter &painter, const QImage &base, QSizeF size, const Annotation &mark, const Pass &pass);

} // namespace CoverRenderer
