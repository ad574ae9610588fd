/*
 * Paints the area anew on the server, window by window, into an off-screen pixmap, and reads that
 * pixmap back through X11Pixels. The constructor looks up Render's picture formats and makes the
 * canvas; without a format for the root visual there is no canvas, and compose() returns null
 * images. Each compose() lists the root's children, passes over the left-out process's, blackens
 * the canvas and composites the visible rest from bottom to top. The canvas and the cached set of
 * left-out windows are shared by successive calls.
 */
#include "X11ScreenComposer.h"

#include "Logging/Logging.h"
#include "X11Connection.h"
#include "X11Pixels.h"
#include "X11Reply.h"
#include "X11WindowList.h"

#include <unordered_map>
#include <vector>
#include <xcb/composite.h>
#include <xcb/render.h>

namespace {

// Reads between two looks at which top-level windows belong to the left-out process: a window
// the window manager had not listed yet when it first showed is placed within this many frames.
constexpr int ownersRefresh = 15;

} // namespace

struct X11ScreenComposer::Private {
    std::shared_ptr<X11Connection> x;
    // Held by reference: the reader has to outlive the composer.
    X11Pixels &pixels;
    // In root coordinates; the canvas has the same size with its origin at the area's top left
    // corner.
    QRect area;
    qint64 leftOut = 0;
    xcb_pixmap_t canvas = 0;
    xcb_render_picture_t canvasPicture = 0;
    std::unordered_map<xcb_visualid_t, xcb_render_pictformat_t> formats;
    std::unordered_map<xcb_render_pictformat_t, bool> formatHasAlpha;
    QSet<xcb_window_t> leftOutWindows;
    std::vector<xcb_window_t> lastChildren;
    // Starts at the limit, so the first compose() looks up the owners even if the root has no
    // children.
    int sinceOwners = ownersRefresh;

    Private(std::shared_ptr<X11Connection> connection, X11Pixels &p) : x(std::move(connection)), pixels(p) {}

    bool readFormats()
    {
        xcb_connection_t *c = x->get();
        const X11Reply<xcb_render_query_pict_formats_reply_t> r =
            x11Reply(xcb_render_query_pict_formats_reply, c, xcb_render_query_pict_formats(c));
        if (!r)
            return false;
        for (auto f = xcb_render_query_pict_formats_formats_iterator(r.get()); f.rem; xcb_render_pictforminfo_next(&f))
            formatHasAlpha[f.data->id] = f.data->direct.alpha_mask != 0;
        for (auto s = xcb_render_query_pict_formats_screens_iterator(r.get()); s.rem; xcb_render_pictscreen_next(&s)) {
            for (auto d = xcb_render_pictscreen_depths_iterator(s.data); d.rem; xcb_render_pictdepth_next(&d)) {
                for (auto v = xcb_render_pictdepth_visuals_iterator(d.data); v.rem; xcb_render_pictvisual_next(&v))
                    formats[v.data->visual] = v.data->format;
            }
        }
        // The canvas is made with the root's depth and needs the root visual's format, so nothing
        // can be painted without it.
        return formats.count(x->screen()->root_visual) != 0;
    }

    void refreshOwners()
    {
        leftOutWindows.clear();
        // The set is compared with the root's children, which under a reparenting window manager
        // are the frames, not the clients' own windows; hence topLevel where there is one.
        for (const WindowInfo &w : X11WindowList::list(*x, leftOut))
            leftOutWindows.insert(w.topLevel ? w.topLevel : w.id);
        sinceOwners = 0;
    }
};

X11ScreenComposer::X11ScreenComposer(std::shared_ptr<X11Connection> x, X11Pixels &pixels, const QRect &area,
                                     qint64 leftOut)
    : d(std::make_unique<Private>(std::move(x), pixels))
{
    d->area = area;
    d->leftOut = leftOut;
    xcb_connection_t *c = d->x->get();
    if (!d->readFormats()) {
        qCWarning(lcPlatform) << "Render has no picture format for the root visual: windows are read from the screen";
        return;
    }
    const xcb_screen_t *screen = d->x->screen();
    d->canvas = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, d->canvas, screen->root, uint16_t(area.width()), uint16_t(area.height()));
    d->canvasPicture = xcb_generate_id(c);
    xcb_render_create_picture(c, d->canvasPicture, d->canvas, d->formats[screen->root_visual], 0, nullptr);
    xcb_flush(c);
}

X11ScreenComposer::~X11ScreenComposer()
{
    xcb_connection_t *c = d->x->get();
    if (d->canvasPicture)
        xcb_render_free_picture(c, d->canvasPicture);
    if (d->canvas)
        xcb_free_pixmap(c, d->canvas);
    xcb_flush(c);
}

