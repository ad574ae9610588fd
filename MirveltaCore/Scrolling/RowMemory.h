#pragma once

#include <cstddef>
#include <future>
#include <memory>
#include <QImage>

// Memory for many rows of pixels, taken from the system in one piece, in large pages where the
// system offers them, and committed ahead of the rows being written by a helper thread, so that the
// writer does not stop for page faults.
class RowMemory {
public:
    // Null when the address space cannot be had.
    static std::unique_ptr<RowMemory> reserve(size_t bytes);
    ~RowMemory();
    RowMemory(const RowMemory &) = delete;
    RowMemory &operator=(const RowMemory &) = delete;

    uchar *data() const { return m_data; }

    // About to write up to `bytes`: commits well beyond that on the helper thread, unless it is
    // still busy (the writer then takes the page faults itself).
    void prepareAhead(size_t bytes);

    // A `width` × `height` image of the stitcher's format in memory of its own.
    static QImage image(int width, int height);

private:
    RowMemory(uchar *data, size_t size, uchar *mapping, size_t mappingSize);
    static bool commit(uchar *from, size_t bytes);

    uchar *m_data;
    size_t m_size;
    uchar *m_mapping;
    size_t m_mappingSize;
    size_t m_ready = 0; // committed, or being committed
    std::shared_future<bool> m_committing;
    bool m_canCommit = true;
};
