#pragma once

#include <condition_variable>
#include <mutex>

namespace qvx {

// A reader-writer lock that lets a waiting writer in before readers that come after it: a
// load's registration waits for the statements then running, and statements that arrive
// meanwhile wait for the registration instead of keeping it out.
class RegistryLock {
public:
    void lock_shared()
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [this] { return !m_writing && m_writers_waiting == 0; });
        ++m_readers;
    }

    void unlock_shared()
    {
        std::lock_guard guard(m_lock);
        if (--m_readers == 0)
            m_changed.notify_all();
    }

    void lock()
    {
        std::unique_lock guard(m_lock);
        ++m_writers_waiting;
        m_changed.wait(guard, [this] { return !m_writing && m_readers == 0; });
        --m_writers_waiting;
        m_writing = true;
    }

    void unlock()
    {
        std::lock_guard guard(m_lock);
        m_writing = false;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_readers = 0;
    int m_writers_waiting = 0;
    bool m_writing = false;
};

}
