#pragma once

// A scrolling page made up for the stitcher: seeded grey "words" on a lightly noisy background and
// a barcode of each row's number, so no two rows are alike and none is flat. Viewports of it become
// frames as an X server hands them over (padded rows, the fourth byte 0), with optional fixed
// headers, footers, side bars and a scroll bar laid over them.
#include <QImage>

namespace SyntheticPage {

QImage page(int width, int height, quint32 seed = 1);
// Rows [top, top + height) of that page, made without the rest of it.
QImage pageRows(int width, int top, int height, quint32 seed = 1);
// The same kind of page repeating every `period` rows, without the barcode.
QImage periodicPage(int width, int height, int period);
// Two flat colours, the upper half and the lower half.
QImage flatPage(int width, int height);

struct Overlays {
    int header = 0; // rows of a fixed bar at the top
    int footer = 0; // rows of a fixed bar at the bottom
    int banner = 0; // rows of a second fixed bar right above the footer
    int leftBar = 0; // columns of a fixed side bar at the left
    int rightBar = 0; // ... and at the right
    int scrollBar = 0; // columns of a scroll bar at the right whose thumb follows the offset
    int middleBar = 0; // columns of a fixed panel from 7/16 of the width
};

// Rows [offset, offset + height) of the page with the overlays on top: the picture the stitcher
// should see, opaque, in its own pixel format.
QImage view(const QImage &page, int offset, int height, const Overlays &overlays = {});

// `view` as an X server of depth 24 hands it over: Format_RGB32, the fourth byte 0, each row
// `padding` bytes longer than its pixels. `margin` pixels of other screen content lie around it.
QImage x11Frame(const QImage &view, int padding = 64, int margin = 0);

} // namespace SyntheticPage
