#include "RecordingExport/FramePool.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace FramePool {

namespace {

struct Block {
    void *memory = nullptr;
    size_t capacity = 0;
};

// Enough for the frames of a pipeline in flight to come back without reaching the allocator, and
// no more: at 4K a frame with its margin is 40 MB.
constexpr size_t freeBytesLimit = size_t(160) << 20;

std::mutex lock;
std::vector<Block> &freeBlocks()
{
    static auto *blocks = new std::vector<Block>; // outlives images released at exit
    return *blocks;
}

void release(void *info)
{
    auto *block = static_cast<Block *>(info);
    {
        std::lock_guard guard(lock);
        std::vector<Block> &blocks = freeBlocks();
        blocks.push_back(*block);
        auto bytes = [&] {
            size_t total = 0;
            for (const Block &b : blocks)
                total += b.capacity;
            return total;
        };
        // The smallest is the least likely to fit the next frame.
        while (blocks.size() > 1 && bytes() > freeBytesLimit) {
            auto smallest = std::min_element(blocks.begin(), blocks.end(),
                                             [](const Block &a, const Block &b) { return a.capacity < b.capacity; });
            std::free(smallest->memory);
            blocks.erase(smallest);
        }
    }
    delete block;
}

} // namespace

qsizetype paddedBytesPerLine(int width) { return (qsizetype(width) * 4 + 63) & ~qsizetype(63); }

QImage image(QSize size)
{
    if (size.isEmpty())
        return {};
    const qsizetype bytesPerLine = paddedBytesPerLine(size.width());
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    Block taken;
    {
        std::lock_guard guard(lock);
        std::vector<Block> &blocks = freeBlocks();
        auto best = blocks.end();
        for (auto it = blocks.begin(); it != blocks.end(); ++it)
            if (it->capacity >= bytes && (best == blocks.end() || it->capacity < best->capacity))
                best = it;
        // A block far too large stays for the frame it was made for.
        if (best != blocks.end() && best->capacity <= 2 * bytes) {
            taken = *best;
            blocks.erase(best);
        }
    }
    if (!taken.memory) {
        // Room to grow a little: the margin of a moving camera changes the size from frame to frame.
        taken.capacity = bytes + bytes / 8;
        taken.memory = std::malloc(taken.capacity);
        if (!taken.memory)
            return {};
    }
    auto *info = new Block(taken);
    return QImage(static_cast<uchar *>(taken.memory), size.width(), size.height(), bytesPerLine,
                  QImage::Format_ARGB32_Premultiplied, release, info);
}

void trim()
{
    std::lock_guard guard(lock);
    for (const Block &b : freeBlocks())
        std::free(b.memory);
    freeBlocks().clear();
}

} // namespace FramePool
