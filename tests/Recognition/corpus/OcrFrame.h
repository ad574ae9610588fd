#pragma once

#include "OcrCorpus.h"

#include <QRandomGenerator>

// A page inside the frame a window manager draws around a captured window: a title bar with the
// window's title, the window-menu icon at its left and the minimise, maximise and close buttons at
// its right, and a thin border.
namespace OcrCorpus {

enum class FrameStyle {
    lightGradient, // a short bar shaded from light to a little darker, buttons in boxes
    darkFlat, // a flat dark bar, bare button glyphs
    headerBar, // a tall bar, bold title in the middle, round buttons
};

// `page` drawn as the client area of a window titled `title` (in the page's script, put first in
// the truth); the look and the buttons come from `rng`. The image keeps the page's scale.
Page inWindowFrame(const Page &page, FrameStyle style, const QString &title, QRandomGenerator &rng);

QString frameStyleName(FrameStyle style);

} // namespace OcrCorpus
