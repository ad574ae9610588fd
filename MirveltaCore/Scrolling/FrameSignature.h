#pragma once

#include "Scrolling/PixelRows.h"

#include <optional>
#include <vector>

// A set of the 32 vertical bands a frame is split into, bit k for band k.
using BandSet = quint32;

// Columns [lower, upper).
struct ColumnRange {
    int lower = 0;
    int upper = 0;
    int length() const { return upper - lower; }
    bool operator==(const ColumnRange &) const = default;
};

// Rows [lower, upper).
struct RowRange {
    int lower = 0;
    int upper = 0;
};

// What the stitcher keeps of a frame to compare it with the next: hashes of every row, of each
// row's 32 vertical bands and of every column, 32 gray samples per row and a per-row detail
// measure (texture). Built in one pass over the frame without copying it.
class FrameSignature {
public:
    static constexpr int bandCount = 32;

    explicit FrameSignature(const PixelRows &rows);

    int height = 0;
    int width = 0;
    std::vector<quint64> rowHashes; // height
    std::vector<quint64> bandHashes; // height × 32, row-major
    std::vector<quint64> columnHashes; // width
    std::vector<quint8> gray; // height × 32, row-major
    std::vector<int> texture; // height

    // Identical in every band outside `besides`.
    bool hasSamePixels(const FrameSignature &other, BandSet besides) const;

    // The texture measured over the listed bands only (ascending).
    std::vector<int> textureIn(const std::vector<int> &bands) const;

    // By how many rows the content moved from this (earlier) frame to `later`, comparing rows
    // `body` of this frame with rows `laterBody` of the later one; only the listed bands count when
    // `bands` is given. Nil when there is no clear answer.
    std::optional<int> verticalShift(const FrameSignature &later, RowRange body, RowRange laterBody,
                                     const std::vector<int> *bands, const std::vector<int> &texture,
                                     const std::vector<int> &laterTexture) const;

    struct Match {
        int shift = 0;
        int footer = 0;
        BandSet fixedBands = 0;
    };
    // The shift to `later`, the rows at the bottom that stayed put, and the bands that do not scroll.
    std::optional<Match> verticalMatch(const FrameSignature &later, int previousFooter, BandSet fixedBands) const;

    // On the later frame: the columns that scroll, given the still bands and the earlier frame.
    std::optional<ColumnRange> scrollingColumns(BandSet besides, const FrameSignature &earlier) const;

    static int bandStart(int width, int band) { return int(qint64(width) * band / bandCount); }

private:
    quint64 bandHash(int y, int band) const { return bandHashes[size_t(y) * bandCount + size_t(band)]; }
    int grayAt(int y, int sample) const { return gray[size_t(y) * bandCount + size_t(sample)]; }
    std::optional<int> shiftByAttempts(const FrameSignature &later, int header, int bodyEnd, int previousFooter,
                                       int footer, const std::vector<int> *bands, const std::vector<int> &texture,
                                       const std::vector<int> &laterTexture) const;
    int checkedFooter(const FrameSignature &later, int footer, int shift) const;
};
