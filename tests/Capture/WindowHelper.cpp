// Maps one window for the capture tests and keeps it until stdin closes. Prints the window id
// once the window is on screen. The pixels are the window's background, so the server repaints
// them itself whenever they are uncovered.
//
//   capture_window_helper --geometry WxH+X+Y [--title T] [--class INSTANCE,CLASS] [--no-class]
//     [--type normal|dialog|utility|toolbar|menu|splash|dock|desktop|notification|popup|tooltip]
//     [--above] [--opacity F] [--seed N | --colour RRGGBB] [--argb [--opaque N]] [--undecorated]
//     [--override-redirect] [--no-pid] [--machine NAME]
#include "Pattern.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

xcb_connection_t *c;

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// `count` is in units of `format` bits, not bytes: 6 bytes of text are format 8, count 6, and one
// cardinal is format 32, count 1.
void setProperty(xcb_window_t w, const char *name, xcb_atom_t type, uint8_t format, uint32_t count, const void *data)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(name), type, format, count, data);
}

// Does not return, and callers rely on that. As no id has been printed yet, HelperWindow sees the
// output end without a line and throws.
void fail(const char *what)
{
    fprintf(stderr, "capture_window_helper: %s\n", what);
    exit(2);
}

xcb_visualid_t argbVisual(const xcb_screen_t *screen)
{
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        if (d.data->depth != 32)
            continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                return v.data->visual_id;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    int width = 200, height = 150, x = 0, y = 0;
    std::string title = "helper", instance = "helper", cls = "Helper", type, machine;
    bool hasClass = true, above = false, argb = false, undecorated = false, overrideRedirect = false, pid = true;
    // Negative means not given for opacity, opaque and colour alike: then no opacity property is
    // set, every pixel is shown, and the seeded pattern is drawn.
    double opacity = -1;
    int seed = 1, opaque = -1;
    long colour = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc)
                fail("missing value");
            return argv[++i];
        };
        if (a == "--geometry") {
            // The signs act as separators, since %d reads them: 300x200+201+101 gives 300, 200,
            // 201 and 101.
            if (sscanf(next().c_str(), "%dx%d%d%d", &width, &height, &x, &y) != 4)
                fail("bad geometry");
        } else if (a == "--title") {
            title = next();
        } else if (a == "--class") {
            const std::string v = next();
            const size_t comma = v.find(',');
            instance = v.substr(0, comma);
            cls = comma == std::string::npos ? v : v.substr(comma + 1);
        } else if (a == "--no-class") {
            hasClass = false;
        } else if (a == "--type") {
            type = next();
        } else if (a == "--above") {
            above = true;
        } else if (a == "--opacity") {
            opacity = atof(next().c_str());
        } else if (a == "--seed") {
            seed = atoi(next().c_str());
        } else if (a == "--colour") {
            colour = strtol(next().c_str(), nullptr, 16);
        } else if (a == "--argb") {
            argb = true;
        } else if (a == "--opaque") {
            opaque = atoi(next().c_str());
        } else if (a == "--undecorated") {
            undecorated = true;
        } else if (a == "--override-redirect") {
            overrideRedirect = true;
        } else if (a == "--no-pid") {
            pid = false;
        } else if (a == "--machine") {
            machine = next();
        } else {
            fail(("unknown option " + a).c_str());
        }
    }

    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        fail("no X server");
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    uint8_t depth = screen->root_depth;
    xcb_visualid_t visual = screen->root_visual;
    xcb_colormap_t colormap = screen->default_colormap;
    if (argb) {
        visual = argbVisual(screen);
        if (!visual)
            fail("no 32-bit visual");
        depth = 32;
        // A window whose visual is not its parent's needs a colormap made for that visual; the
        // server would refuse the default one.
        colormap = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
    }

    // The pattern, drawn into the background pixmap in strips that fit one request.
    const xcb_pixmap_t background = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, background, screen->root, uint16_t(width), uint16_t(height));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, background, 0, nullptr);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            uint32_t p = colour >= 0 ? uint32_t(colour) : patternPixel(px, py, seed);
            if (argb) {
                // Premultiplied: a transparent pixel is all zero.
                const bool shown = opaque < 0 || py * width + px < opaque;
                // The first N pixels in reading order are opaque: at width 200, --opaque 250 fills
                // row 0 and 50 pixels of row 1.
                p = shown ? (0xFF000000u | p) : 0;
            }
            pixels[size_t(py) * size_t(width) + size_t(px)] = p;
        }
    }
    // The limit is counted in units of 4 bytes, and 64 bytes stay free for the request's header.
    const uint32_t maxBytes = xcb_get_maximum_request_length(c) * 4 - 64;
    // A limit of 65535 units leaves 262076 bytes; at width 300 a row takes 1200, so 218 rows go in
    // one request. The minimum of one row keeps the loop below moving.
    const int rowsPerRequest = std::max(1, int(maxBytes / (uint32_t(width) * 4)));
    for (int row = 0; row < height; row += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, height - row);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, background, gc, uint16_t(width), uint16_t(rows), 0, int16_t(row), 0,
                      depth, uint32_t(width * rows * 4),
                      reinterpret_cast<const uint8_t *>(&pixels[size_t(row) * size_t(width)]));
    }

    const xcb_window_t w = xcb_generate_id(c);
    // Values must follow the order of the mask bits, lowest first. The border pixel is given even
    // though the border is 0 wide, because the default copies the parent's border pixmap, which
    // fails when the depths differ. The structure events bring the MapNotify awaited below.
    const uint32_t values[] = {background, 0, uint32_t(overrideRedirect), XCB_EVENT_MASK_STRUCTURE_NOTIFY, colormap};
    xcb_create_window(c, depth, w, screen->root, int16_t(x), int16_t(y), uint16_t(width), uint16_t(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK
                          | XCB_CW_COLORMAP,
                      values);

    const xcb_atom_t utf8 = atom("UTF8_STRING");
    setProperty(w, "_NET_WM_NAME", utf8, 8, uint32_t(title.size()), title.data());
    setProperty(w, "WM_NAME", XCB_ATOM_STRING, 8, uint32_t(title.size()), title.data());
    if (hasClass) {
        // Both strings end in a zero byte that belongs to the property: the defaults make 14
        // bytes.
        const std::string value = instance + '\0' + cls + '\0';
        setProperty(w, "WM_CLASS", XCB_ATOM_STRING, 8, uint32_t(value.size()), value.data());
    }
    if (pid) {
        const uint32_t p = uint32_t(getpid());
        setProperty(w, "_NET_WM_PID", XCB_ATOM_CARDINAL, 32, 1, &p);
    }
    if (!machine.empty())
        setProperty(w, "WM_CLIENT_MACHINE", XCB_ATOM_STRING, 8, uint32_t(machine.size()), machine.data());
    if (!type.empty()) {
        // Builds the atom's name: dialog becomes _NET_WM_WINDOW_TYPE_DIALOG and popup becomes
        // _NET_WM_WINDOW_TYPE_POPUP_MENU. The word is not checked against a list.
        std::string name = "_NET_WM_WINDOW_TYPE_";
        for (char ch : type == "popup" ? std::string("popup_menu") : type)
            name += char(toupper(ch));
        const xcb_atom_t t = atom(name.c_str());
        setProperty(w, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, 32, 1, &t);
    }
    if (above) {
        // A client writes this property itself only before the window is mapped; later changes are
        // requested from the window manager.
        const xcb_atom_t s = atom("_NET_WM_STATE_ABOVE");
        setProperty(w, "_NET_WM_STATE", XCB_ATOM_ATOM, 32, 1, &s);
    }
    if (opacity >= 0) {
        // Scales 0..1 to the full 32-bit range: 0.5 becomes 2147483647. Zero is a valid opacity,
        // so only a negative value skips this.
        const uint32_t o = uint32_t(opacity * 0xFFFFFFFFu);
        setProperty(w, "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL, 32, 1, &o);
    }
    if (undecorated) {
        // The 2 flags the third field, the decorations, as set, and the 0 there asks for none.
        const uint32_t motif[5] = {2, 0, 0, 0, 0};
        const xcb_atom_t a = atom("_MOTIF_WM_HINTS");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, a, a, 32, 5, motif);
    }
    // WM_NORMAL_HINTS with a user-given position and size, so the window manager keeps them.
    uint32_t hints[18] = {};
    hints[0] = 1 | 2;
    hints[1] = uint32_t(x);
    hints[2] = uint32_t(y);
    hints[3] = uint32_t(width);
    hints[4] = uint32_t(height);
    setProperty(w, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);

    // A window manager that is still starting can drop a map request: ask again until mapped.
    bool mapped = false;
    // Each round asks again after 100 ms without events, so a silent window manager costs about 5
    // s. Mapping a window that is already mapped does nothing, so a repeat is harmless.
    for (int attempt = 0; !mapped && attempt < 50; ++attempt) {
        xcb_map_window(c, w);
        xcb_flush(c);
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        while (!mapped && poll(&fd, 1, 100) > 0) {
            // Drains xcb's queue completely: events it has already read from the socket no longer
            // wake poll.
            while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
                mapped = mapped || (e->response_type & 0x7F) == XCB_MAP_NOTIFY;
                free(e);
            }
            // A closed socket stays readable, so without this check poll would keep returning at
            // once and the loop would spin.
            if (xcb_connection_has_error(c))
                fail("connection lost");
        }
    }
    if (!mapped)
        fail("the window was never mapped");
    // The server has drawn the background by the time a round trip returns.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    printf("%u\n", w);
    // Stdout to a pipe is fully buffered; without the flush the id would stay in the buffer while
    // the read below blocks, and HelperWindow would time out.
    fflush(stdout);

    char buffer[64];
    // Input carries no commands: bytes are discarded, and end of file, which also comes when the
    // test process dies, ends the loop. The server destroys the window as the connection closes.
    while (read(0, buffer, sizeof buffer) > 0) {}
    xcb_disconnect(c);
    return 0;
}
