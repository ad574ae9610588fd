/*
 * Keeps finished covers so that a redraw can reuse them, in one bucket per base image. A lookup
 * finds the bucket by the base's cacheKey and then the cover by its own key; a store refills the
 * bucket and moves its base to the back of a queue, from whose front bases are dropped. The bucket
 * map and the queue must name the same bases, so whatever changes one changes the other under the
 * same lock.
 */
#include "Annotation/CoverCache.h"

#include <algorithm>

size_t qHash(const CoverKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, int(key.kind), key.pixels.x(), key.pixels.y(), key.pixels.width(), key.pixels.height(),
                      key.parameter);
}

CoverCache &CoverCache::shared()
{
    static CoverCache cache;
    return cache;
}

// Reading leaves m_order alone, so a base that is only looked up still ages towards eviction.
std::optional<QImage> CoverCache::image(const CoverKey &key, const QImage &base) const
{
    std::lock_guard lock(m_lock);
    const auto bucket = m_buckets.find(base.cacheKey());
    if (bucket != m_buckets.end() && bucket->second.base.cacheKey() == base.cacheKey()) {
        const auto found = bucket->second.images.constFind(key);
        if (found != bucket->second.images.constEnd()) {
            ++m_counts.hits;
            return *found;
        }
    }
    ++m_counts.misses;
    return std::nullopt;
}

void CoverCache::store(const QImage &cover, const CoverKey &key, const QImage &base)
{
    std::lock_guard lock(m_lock);
    const qint64 id = base.cacheKey();
    Bucket bucket{base, {}};
    const auto existing = m_buckets.find(id);
    if (existing != m_buckets.end() && existing->second.base.cacheKey() == id) {
        // The covers move into the new bucket; overwriting a key already there evicts nothing,
        // even when the bucket is full.
        bucket.images = std::move(existing->second.images);
        // No recency within a bucket: any one cover makes room.
        if (bucket.images.size() >= maxCoversPerBase && !bucket.images.contains(key))
            bucket.images.erase(bucket.images.begin());
    }
    bucket.images.insert(key, cover);
    m_buckets[id] = std::move(bucket);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
    m_order.push_back(id);
    // After stores for bases A, B, C, D and A again the queue reads B, C, D, A, so storing E drops
    // B.
    while (m_order.size() > size_t(maxBases)) {
        m_buckets.erase(m_order.front());
        m_order.pop_front();
    }
    ++m_counts.stores;
}

void CoverCache::clear(const QImage &base)
{
    std::lock_guard lock(m_lock);
    const qint64 id = base.cacheKey();
    m_buckets.erase(id);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
}

void CoverCache::clearAll()
{
    std::lock_guard lock(m_lock);
    m_buckets.clear();
    m_order.clear();
}

int CoverCache::baseCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_buckets.size());
}

int CoverCache::coverCount(const QImage &base) const
{
    std::lock_guard lock(m_lock);
    const auto bucket = m_buckets.find(base.cacheKey());
    return bucket == m_buckets.end() ? 0 : int(bucket->second.images.size());
}

CoverCache::Counts CoverCache::counts() const
{
    std::lock_guard lock(m_lock);
    return m_counts;
}
