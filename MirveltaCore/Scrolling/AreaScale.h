#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <vector>

// Resizing where each output pixel is the mean of the source area it covers, partly covered source
// pixels by their share. Shrinking a page of text this way keeps every line in the picture: a
// filtered draw (bilinear) reads only a few source rows per output row and loses the rest.
// Images are 32 bits a pixel, premultiplied or opaque; results keep the source's format and are
// null when the memory cannot be had or a size is empty.
namespace AreaScale {

// `source` at `size`.
QImage scaled(const QImage &source, QSize size);

// The general form, in units of a common plane of `extent`: each source pixel is the mean over a
// cell of `cell` units, each result pixel the mean over a cell of `resultCell` units, the last
// cells of a row or column cut at `extent`. `size` result pixels.
QImage resampled(const QImage &source, QSizeF cell, QSizeF resultCell, QSizeF extent, QSize size);

// The images of `run`, of one width and format, one below the other, as means of squares `cell`
// pixels wide; the last squares of a row or column take the pixels that are there.
QImage boxMeans(const std::vector<QImage> &run, int cell);

} // namespace AreaScale
