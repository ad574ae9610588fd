#pragma once

#include <memory>
#include <QImage>
#include <QRect>
#include <QSet>
#include <xcb/xcb.h>

class X11Connection;
class X11Pixels;

// The picture of an area of the screen without one process's windows, painted from the pixmaps a
// compositing manager keeps for every top-level window: what the screen shows less, say, the
// recording bar over the recorded area. Used by one thread at a time.
class X11ScreenComposer {
public:
    // Windows whose client is process `leftOut` (on this host) stay out of the picture.
    X11ScreenComposer(std::shared_ptr<X11Connection> x, X11Pixels &pixels, const QRect &area, qint64 leftOut);
    ~X11ScreenComposer();
    X11ScreenComposer(const X11ScreenComposer &) = delete;
    X11ScreenComposer &operator=(const X11ScreenComposer &) = delete;

    // False without Composite and Render, or when no compositing manager runs: its pixmaps would
    // not be kept up to date.
    static bool available(X11Connection &x);

    // As grab() of the root gives it (Format_RGB32, top byte as the pixels' reader keeps it), the
    // left-out windows and whatever lies outside every window black. Null on failure.
    QImage compose();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
