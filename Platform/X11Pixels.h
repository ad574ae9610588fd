#pragma once

#include <memory>
#include <QImage>
#include <QRect>
#include <xcb/xcb.h>

class X11Connection;
class ShmPool;

// Pixels from the X server. Large reads go through MIT-SHM straight into memory that the returned
// image keeps (no copy); the memory goes back to a small pool when the image is released.
class X11Pixels {
public:
    explicit X11Pixels(std::shared_ptr<X11Connection> x);
    ~X11Pixels();

    X11Connection &connection() const { return *m_x; }

    // The pixels of `area` of a drawable of this depth. Depth 24 gives Format_RGB32 (the unused
    // byte is 0), depth 32 gives Format_ARGB32_Premultiplied. Null on failure.
    QImage grab(xcb_drawable_t drawable, const QRect &area, uint8_t depth);

    // `area` (root pixels) of the pixmap that a compositing manager keeps for a top-level window,
    // wherever the window is and whatever covers it. Null when the window is not redirected.
    QImage grabRedirected(xcb_window_t topLevel, const QRect &area);
    bool isRedirected(xcb_window_t topLevel);

private:
    std::shared_ptr<X11Connection> m_x;
    std::shared_ptr<ShmPool> m_pool;
};
