#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "sql/connection.h"

namespace qvx {

struct PoolOptions {
    std::size_t max_connections = 10;
    std::chrono::milliseconds acquire_timeout{30'000};
    std::chrono::milliseconds idle_timeout{600'000};
    std::chrono::milliseconds max_lifetime{1'800'000};
    bool test_before_acquire = true;
};

class ConnectionPool;

// A connection lent to one command. Going out of scope gives it back to its pool, which
// outlives every lease even after the pool itself has been dropped.
class PooledConnection {
public:
    PooledConnection(PooledConnection&&) noexcept = default;
    // Assigning over a lease would drop its connection without giving it back, and the pool's
    // close would wait for it for ever.
    PooledConnection& operator=(PooledConnection&&) = delete;
    ~PooledConnection();

    SqliteConnection& operator*() const { return *m_connection; }
    SqliteConnection* operator->() const { return m_connection.get(); }

private:
    friend class ConnectionPool;
    PooledConnection(std::shared_ptr<ConnectionPool> pool, std::unique_ptr<SqliteConnection> connection)
        : m_pool(std::move(pool)), m_connection(std::move(connection))
    {
    }

    std::shared_ptr<ConnectionPool> m_pool;
    std::unique_ptr<SqliteConnection> m_connection;
};

// Up to `max_connections` connections to one database, opened on demand and lent to one
// command at a time.
class ConnectionPool : public std::enable_shared_from_this<ConnectionPool> {
public:
    using Clock = SqliteConnection::Clock;

    static std::shared_ptr<ConnectionPool> create(ConnectionSettings settings, PoolOptions options);
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // An idle connection (tested first), a new one while the pool has room, or the first one
    // given back within the acquire timeout.
    Result<PooledConnection> acquire();

    // Refuses every later acquire, wakes the commands that wait for a connection, and waits
    // until every lent connection has been given back and closed.
    void close();
    bool is_closed() const;

    // Closes idle connections past the idle timeout or the maximum lifetime.
    void close_expired();

    // Open connections, idle and lent.
    std::size_t size() const;
    std::size_t idle_count() const;

private:
    struct IdleConnection {
        std::unique_ptr<SqliteConnection> connection;
        Clock::time_point since;
    };

    ConnectionPool(ConnectionSettings settings, PoolOptions options);
    friend class PooledConnection;
    void give_back(std::unique_ptr<SqliteConnection> connection);
    bool past_lifetime(const SqliteConnection& connection, Clock::time_point now) const;
    bool expired(const IdleConnection& idle, Clock::time_point now) const;
    void discard(std::unique_ptr<SqliteConnection> connection);

    const ConnectionSettings m_settings;
    const PoolOptions m_options;
    // Guards the idle list, the count and `m_closed`: commands on several workers borrow and
    // give back at once, and a borrower waits on `m_changed` for a connection to come back.
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<IdleConnection> m_idle;
    std::size_t m_size = 0;  // idle, lent and being opened
    bool m_closed = false;
};

}
