/*
 * Reads rectangles of X drawables into QImages, choosing for each read between a shared-memory
 * segment and a plain GetImage reply. grab first finds the pixel layout, then wraps the server's
 * buffer directly when Qt has a matching format, or converts it once. A pool lends segments to
 * images and gets them back through the image's cleanup function, while a janitor thread destroys
 * those left idle. A lent segment holds a reference to the pool, so images may outlive the
 * X11Pixels that made them. Reads of redirected windows name the window's pixmap and go through
 * the same grab.
 */
#include "X11Pixels.h"

#include "X11Connection.h"

#include "Logging/Logging.h"
#include "X11Reply.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <vector>
#include <xcb/composite.h>
#include <xcb/shm.h>

namespace {

// Below this many bytes a plain GetImage costs no more than the shared-memory round trip.
constexpr size_t shmThreshold = size_t{64} * 1024;

// One block of memory mapped both here and in the server. Either the pool's free list or the read
// that took it owns it, not both at once; `freedAt` matters only while it is in the list.
struct ShmSegment {
    std::shared_ptr<ShmPool> pool; // set while an image holds the segment
    xcb_shm_seg_t id = 0;
    void *address = nullptr;
    size_t size = 0;
    std::chrono::steady_clock::time_point freedAt;
};

void logFailedRead(const xcb_generic_error_t *error, xcb_drawable_t drawable, const QRect &area)
{
    qCWarning(lcPlatform) << "GetImage of" << area << "of drawable" << drawable << "failed: error"
                          << (error ? error->error_code : 0);
}

} // namespace

// m_lock guards the free list and the two flags. It is not held while a request to the server is
// made, so a slow server does not hold up other threads that release their images.
class ShmPool : public std::enable_shared_from_this<ShmPool> {
public:
    using Clock = std::chrono::steady_clock;

    ShmPool(std::shared_ptr<X11Connection> x, Clock::duration idle, size_t kept)
        : m_x(std::move(x)), m_idle(idle), m_kept(kept)
    {}

    ~ShmPool()
    {
        {
            // Set under the lock so that the janitor cannot test the flag, miss the notification
            // and then sleep for good. The lock must be gone before the join, because the janitor
            // needs it to leave its wait.
            std::lock_guard lock(m_lock);
            m_ending = true;
        }
        m_wake.notify_all();
        if (m_janitor.joinable())
            m_janitor.join();
        // No lock here: the janitor has ended, and a segment still lent out would have kept the
        // pool alive.
        for (ShmSegment *s : m_free)
            destroy(s);
    }

    size_t keptCount()
    {
        std::lock_guard lock(m_lock);
        return m_free.size();
    }

    // A segment of at least `bytes`, attached to the server; null when MIT-SHM cannot be used.
    ShmSegment *take(size_t bytes)
    {
        ShmSegment *segment = nullptr;
        {
            std::lock_guard lock(m_lock);
            if (m_unusable)
                return nullptr;
            // Best fit: the smallest free segment that is large enough. For 1 MB, with 2 MB and 8
            // MB free, it takes the 2 MB one; with only the 8 MB one free, the limit of 4 * bytes
            // rejects it and a new segment is made.
            auto best = m_free.end();
            for (auto it = m_free.begin(); it != m_free.end(); ++it) {
                if ((*it)->size >= bytes && (best == m_free.end() || (*it)->size < (*best)->size))
                    best = it;
            }
            // A much larger segment would stay tied up by a small image.
            if (best != m_free.end() && (*best)->size <= 4 * bytes) {
                segment = *best;
                m_free.erase(best);
            }
        }
        // Outside the lock, because create waits for the server and itself locks m_lock when the
        // attach fails.
        if (!segment)
            segment = create(bytes);
        if (segment)
            segment->pool = shared_from_this();
        return segment;
    }

