#pragma once

#include "Recognition/TextRecognitionEngine.h"

#include <optional>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

// A window captured with the frame its window manager draws: a title bar across the top with the
// title, the window-menu icon at its left end and the buttons at its right end, and thin borders.
// Layout analysis of the whole capture reads the buttons as "口" and, on a page merely moved down
// by the bar, passes over short labels it finds without the frame; so the window's content and its
// title bar are each laid out on their own.
namespace TextRecognition {

struct WindowFrame {
    QRect titleBar; // between the side borders
    QRect client; // the window's own content, less the blank ground an image viewer shows around a page
    // The icon and the buttons: shapes at the bar's ends, each a box, disc, bar or cross alone
    // (a title's glyphs stand close together, buttons apart at one pitch).
    QList<QRect> controls;
};

// The frame around `grey`, when it has one: a band of even ground (shaded from top to bottom at
// most) across the top, parted by a change of level from what lies below, with a row of controls
// at its right end. Side and bottom borders are the outermost even lines, up to their last change
// of level.
std::optional<WindowFrame> windowFrame(const QImage &grey);

// The lines of `grey` (a page whose frame is `frame`, from windowFrame): those `engine` finds in the
// whole page when it has no frame; otherwise those it finds in the window's content alone and in its
// title bar with the controls painted over, placed back on the page.
QList<QRectF> linesOf(Engine &engine, const QImage &grey, const std::optional<WindowFrame> &frame,
                      const CancelCheck &cancelled);

// The text of `pieces` read from a page of size `page` whose frame is `frame` (see lines()): a
// window's title first, on its own line, then its content, whose columns would otherwise take in a
// title above them.
QString windowText(const std::optional<WindowFrame> &frame, QSize page, const Pieces &pieces, double aspect);

// Whether `part`, a line's picture on a ground of level `edge`, is turned to dark on light by
// inverting it: on a dark ground, or where its light ink stands out more than its dark ink and
// that dark ink is the light ink's shadow (a white title with a dark shadow on a mid-grey bar).
bool readsInverted(const QImage &part, int edge);

} // namespace TextRecognition
