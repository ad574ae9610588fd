/*
 * Asks the X server to translate a window's own corner (0, 0) into root coordinates and waits for
 * the reply.
 */
#include "X11WindowPlace.h"

#include "X11Connection.h"
#include "X11Reply.h"

namespace X11WindowPlace {

std::optional<QPoint> rootOrigin(uint32_t window)
{
    const std::shared_ptr<X11Connection> x = X11Connection::shared();
    if (!x || !window)
        return std::nullopt;
    xcb_connection_t *c = x->get();
    const auto reply =
        x11Reply(xcb_translate_coordinates_reply, c, xcb_translate_coordinates(c, window, x->root(), 0, 0));
    // A failed request gives no reply; on another screen the offsets would not refer to this root.
    if (!reply || !reply->same_screen)
        return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
}

} // namespace X11WindowPlace