bool X11ScreenComposer::available(X11Connection &x)
{
    const xcb_query_extension_reply_t *render = xcb_get_extension_data(x.get(), &xcb_render_id);
    return x.hasComposite() && render && render->present && x.compositorRunning();
}

QImage X11ScreenComposer::compose()
{
    // capture() in the recorder answers a null image by reading the root window itself.
    if (!d->canvasPicture)
        return {};
    xcb_connection_t *c = d->x->get();
    const X11Reply<xcb_query_tree_reply_t> tree = x11Reply(xcb_query_tree_reply, c, xcb_query_tree(c, d->x->root()));
    if (!tree)
        return {};
    const xcb_window_t *first = xcb_query_tree_children(tree.get());
    // The children come in stacking order, so a mere raise or lower also counts as a change and
    // refreshes the owners.
    const std::vector<xcb_window_t> children(first, first + xcb_query_tree_children_length(tree.get()));
    // A new window may be one of the left-out process's.
    if (children != d->lastChildren || ++d->sinceOwners >= ownersRefresh) {
        d->refreshOwners();
        d->lastChildren = children;
    }

    struct Child {
        xcb_window_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    // All questions are sent before the first answer is awaited: 40 windows cost about one round
    // trip instead of 80.
    std::vector<Child> asked;
    for (xcb_window_t w : children) {
        if (!d->leftOutWindows.contains(w))
            asked.push_back({w, xcb_get_window_attributes(c, w), xcb_get_geometry(c, w)});
    }
    const xcb_rectangle_t whole{0, 0, uint16_t(d->area.width()), uint16_t(d->area.height())};
    // SRC replaces the previous picture, alpha included, so nothing of a window that moved or
    // closed stays behind.
    xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_SRC, d->canvasPicture, xcb_render_color_t{0, 0, 0, 0xffff}, 1,
                               &whole);
    // Bottom to top, as the server stacks them; each request checked once the picture is read.
    std::vector<xcb_void_cookie_t> checks;
    std::vector<std::pair<xcb_pixmap_t, xcb_render_picture_t>> made;
    for (const Child &child : asked) {
        // Both replies are taken before either is tested, so neither is left waiting in the
        // connection. A window destroyed since the tree was read gives null and is passed over.
        const X11Reply<xcb_get_window_attributes_reply_t> a =
            x11Reply(xcb_get_window_attributes_reply, c, child.attributes);
        const X11Reply<xcb_get_geometry_reply_t> g = x11Reply(xcb_get_geometry_reply, c, child.geometry);
        // Unmapped windows have no pixmap to name, and input-only ones never have pixels.
        if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE || a->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        // The pixmap holds the window with its border, from the border's outer corner.
        const QRect outer(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        const auto format = d->formats.find(a->visual);
        if (!outer.intersects(d->area) || format == d->formats.end())
            continue;
        // Ids are made on the client's side, so the requests below can use the pixmap and the
        // picture without waiting for the server. If naming the pixmap fails, the two requests
        // after it fail as well and the canvas is left as it was.
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        const xcb_render_picture_t picture = xcb_generate_id(c);
        checks.push_back(xcb_composite_name_window_pixmap_checked(c, child.window, pixmap));
        checks.push_back(xcb_render_create_picture_checked(c, picture, pixmap, format->second, 0, nullptr));
        // Windows with an alpha channel are blended over those below; the others simply replace
        // them.
        const uint8_t op = d->formatHasAlpha[format->second] ? XCB_RENDER_PICT_OP_OVER : XCB_RENDER_PICT_OP_SRC;
        // The destination is relative to the area: a window at x 90 over an area starting at 100
        // goes to -10, and the server clips what falls outside the canvas.
        checks.push_back(xcb_render_composite_checked(
            c, op, picture, XCB_NONE, d->canvasPicture, 0, 0, 0, 0, int16_t(outer.x() - d->area.x()),
            int16_t(outer.y() - d->area.y()), uint16_t(outer.width()), uint16_t(outer.height())));
        made.emplace_back(pixmap, picture);
    }
    // The server handles a connection's requests in order, so the compositing is done by the time
    // these free its sources. Naming a pixmap makes a new reference each time, which would pile up
    // with every frame if it were not freed.
    for (const auto &[pixmap, picture] : made) {
        xcb_render_free_picture(c, picture);
        xcb_free_pixmap(c, pixmap);
    }
    QImage image = d->pixels.grab(d->canvas, QRect(QPoint(0, 0), d->area.size()), d->x->screen()->root_depth);
    // Checking right after each request would cost a round trip apiece. Each cookie is still
    // checked, since xcb holds the error of a checked request until it is asked for.
    for (const xcb_void_cookie_t cookie : checks) {
        // A window that went away or was not redirected after all: the picture goes on without it.
        if (const X11Error error{xcb_request_check(c, cookie)})
            X11Replies::logDropped(*error);
    }
    return image;
}
