#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace qvx {

// A first-in, first-out queue with room for a fixed number of items: a producer waits while it
// is full, a consumer while it is empty. Closing wakes both; a closed queue takes nothing more,
// and its consumer still receives what was queued before.
template<typename T>
class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : m_capacity(capacity) {}

    // False when the queue was closed before the item could be put in.
    bool push(T item)
    {
        std::unique_lock guard(m_lock);
        m_not_full.wait(guard, [this] { return m_closed || m_items.size() < m_capacity; });
        if (m_closed)
            return false;
        m_items.push_back(std::move(item));
        m_not_empty.notify_one();
        return true;
    }

    // Nothing once the queue is closed and empty.
    std::optional<T> pop()
    {
        std::unique_lock guard(m_lock);
        m_not_empty.wait(guard, [this] { return m_closed || !m_items.empty(); });
        if (m_items.empty())
            return std::nullopt;
        T item = std::move(m_items.front());
        m_items.pop_front();
        m_not_full.notify_one();
        return item;
    }

    void close()
    {
        std::lock_guard guard(m_lock);
        m_closed = true;
        m_not_full.notify_all();
        m_not_empty.notify_all();
    }

private:
    std::size_t m_capacity;
    // Guards the items and `m_closed`: producers and consumers are on different threads, and
    // each side waits on a condition for the other.
    std::mutex m_lock;
    std::condition_variable m_not_full;
    std::condition_variable m_not_empty;
    std::deque<T> m_items;
    bool m_closed = false;
};

}
