#include "X11Pixels.h"

#include "X11Connection.h"

#include "Logging/Logging.h"
#include "X11Reply.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>
#include <xcb/composite.h>
#include <xcb/shm.h>

namespace {

// Below this many bytes a plain GetImage costs no more than the shared-memory round trip.
constexpr size_t shmThreshold = 64 * 1024;
// Free segments kept for the next capture: one per display size in use is enough.
constexpr size_t keptSegments = 2;

struct ShmSegment {
    std::shared_ptr<ShmPool> pool; // set while an image holds the segment
    xcb_shm_seg_t id = 0;
    void *address = nullptr;
    size_t size = 0;
};

void logFailedRead(const xcb_generic_error_t *error, xcb_drawable_t drawable, const QRect &area)
{
    qCWarning(lcPlatform) << "GetImage of" << area << "of drawable" << drawable << "failed: error"
                          << (error ? error->error_code : 0);
}

} // namespace

class ShmPool : public std::enable_shared_from_this<ShmPool> {
public:
    explicit ShmPool(std::shared_ptr<X11Connection> x) : m_x(std::move(x)) {}

    ~ShmPool()
    {
        for (ShmSegment *s : m_free)
            destroy(s);
    }

    // A segment of at least `bytes`, attached to the server; null when MIT-SHM cannot be used.
    ShmSegment *take(size_t bytes)
    {
        ShmSegment *segment = nullptr;
        {
            std::lock_guard lock(m_lock);
            if (m_unusable)
                return nullptr;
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
        if (!segment)
            segment = create(bytes);
        if (segment)
            segment->pool = shared_from_this();
        return segment;
    }

    void giveBack(ShmSegment *segment)
    {
        segment->pool.reset();
        {
            std::lock_guard lock(m_lock);
            if (m_free.size() < keptSegments && !m_x->broken()) {
                m_free.push_back(segment);
                return;
            }
        }
        destroy(segment);
    }

    static void release(void *info)
    {
        auto *segment = static_cast<ShmSegment *>(info);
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
        if (address == reinterpret_cast<void *>(-1)) {
            qCWarning(lcPlatform) << "Shared memory not attached:" << strerror(errno)
                                  << "- this capture goes through plain GetImage";
            shmctl(shmid, IPC_RMID, nullptr);
            return nullptr;
        }
        xcb_connection_t *c = m_x->get();
        const xcb_shm_seg_t id = xcb_generate_id(c);
        const X11Error error(xcb_request_check(c, xcb_shm_attach_checked(c, id, uint32_t(shmid), 0)));
        // Once both sides are attached the segment can be marked for removal: it then goes away
        // with the last detach, even if this process dies.
        shmctl(shmid, IPC_RMID, nullptr);
        if (error) {
            // A server on another host or in another IPC namespace cannot attach our memory.
            qCWarning(lcPlatform) << "The X server cannot attach our shared memory (error" << error->error_code
                                  << "); captures go through plain GetImage from now on";
            shmdt(address);
            std::lock_guard lock(m_lock);
            m_unusable = true;
            return nullptr;
        }
        return new ShmSegment{nullptr, id, address, bytes};
    }

    void destroy(ShmSegment *segment)
    {
        if (!m_x->broken()) {
            xcb_shm_detach(m_x->get(), segment->id);
            xcb_flush(m_x->get());
        }
        shmdt(segment->address);
        delete segment;
    }

    std::shared_ptr<X11Connection> m_x;
    std::mutex m_lock;
    std::vector<ShmSegment *> m_free;
    bool m_unusable = false;
};

X11Pixels::X11Pixels(std::shared_ptr<X11Connection> x)
    : m_x(std::move(x)), m_pool(m_x->hasShm() ? std::make_shared<ShmPool>(m_x) : nullptr)
{}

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

QImage X11Pixels::grab(xcb_drawable_t drawable, const QRect &area, uint8_t depth)
{
    QImage::Format format = QImage::Format_Invalid;
    if (m_x->bitsPerPixel(depth) == 32 && m_x->lsbFirst()) {
        if (depth == 24)
            format = QImage::Format_RGB32;
        else if (depth == 32)
            format = QImage::Format_ARGB32_Premultiplied;
        else if (depth == 30)
            format = QImage::Format_RGB30;
    }
    if (format == QImage::Format_Invalid || area.isEmpty() || area.width() > 32767 || area.height() > 32767)
        return {};
    xcb_connection_t *c = m_x->get();
    const int w = area.width(), h = area.height();
    const size_t bytes = size_t(w) * size_t(h) * 4;

    if (m_pool && bytes >= shmThreshold) {
        if (ShmSegment *segment = m_pool->take(bytes)) {
            X11Error error;
            const X11Reply<xcb_shm_get_image_reply_t> r =
                x11Reply(xcb_shm_get_image_reply, c,
                         xcb_shm_get_image(c, drawable, int16_t(area.x()), int16_t(area.y()), uint16_t(w), uint16_t(h),
                                           ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment->id, 0),
                         &error);
            if (!r) {
                logFailedRead(error.get(), drawable, area);
                ShmPool::release(segment);
                return {};
            }
            if (format == QImage::Format_RGB32)
                makeOpaque(segment->address, size_t(w) * size_t(h));
            return QImage(static_cast<uchar *>(segment->address), w, h, w * 4, format, &ShmPool::release, segment);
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
    if (size_t(xcb_get_image_data_length(r.get())) < bytes) {
        qCWarning(lcPlatform) << "GetImage gave" << xcb_get_image_data_length(r.get()) << "bytes for" << area;
        return {};
    }
    uchar *data = xcb_get_image_data(r.get());
    if (format == QImage::Format_RGB32)
        makeOpaque(data, size_t(w) * size_t(h));
    return QImage(data, w, h, w * 4, format, &free, r.release());
}

QImage X11Pixels::grabRedirected(xcb_window_t topLevel, const QRect &area)
{
    if (!m_x->hasComposite())
        return {};
    xcb_connection_t *c = m_x->get();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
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
    if (g) {
        // The pixmap starts at the window's outer corner, its border included.
        const QRect inPixmap = area.translated(-window->x, -window->y).intersected(QRect(0, 0, g->width, g->height));
        image = grab(pixmap, inPixmap, g->depth);
    }
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    return image;
}

bool X11Pixels::isRedirected(xcb_window_t topLevel)
{
    if (!m_x->hasComposite())
        return false;
    xcb_connection_t *c = m_x->get();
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
