#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

// A queue between a real-time producer and a slower consumer: when full, a new item is dropped
// (and counted) instead of making the producer wait. `close` lets the consumer drain what is queued
// and then end. A stage that may wait for the consumer hands items over with `put` instead.
template <typename T> class DroppingQueue {
public:
    explicit DroppingQueue(size_t capacity) : m_capacity(capacity) {}

    // False when the item was dropped: the queue was full or already closed.
    bool offer(T item)
    {
        {
            std::lock_guard lock(m_lock);
            ++m_offered;
            if (m_closed || m_items.size() >= m_capacity) {
                ++m_dropped;
                return false;
            }
            m_items.push_back(std::move(item));
        }
        m_ready.notify_one();
        return true;
    }

    // Waits while the queue is full and open; false when it was closed (the item is dropped then).
    bool put(T item)
    {
        {
            std::unique_lock lock(m_lock);
            m_room.wait(lock, [this] { return m_closed || m_items.size() < m_capacity; });
            ++m_offered;
            if (m_closed) {
                ++m_dropped;
                return false;
            }
            m_items.push_back(std::move(item));
        }
        m_ready.notify_one();
        return true;
    }

    // The next item; waits while the queue is empty and open. None once closed and drained.
    std::optional<T> take()
    {
        std::unique_lock lock(m_lock);
        m_ready.wait(lock, [this] { return m_closed || !m_items.empty(); });
        if (m_items.empty())
            return std::nullopt;
        T item = std::move(m_items.front());
        m_items.pop_front();
        lock.unlock();
        m_room.notify_one();
        return item;
    }

    // As take(), waiting at most `wait`; none also when the time ran out (then `closed` is false).
    std::optional<T> take(std::chrono::milliseconds wait, bool *closed)
    {
        std::unique_lock lock(m_lock);
        m_ready.wait_for(lock, wait, [this] { return m_closed || !m_items.empty(); });
        *closed = m_closed && m_items.empty();
        if (m_items.empty())
            return std::nullopt;
        T item = std::move(m_items.front());
        m_items.pop_front();
        lock.unlock();
        m_room.notify_one();
        return item;
    }

    void close()
    {
        {
            std::lock_guard lock(m_lock);
            m_closed = true;
        }
        m_ready.notify_all();
        m_room.notify_all();
    }

    size_t size() const
    {
        std::lock_guard lock(m_lock);
        return m_items.size();
    }
    uint64_t offered() const
    {
        std::lock_guard lock(m_lock);
        return m_offered;
    }
    uint64_t dropped() const
    {
        std::lock_guard lock(m_lock);
        return m_dropped;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<T> m_items;
    size_t m_capacity;
    bool m_closed = false;
    uint64_t m_offered = 0;
    uint64_t m_dropped = 0;
};
