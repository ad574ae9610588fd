#pragma once

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

// Replies, errors and events that xcb hands over are freed with free().
struct X11Free {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using X11Reply = std::unique_ptr<T, X11Free>;
using X11Error = X11Reply<xcb_generic_error_t>;

namespace X11Replies {
// Logs a failed request at debug level: most are races with clients that went away meanwhile.
void logDropped(const xcb_generic_error_t &error);
} // namespace X11Replies

// The reply to a request, read with its xcb_*_reply function; null on failure. The error goes to
// `error` when the caller wants it, else it is logged: it never lands in the event queue.
template <typename Reply, typename Cookie>
X11Reply<Reply> x11Reply(Reply *(*read)(xcb_connection_t *, Cookie, xcb_generic_error_t **), xcb_connection_t *c,
                         Cookie cookie, X11Error *error = nullptr)
{
    xcb_generic_error_t *e = nullptr;
    X11Reply<Reply> reply(read(c, cookie, &e));
    X11Error failure(e);
    if (error)
        *error = std::move(failure);
    else if (failure)
        X11Replies::logDropped(*failure);
    return reply;
}
