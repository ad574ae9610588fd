#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <QImage>
#include <QRect>
#include <xcb/xcb.h>

class X11Connection;
class ShmPool;

// Pixels from the X server. Large reads go through MIT-SHM straight into memory that the returned
// image keeps (no copy); the memory goes back to a small pool when the image is released.
class X11Pixels {
public:
    // Up to `kept` shared-memory segments given back stay attached for the next read, until unused
    // for `keepFor`: a reader that holds many images at once keeps as many.
    explicit X11Pixels(std::shared_ptr<X11Connection> x, std::chrono::milliseconds keepFor = std::chrono::seconds(20),
                       size_t kept = 2);
    ~X11Pixels();

    X11Connection &connection() const { return *m_x; }

    // How the server lays out the pixels of one depth in an image: bits per pixel, rows padded to
    // a multiple of `scanlinePad` bits, byte order, and the colour masks of the depth's visual.
    struct Layout {
        uint8_t depth = 0;
        int bitsPerPixel = 0;
        int scanlinePad = 32;
        bool lsbFirst = true;
        uint32_t red = 0, green = 0, blue = 0;
    };
    // The layout of `depth` on this connection's screen; none when no true-colour visual has it.
    std::optional<Layout> layout(uint8_t depth) const;
    // Bytes in one row of `width` pixels.
    static qsizetype bytesPerLine(const Layout &layout, int width);
    // The Qt format that holds pixels of `layout` as they are, when there is one.
    static QImage::Format nativeFormat(const Layout &layout);
    // Rows of `size` pixels in `layout` as an image of Format_RGB32 (or the native format), each
    // channel scaled to 8 bits through its mask. Null when `length` bytes cannot hold them or the
    // layout has no usable masks.
    static QImage convert(const uchar *data, qsizetype length, QSize size, const Layout &layout);

    // The pixels of `area` of a drawable of this depth. Depth 24 gives Format_RGB32 (the unused
    // byte is 0), depth 32 gives Format_ARGB32_Premultiplied; other true-colour depths (15, 16,
    // 30, 24 bits packed in 3 bytes) are converted through their masks. Null on failure.
    QImage grab(xcb_drawable_t drawable, const QRect &area, uint8_t depth);
    // Depth-24 reads keep the server's undefined top byte: for readers that ignore it, a pass over
    // every pixel saved. Such images must not be painted.
    void setKeepsTopByte(bool keeps) { m_keepsTopByte = keeps; }

    // `area` (root pixels) of the pixmap that a compositing manager keeps for a top-level window,
    // wherever the window is and whatever covers it. Null when the window is not redirected.
    QImage grabRedirected(xcb_window_t topLevel, const QRect &area);
    bool isRedirected(xcb_window_t topLevel);

    // Free shared-memory segments kept attached for the next read.
    size_t keptSegments() const;

private:
    std::shared_ptr<X11Connection> m_x;
    std::shared_ptr<ShmPool> m_pool;
    bool m_keepsTopByte = false;
};
