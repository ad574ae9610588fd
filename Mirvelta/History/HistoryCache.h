/*
 * Keeps the items in a list, most recently used first, with a hash from each key to its list
 * position, so lookup, refresh and eviction need no scan. Each change updates the list, the hash
 * and the cost sum together.
 */
#pragma once

#include <list>
#include <optional>
#include <QHash>

// A memory cache bounded by count and by total cost: the least recently used items go first.
template <typename Key, typename Value> class HistoryCache {
public:
    HistoryCache(int maxCount, qint64 maxCost) : m_maxCount(maxCount), m_maxCost(maxCost) {}

    std::optional<Value> object(const Key &key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return std::nullopt;
        // Relinks the node without copying it, so the iterators stored in the hash stay valid.
        m_items.splice(m_items.begin(), m_items, *it);
        return (*it)->value;
    }

    void insert(const Key &key, Value value, qint64 cost)
    {
        // Gives back the old item's cost; otherwise the list would hold the key twice.
        remove(key);
        m_items.push_front(Item{key, std::move(value), cost});
        m_index.insert(key, m_items.begin());
        m_totalCost += cost;
        // The new item can go too: with a limit of 100 and 70 held, adding one of cost 120 empties
        // the cache.
        while (!m_items.empty() && (int(m_items.size()) > m_maxCount || m_totalCost > m_maxCost)) {
            m_totalCost -= m_items.back().cost;
            m_index.remove(m_items.back().key);
            m_items.pop_back();
        }
    }

    void remove(const Key &key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return;
        m_totalCost -= (*it)->cost;
        m_items.erase(*it);
        m_index.erase(it);
    }

    void clear()
    {
        m_items.clear();
        m_index.clear();
        m_totalCost = 0;
    }

    int count() const { return int(m_items.size()); }
    qint64 totalCost() const { return m_totalCost; }

private:
    struct Item {
        Key key;
        Value value;
        qint64 cost;
    };
    int m_maxCount;
    qint64 m_maxCost;
    qint64 m_totalCost = 0;
    std::list<Item> m_items;
    QHash<Key, typename std::list<Item>::iterator> m_index;
};
