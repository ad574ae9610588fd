/*
 * Decides whether the session lets the app read the screen, as a test in two steps: is the server
 * XWayland, and if so, is what it shows wholly black. On a plain X server the second step is
 * skipped, since black there is ordinary content. One check samples the root window before a
 * capture, the other judges a capture already made, and both share the remembered answer about the
 * server. A missing connection never counts as a refusal.
 */
#include "ScreenAccess.h"

#include "X11Connection.h"

#include "Logging/Logging.h"
#include "X11Reply.h"

#include <cstring>
#include <mutex>
#include <xcb/randr.h>

namespace {

// XWayland names itself through its extension (newer servers) and its RandR outputs (all).
bool isXWayland(X11Connection &x)
{
    xcb_connection_t *c = x.get();
    const char name[] = "XWAYLAND";
    // The protocol takes a counted name, so the terminator is left off: 9 bytes in the array, 8
    // sent.
    const X11Reply<xcb_query_extension_reply_t> ext =
        x11Reply(xcb_query_extension_reply, c, xcb_query_extension(c, sizeof name - 1, name));
    if (ext && ext->present)
        return true;
    bool named = false;
    const X11Reply<xcb_randr_get_screen_resources_current_reply_t> res =
        x11Reply(xcb_randr_get_screen_resources_current_reply, c, xcb_randr_get_screen_resources_current(c, x.root()));
    if (!res) {
        qCWarning(lcPlatform) << "RandR outputs unreadable: the server is taken for a plain X server";
        return false;
    }
    const xcb_randr_output_t *outputs = xcb_randr_get_screen_resources_current_outputs(res.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(res.get());
    for (int i = 0; i < count && !named; ++i) {
        const X11Reply<xcb_randr_get_output_info_reply_t> o = x11Reply(
            xcb_randr_get_output_info_reply, c, xcb_randr_get_output_info(c, outputs[i], res->config_timestamp));
        if (o) {
            const int length = xcb_randr_get_output_info_name_length(o.get());
            // The name comes with a length and no terminator, so the length is tested before 8
            // bytes are compared. Only the prefix counts: "XWAYLAND0" has 9 characters and
            // matches.
            named = length >= 8 && std::memcmp(xcb_randr_get_output_info_name(o.get()), name, 8) == 0;
        }
    }
    return named;
}

class X11ScreenAccess : public ScreenAccess {
public:
    bool preflight() override
    {
        auto x = X11Connection::shared();
        if (!x || !xwayland(x))
            return true;
        // One row across the middle of the root is enough to see whether anything shows.
        const xcb_screen_t *s = x->screen();
        // On a 1920 x 1080 root this reads 1920 pixels of row 540.
        const X11Reply<xcb_get_image_reply_t> r =
            x11Reply(xcb_get_image_reply, x->get(),
                     xcb_get_image(x->get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x->root(), 0, int16_t(s->height_in_pixels / 2),
                                   s->width_in_pixels, 1, ~0u));
        if (!r) {
            qCWarning(lcPlatform) << "The screen could not be read: capture counts as refused";
            return false;
        }
        // The row's pixel size follows the screen's depth (16-bit screens exist); one we cannot read
        // is not taken for a refusal.
        const int bytes = s->width_in_pixels ? xcb_get_image_data_length(r.get()) / s->width_in_pixels : 0;
        // 7680 bytes for 1920 pixels give 4, 3840 give 2. Padding at the row's end is lost in the
        // integer division: 1365 pixels of 2 bytes are padded from 2730 to 2732 bytes, still 2.
        const QImage::Format format = bytes == 4   ? QImage::Format_RGB32
                                      : bytes == 2 ? QImage::Format_RGB16
                                                   : QImage::Format_Invalid;
        if (format == QImage::Format_Invalid)
            return true;
        // The QImage only wraps the reply's bytes, so the reply must outlive it, as it does here.
        return !isBlackImage(QImage(xcb_get_image_data(r.get()), s->width_in_pixels, 1, format));
    }

    // The pixels are scanned only under XWayland. A null capture is no refusal, because
    // isBlackImage answers false for it.
    bool declines(const QImage &capture) override
    {
        auto x = X11Connection::shared();
        return x && xwayland(x) && isBlackImage(capture);
    }

private:
    // Asked once per connection.
    bool xwayland(const std::shared_ptr<X11Connection> &x)
    {
        // Held during the queries too, so a second thread waits for the answer instead of asking
        // again.
        std::lock_guard lock(m_lock);
        // A replaced connection compares unequal and is asked afresh. The weak pointer notices
        // this without keeping the old connection alive.
        if (m_checked.lock() != x) {
            m_checked = x;
            m_xwayland = isXWayland(*x);
        }
        return m_xwayland;
    }

    std::mutex m_lock;
    std::weak_ptr<X11Connection> m_checked;
    bool m_xwayland = false;
};

} // namespace

bool isBlackImage(const QImage &image)
{
    if (image.isNull())
        return false;
    const QImage::Format f = image.format();
    // These three formats keep red, green and blue in the low 24 bits of a 32-bit pixel, so lines
    // can be read directly: 0xFF000000 is black, 0xFF000001 is not. Other formats go through the
    // slower pixel(), which converts to the same layout.
    const bool rgb32 =
        f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < image.height(); ++y) {
        if (rgb32) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (line[x] & 0x00FFFFFF)
                    return false;
            }
        } else {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) & 0x00FFFFFF)
                    return false;
            }
        }
    }
    return true;
}

bool ScreenAccess::isWaylandSession()
{
    // Either sign is enough. A WAYLAND_DISPLAY that is set but empty counts as unset.
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(u"wayland", Qt::CaseInsensitive) == 0
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::shared_ptr<ScreenAccess> ScreenAccess::system()
{
    // One instance for the process, so that its callers share the remembered XWayland answer.
    static const std::shared_ptr<ScreenAccess> access = std::make_shared<X11ScreenAccess>();
    return access;
}