    void giveBack(ShmSegment *segment)
    {
        // A free segment must not refer to the pool: the pool would then keep itself alive through
        // its own list and never be destroyed.
        segment->pool.reset();
        {
            std::lock_guard lock(m_lock);
            if (m_free.size() < m_kept && !m_x->broken()) {
                segment->freedAt = Clock::now();
                m_free.push_back(segment);
                // The janitor starts with the first segment kept, so a pool that keeps none has no
                // thread.
                if (!m_janitor.joinable())
                    m_janitor = std::thread([this] { releaseIdle(); });
                m_wake.notify_all();
                return;
            }
        }
        destroy(segment);
    }

    // Cleanup function for QImage: runs when the last image sharing the pixels goes, on whichever
    // thread that happens.
    static void release(void *info)
    {
        auto *segment = static_cast<ShmSegment *>(info);
        // A copy, because giveBack resets the segment's own reference. If this is the last one,
        // the pool is destroyed when this function returns, not inside giveBack, which still needs
        // the pool's members.
        const std::shared_ptr<ShmPool> pool = segment->pool;
        pool->giveBack(segment);
    }

private:
    ShmSegment *create(size_t bytes)
    {
        const int shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shmid < 0) {
            qCWarning(lcPlatform) << "No shared memory segment of" << bytes << "bytes:" << strerror(errno)
                                  << "- this capture goes through plain GetImage";
            return nullptr;
        }
        void *address = shmat(shmid, nullptr, 0);
        if (address == reinterpret_cast<void *>(-1)) { // NOLINT(performance-no-int-to-ptr): shmat's failure value
            qCWarning(lcPlatform) << "Shared memory not attached:" << strerror(errno)
                                  << "- this capture goes through plain GetImage";
            shmctl(shmid, IPC_RMID, nullptr);
            return nullptr;
        }
        xcb_connection_t *c = m_x->get();
        const xcb_shm_seg_t id = xcb_generate_id(c);
        // A checked request, hence a round trip: no image may be asked for in this segment before
        // the server is known to have attached it.
        const X11Error error(xcb_request_check(c, xcb_shm_attach_checked(c, id, uint32_t(shmid), 0)));
        // Once both sides are attached the segment can be marked for removal: it then goes away
        // with the last detach, even if this process dies.
        shmctl(shmid, IPC_RMID, nullptr);
        if (error) {
            // A server on another host or in another IPC namespace cannot attach our memory.
            qCWarning(lcPlatform) << "The X server cannot attach our shared memory (error" << error->error_code
                                  << "); captures go through plain GetImage from now on";
            shmdt(address);
            // Only this refusal turns shared memory off for the pool's life; a failed shmget or
            // shmat costs just the one capture.
            std::lock_guard lock(m_lock);
            m_unusable = true;
            return nullptr;
        }
        return new ShmSegment{nullptr, id, address, bytes, {}};
    }

    // Runs for the pool's life, sleeping while nothing is kept.
    void releaseIdle()
    {
        std::unique_lock lock(m_lock);
        while (!m_ending) {
            if (m_free.empty()) {
                m_wake.wait(lock);
                continue;
            }
            const auto oldest = std::min_element(m_free.begin(), m_free.end(),
                                                 [](auto *a, auto *b) { return a->freedAt < b->freedAt; });
            // Worked out anew on each pass, since the list may change during a wait. With 20 s of
            // idle time, a segment freed at 5 s is due at 25 s; if it is taken and given back at
            // 12 s, the wake at 25 s finds it due at 32 s and waits again.
            const Clock::time_point due = (*oldest)->freedAt + m_idle;
            if (Clock::now() < due) {
                m_wake.wait_until(lock, due);
                continue;
            }
            ShmSegment *segment = *oldest;
            m_free.erase(oldest);
            // The segment has left the list, so take cannot hand it out while the lock is open.
            lock.unlock();
            destroy(segment);
            lock.lock();
        }
    }

    void destroy(ShmSegment *segment)
    {
        if (!m_x->broken()) {
            xcb_shm_detach(m_x->get(), segment->id);
            // Nothing waits for a reply, so without the flush the detach could sit in the output
            // buffer while the server holds on to the memory.
            xcb_flush(m_x->get());
        }
        shmdt(segment->address);
        delete segment;
    }

    std::shared_ptr<X11Connection> m_x;
    const Clock::duration m_idle;
    const size_t m_kept;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<ShmSegment *> m_free;
    std::thread m_janitor;
    bool m_unusable = false;
    bool m_ending = false;
};

