/*
 * Reserves address space for rows of pixels and has its pages filled in before the writer reaches
 * them. The writer calls prepareAhead as it goes; that hands the next stretch to a single helper
 * thread, one commit at a time, and looks at the outcome on a later call. The bookkeeping has no
 * lock, so one thread must make these calls; the helper only touches the range it was given.
 */
#include "Scrolling/RowMemory.h"

#include "Logging/Logging.h"
#include "Scrolling/PixelRows.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <QThreadPool>
#include <sys/mman.h>

namespace {

constexpr size_t largePage = size_t(2) << 20;
constexpr size_t lookahead = size_t(32) << 20;

// One helper thread commits memory for every stitcher.
QThreadPool &committer()
{
    // Never deleted, so that tasks can still be queued while the program shuts down.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

size_t roundedUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

} // namespace

std::unique_ptr<RowMemory> RowMemory::reserve(size_t bytes)
{
    // Aligned to a large page, so that the whole range can be backed by them.
    const size_t size = roundedUp(std::max<size_t>(bytes, 1), largePage);
    // The extra large page leaves room to move the start up to an aligned address. The whole
    // mapping is kept for munmap.
    const size_t mappingSize = size + largePage;
    void *mapping = mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        qCWarning(lcCapture) << "Cannot reserve" << bytes << "bytes for stitched rows:" << std::strerror(errno);
        return nullptr;
    }
    auto *start = static_cast<uchar *>(mapping);
    const auto address = reinterpret_cast<uintptr_t>(start);
    uchar *data = start + (roundedUp(address, largePage) - address);
    if (madvise(data, size, MADV_HUGEPAGE) != 0)
        qCDebug(lcCapture) << "No large pages for stitched rows:" << std::strerror(errno);
    return std::unique_ptr<RowMemory>(new RowMemory(data, size, start, mappingSize));
}

RowMemory::RowMemory(uchar *data, size_t size, uchar *mapping, size_t mappingSize)
    : m_data(data), m_size(size), m_mapping(mapping), m_mappingSize(mappingSize)
{}

RowMemory::~RowMemory()
{
    // Unmapped after a commit still running: the helper thread takes its tasks in order.
    if (m_committing.valid() && m_committing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        committer().start([mapping = m_mapping, size = m_mappingSize] { munmap(mapping, size); });
    else
        munmap(m_mapping, m_mappingSize);
}

bool RowMemory::commit(uchar *from, size_t bytes)
{
    if (madvise(from, bytes, MADV_POPULATE_WRITE) == 0)
        return true;
    // Older kernels: the rows are then committed as they are written.
    qCDebug(lcCapture) << "Cannot commit stitched rows ahead:" << std::strerror(errno);
    return false;
}

void RowMemory::prepareAhead(size_t bytes)
{
    // Starts again once less than half the lookahead is left: the first call commits 32 MiB for
    // small sizes, and the next commit waits until bytes passes 16 MiB. At 17 MiB it runs from 32
    // to 50 MiB.
    if (!m_canCommit || bytes + lookahead / 2 <= m_ready)
        return;
    if (m_committing.valid()) {
        if (m_committing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        // One failed commit ends all later attempts for this object.
        m_canCommit = m_committing.get();
        m_committing = {};
        if (!m_canCommit)
            return;
    }
    const size_t from = m_ready, to = std::min(m_size, roundedUp(bytes + lookahead, largePage));
    if (to <= from)
        return;
    m_ready = to;
    // Shared because a packaged task cannot be copied, while the pool takes a copyable function.
    auto task =
        std::make_shared<std::packaged_task<bool()>>([data = m_data + from, n = to - from] { return commit(data, n); });
    m_committing = task->get_future().share();
    committer().start([task] { (*task)(); });
}

QImage RowMemory::image(int width, int height)
{
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::unique_ptr<RowMemory> memory = reserve(bytes);
    if (!memory)
        return {};
    // Runs on the calling thread; on failure the pages come in as they are written.
    commit(memory->data(), roundedUp(bytes, largePage));
    // Read before release() below, as the order in which arguments are evaluated is not fixed. The
    // image then owns the memory and frees it with its last copy.
    uchar *data = memory->data();
    return QImage(
        data, width, height, qsizetype(width) * 4, PixelRows::format,
        [](void *owner) { delete static_cast<RowMemory *>(owner); }, memory.release());
}
