/*
 * Opens a connection of its own to the X server, selects raw button events on the root window of
 * the default screen, and keeps the connection only once each step has succeeded. From then on
 * take() drains what has queued up there and turns it into edges. A null m_connection is the one
 * sign of failure: the constructor's early returns leave it null, and take() and the destructor
 * test it.
 */
#include "X11RawButtons.h"

#include "Logging/Logging.h"
#include "X11Reply.h"

#include <cstdlib>
#include <xcb/xinput.h>

X11RawButtons::X11RawButtons()
{
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, so the failed connection is tested here
    // and still has to be disconnected to free it.
    if (xcb_connection_has_error(c)) {
        qCWarning(lcRecording) << "no connection for the pointer's buttons: short clicks may be missed";
        xcb_disconnect(c);
        return;
    }
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_input_id);
    // A request of an extension the server lacks would put the whole connection into an error
    // state, hence the test for its presence first.
    const X11Reply<xcb_input_xi_query_version_reply_t> version =
        extension && extension->present
            ? x11Reply(xcb_input_xi_query_version_reply, c, xcb_input_xi_query_version(c, 2, 2))
            : X11Reply<xcb_input_xi_query_version_reply_t>();
    // Before 2.1 raw events stop while another client grabs the pointer.
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2)) {
        qCWarning(lcRecording) << "no XInput 2.2: clicks are read from the button state, short ones may be missed";
        xcb_disconnect(c);
        return;
    }
    auto screen = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screen.rem; ++i)
        xcb_screen_next(&screen);
    // The request reads the mask words straight after the head, and the head's 1 says that one
    // word follows.
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    if (const X11Error error{
            xcb_request_check(c, xcb_input_xi_select_events_checked(c, screen.data->root, 1, &mask.head))}) {
        qCWarning(lcRecording) << "raw button events not given (error" << error->error_code
                               << "): short clicks may be missed";
        xcb_disconnect(c);
        return;
    }
    m_connection = c;
    m_opcode = extension->major_opcode;
}

X11RawButtons::~X11RawButtons()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::vector<X11RawButtons::Edge> X11RawButtons::take()
{
    std::vector<Edge> edges;
    if (!m_connection)
        return edges;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            const auto *raw = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event);
            // Generic events of all extensions share one response type; the major opcode tells
            // whose it is. Press and release have the same layout, so one cast serves both.
            if (raw->extension == m_opcode
                && (raw->event_type == XCB_INPUT_RAW_BUTTON_PRESS || raw->event_type == XCB_INPUT_RAW_BUTTON_RELEASE))
                edges.push_back({raw->detail, raw->event_type == XCB_INPUT_RAW_BUTTON_PRESS});
        }
        std::free(event);
    }
    return edges;
}