// Kept segments are given back after a while: otherwise a whole screen's worth of memory stays
// resident in an idle app, while a new segment costs a capture only a millisecond or two.
X11Pixels::X11Pixels(std::shared_ptr<X11Connection> x, std::chrono::milliseconds keepFor, size_t kept)
    : m_x(std::move(x)), m_pool(m_x->hasShm() ? std::make_shared<ShmPool>(m_x, keepFor, kept) : nullptr)
{}

size_t X11Pixels::keptSegments() const { return m_pool ? m_pool->keptCount() : 0; }

// Drops only this object's reference to the pool; images still in use keep it alive through their
// segments.
X11Pixels::~X11Pixels() = default;

namespace {

// A depth-24 pixel leaves its top byte undefined (servers send 0), while Qt's RGB32 means 0xff
// there: painting such an image over another copies the byte and makes the picture transparent.
void makeOpaque(void *pixels, size_t count)
{
    auto *p = static_cast<uint32_t *>(pixels);
    for (size_t i = 0; i < count; ++i)
        p[i] |= 0xff000000u;
}

} // namespace

std::optional<X11Pixels::Layout> X11Pixels::layout(uint8_t depth) const
{
    Layout l;
    l.depth = depth;
    l.lsbFirst = m_x->lsbFirst();
    l.bitsPerPixel = m_x->bitsPerPixel(depth);
    if (l.bitsPerPixel == 0)
        return std::nullopt;
    for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(m_x->get())); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == depth)
            l.scanlinePad = f.data->scanline_pad;
    }
    // The root's visual where it has this depth, else the first true-colour visual of it.
    const xcb_screen_t *screen = m_x->screen();
    const xcb_visualtype_t *found = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen);
         d.rem && !(found && found->visual_id == screen->root_visual); xcb_depth_next(&d)) {
        if (d.data->depth != depth)
            continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            const bool trueColour =
                v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR || v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
            // The first match is a fallback that only the root's own visual may replace; once that
            // one is found, the outer loop ends.
            if (trueColour && (!found || v.data->visual_id == screen->root_visual))
                found = v.data;
        }
    }
    if (!found)
        return std::nullopt;
    l.red = found->red_mask;
    l.green = found->green_mask;
    l.blue = found->blue_mask;
    return l;
}

qsizetype X11Pixels::bytesPerLine(const Layout &layout, int width)
{
    // The row's bits are rounded up to a multiple of pad: 5 pixels of 16 bits with pad 32 are 80
    // bits, rounded up to 96, so 12 bytes. The minimum of 8 gives whole bytes and keeps the
    // divisor above zero.
    const qsizetype pad = std::max(layout.scanlinePad, 8);
    return (qsizetype(width) * layout.bitsPerPixel + pad - 1) / pad * pad / 8;
}

QImage::Format X11Pixels::nativeFormat(const Layout &l)
{
    if (l.bitsPerPixel != 32 || !l.lsbFirst)
        return QImage::Format_Invalid;
    // Both depths share these masks and differ in the top byte, which is unused at depth 24 and
    // alpha at depth 32.
    if (l.red == 0xff0000 && l.green == 0xff00 && l.blue == 0xff) {
        if (l.depth == 24)
            return QImage::Format_RGB32;
        if (l.depth == 32)
            return QImage::Format_ARGB32_Premultiplied;
    }
    if (l.depth == 30 && l.red == 0x3ff00000 && l.green == 0xffc00 && l.blue == 0x3ff)
        return QImage::Format_RGB30;
    return QImage::Format_Invalid;
}

namespace {

// One colour channel: where its bits are and what each of their values is in 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    std::vector<uint8_t> eight;

