/*
 * Subtracts the hole from an oversized region and sends the remaining rectangles as the window's
 * bounding shape, then waits for the server's verdict. It goes over Qt's own connection, so the
 * request stays behind what Qt has already sent for that window.
 */
#include "X11WindowShape.h"

#include <QGuiApplication>
#include <QRegion>
#include <QWindow>
#include <cstdlib>
#include <vector>
#include <xcb/shape.h>

bool X11WindowShape::cutHole(QWindow *window, QRect hole, QString *why)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    const auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (!c || !window)
        return fail(QStringLiteral("the windows are not on an X server"));
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present)
        return fail(QStringLiteral("the X server has no shape extension"));
    // Reaching past any window's edge: the server cuts the shape to the window.
    constexpr int far = 32767;
    // A hole at (100, 50) of 200 × 80 leaves a band above (height 50), a piece left (width 100),
    // one right from x = 300 and a band below from y = 130. An empty hole leaves the full
    // rectangle.
    const QRegion kept = QRegion(0, 0, far, far) - QRegion(hole);
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect &r : kept)
        rectangles.push_back({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
    // SET replaces the earlier shape, so holes from repeated calls do not add up.
    const xcb_void_cookie_t cookie = xcb_shape_rectangles_checked(
        c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, xcb_window_t(window->winId()), 0, 0,
        uint32_t(rectangles.size()), rectangles.data());
    // The error is the caller's to free, so its code is copied first.
    if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
        const int code = error->error_code;
        std::free(error);
        return fail(QStringLiteral("the X server refused the shape (error %1)").arg(code));
    }
    return true;
}
