#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <QHash>
#include <QImage>
#include <QRect>
#include <unordered_map>

// What a cached cover holds: its kind, its pixels in the base image and its blur radius or block
// edge in points.
struct CoverKey {
    enum class Kind { frost, mosaic };
    Kind kind = Kind::frost;
    QRect pixels;
    double parameter = 0;
    bool operator==(const CoverKey &) const = default;
};
size_t qHash(const CoverKey &key, size_t seed = 0) noexcept;

// Pixelated and frosted covers of committed marks, kept between redraws, grouped by the base image
// they were cut from. A base is known by its cacheKey, the identity of its pixels, and is held by
// its bucket so that identity stays its own. At most 4 bases and 32 covers each; the base stored
// into longest ago goes first. Every operation holds the lock; covers are built outside it.
class CoverCache {
public:
    static constexpr int maxBases = 4;
    static constexpr int maxCoversPerBase = 32;

    // The renderer's one cache.
    static CoverCache &shared();

    std::optional<QImage> image(const CoverKey &key, const QImage &base) const;
    void store(const QImage &cover, const CoverKey &key, const QImage &base);
    // Drops the covers of one base, or of every base.
    void clear(const QImage &base);
    void clearAll();

    // For tests and benchmarks: what the cache holds, and how often it answered or was filled.
    int baseCount() const;
    int coverCount(const QImage &base) const;
    struct Counts {
        uint64_t hits = 0;
        uint64_t misses = 0;
        uint64_t stores = 0;
    };
    Counts counts() const;

private:
    struct Bucket {
        QImage base;
        QHash<CoverKey, QImage> images;
    };
    mutable std::mutex m_lock;
    std::unordered_map<qint64, Bucket> m_buckets;
    std::deque<qint64> m_order;
    mutable Counts m_counts;
};