    bool set(uint32_t m)
    {
        mask = m;
        if (m == 0)
            return false;
        // For the mask 0xf800 the shift is 11 and max is 31, so the table gets 32 entries.
        shift = std::countr_zero(m);
        const uint32_t max = m >> shift;
        // Masks are contiguous and at most 16 bits in every visual servers offer.
        if ((max & (max + 1)) != 0 || max > 0xffff)
            return false;
        // The table spares three divisions per pixel. Adding max / 2 rounds to the nearest value:
        // with max 31, 16 becomes (4080 + 15) / 31 = 132, and 31 becomes 255.
        eight.resize(size_t(max) + 1);
        for (uint32_t v = 0; v <= max; ++v)
            eight[v] = uint8_t((v * 255 + max / 2) / max);
        return true;
    }
    uint8_t of(uint32_t pixel) const { return eight[(pixel & mask) >> shift]; }
};

} // namespace

QImage X11Pixels::convert(const uchar *data, qsizetype length, QSize size, const Layout &l)
{
    const int w = size.width(), h = size.height();
    const qsizetype stride = bytesPerLine(l, w);
    // The data must hold every row with its padding, as the loops below read without further
    // checks.
    if (size.isEmpty() || stride * h > length)
        return {};
    // The inner QImage only points at the caller's data, so copy() is needed for a result that
    // outlives it.
    if (const QImage::Format format = nativeFormat(l); format != QImage::Format_Invalid)
        return QImage(data, w, h, stride, format).copy();
    Channel red, green, blue;
    const int bytes = l.bitsPerPixel / 8;
    // Depth 32 outside the native layout is refused, since Format_RGB32 cannot carry its alpha.
    if (l.depth == 32 || l.bitsPerPixel % 8 != 0 || bytes < 1 || bytes > 4 || !red.set(l.red) || !green.set(l.green)
        || !blue.set(l.blue))
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < h; ++y) {
        const uchar *p = data + stride * y;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x, p += bytes) {
            // Puts the pixel together in the server's byte order: the bytes 0x34 0x12 give 0x1234
            // with the least significant byte first, and 0x3412 otherwise.
            uint32_t pixel = 0;
            for (int i = 0; i < bytes; ++i)
                pixel |= uint32_t(p[i]) << (8 * (l.lsbFirst ? i : bytes - 1 - i));
            out[x] = qRgb(red.of(pixel), green.of(pixel), blue.of(pixel));
        }
    }
    return image;
}

QImage X11Pixels::grab(xcb_drawable_t drawable, const QRect &area, uint8_t depth)
{
    const std::optional<Layout> l = layout(depth);
    if (!l) {
        qCWarning(lcPlatform) << "No true-colour visual of depth" << depth << "; its pixels cannot be read";
        return {};
    }
    // The limit also keeps width and height within the uint16_t casts of the requests below.
    if (area.isEmpty() || area.width() > 32767 || area.height() > 32767)
        return {};
    const QImage::Format native = nativeFormat(*l);
    xcb_connection_t *c = m_x->get();
    const int w = area.width(), h = area.height();
    const qsizetype stride = bytesPerLine(*l, w);
    const size_t bytes = size_t(stride) * size_t(h);
    // Pixels Qt can draw as they are stay in the server's buffer; others are converted once.
    const auto image = [&](uchar *data, QImageCleanupFunction release, void *owner) {
        // Native RGB32 has 32-bit pixels, so bytes / 4 covers the whole buffer.
        if (native == QImage::Format_RGB32 && !m_keepsTopByte)
            makeOpaque(data, bytes / 4);
        // Here the returned image takes over `owner` and calls `release` when its last copy goes.
        // On the converting path the result has pixels of its own, so `owner` is released before
        // returning.
        if (native != QImage::Format_Invalid)
            return QImage(data, w, h, stride, native, release, owner);
        QImage converted = convert(data, qsizetype(bytes), area.size(), *l);
        if (converted.isNull())
            qCWarning(lcPlatform) << "Pixels of depth" << depth << "with masks" << Qt::hex << l->red << l->green
                                  << l->blue << "cannot be converted";
        release(owner);
        return converted;
    };

    // 128 x 128 pixels of 32 bits are exactly 65536 bytes and use shared memory; 100 x 100 are
    // 40000 bytes and do not. When take gives null, the read falls through to plain GetImage.
    if (m_pool && bytes >= shmThreshold) {
        if (ShmSegment *segment = m_pool->take(bytes)) {
            X11Error error;
            const X11Reply<xcb_shm_get_image_reply_t> r =
                x11Reply(xcb_shm_get_image_reply, c,
                         xcb_shm_get_image(c, drawable, int16_t(area.x()), int16_t(area.y()), uint16_t(w), uint16_t(h),
                                           ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment->id, 0),
                         &error);
            // The reply, though it carries no pixels, must be awaited: only then has the server
            // written them to the segment. A failed read ends here and is not tried again through
            // plain GetImage.
            if (!r) {
                logFailedRead(error.get(), drawable, area);
                // No QImage owns the segment yet, so it has to be given back by hand.
                ShmPool::release(segment);
                return {};
            }
            return image(static_cast<uchar *>(segment->address), &ShmPool::release, segment);
        }
    }
    X11Error error;
    X11Reply<xcb_get_image_reply_t> r =
        x11Reply(xcb_get_image_reply, c,
                 xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(area.x()), int16_t(area.y()),
                               uint16_t(w), uint16_t(h), ~0u),
                 &error);
    if (!r) {
        logFailedRead(error.get(), drawable, area);
        return {};
    }
    // The image is built for `bytes` bytes; a shorter reply would have it read past the buffer.
    if (size_t(xcb_get_image_data_length(r.get())) < bytes) {
        qCWarning(lcPlatform) << "GetImage gave" << xcb_get_image_data_length(r.get()) << "bytes for" << area;
        return {};
    }
    // Points into the reply, so the reply goes along as owner and is freed by its own start
    // address, not by `data`.
    uchar *data = xcb_get_image_data(r.get());
    return image(data, &free, r.release());
}

QImage X11Pixels::grabRedirected(xcb_window_t topLevel, const QRect &area)
{
    if (!m_x->hasComposite())
        return {};
    xcb_connection_t *c = m_x->get();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // Sent ahead of the checked request and collected after it, so the two answers do not cost a
    // full round trip each.
    const xcb_get_geometry_cookie_t windowCookie = xcb_get_geometry(c, topLevel);
    const X11Error error(xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, topLevel, pixmap)));
    X11Error windowError;
    const X11Reply<xcb_get_geometry_reply_t> window = x11Reply(xcb_get_geometry_reply, c, windowCookie, &windowError);
    if (error || !window) {
        // Not redirected (a BadMatch), or gone: nothing keeps the window's pixels apart from the screen.
        qCDebug(lcPlatform) << "No kept pixels of window" << topLevel << "error"
                            << (error         ? error->error_code
                                : windowError ? windowError->error_code
                                              : 0);
        return {};
    }
    const X11Reply<xcb_get_geometry_reply_t> g = x11Reply(xcb_get_geometry_reply, c, xcb_get_geometry(c, pixmap));
    QImage image;
    // With the window at (100, 50), an area starting at (110, 70) starts at (10, 20) in the
    // pixmap. What lies outside the pixmap is cut off, so the image can be smaller than `area`,
    // and is null when nothing overlaps.
    if (g) {
        // The pixmap starts at the window's outer corner, its border included.
        const QRect inPixmap = area.translated(-window->x, -window->y).intersected(QRect(0, 0, g->width, g->height));
        image = grab(pixmap, inPixmap, g->depth);
    }
    // Gives up only the name made above; the pixels have been read by now. The flush sends the
    // request, as no reply is awaited.
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    return image;
}

bool X11Pixels::isRedirected(xcb_window_t topLevel)
{
    if (!m_x->hasComposite())
        return false;
    xcb_connection_t *c = m_x->get();
    // The test is to try naming the window's pixmap: success means redirected, and the name is
    // freed at once because only the answer is wanted.
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    if (const X11Error error{xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, topLevel, pixmap))}) {
        // BadMatch: the window is not redirected, which is the answer, not a failure.
        qCDebug(lcPlatform) << "Window" << topLevel << "not redirected: error" << error->error_code;
        return false;
    }
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    return true;
}
