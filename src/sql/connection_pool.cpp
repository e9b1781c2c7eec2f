/*
 * Lends SQLite connections from a pool that opens them on demand, up to a maximum, and keeps the
 * ones given back in a first-in, first-out idle list. A lease gives its connection back from its
 * destructor, and give_back then either keeps it idle or discards it. One mutex guards the idle
 * list, the count and the closed flag. Borrowers waiting in acquire and close waiting for the
 * count to reach zero both wait on the one condition variable that give_back and discard notify.
 * Opening, pinging, rolling back and closing a connection all happen outside the lock.
 */
#include "sql/connection_pool.h"

namespace qvx {

PooledConnection::~PooledConnection()
{
    // A moved-from lease holds neither pool nor connection, so it gives nothing back.
    if (m_pool && m_connection)
        m_pool->give_back(std::move(m_connection));
}

std::shared_ptr<ConnectionPool> ConnectionPool::create(ConnectionSettings settings, PoolOptions options)
{
    // Pools are made only here because leases take shared_from_this, which needs a shared_ptr to
    // already own the pool.
    return std::shared_ptr<ConnectionPool>(new ConnectionPool(std::move(settings), options));
}

ConnectionPool::ConnectionPool(ConnectionSettings settings, PoolOptions options)
    : m_settings(std::move(settings)), m_options(options)
{
}

bool ConnectionPool::past_lifetime(const SqliteConnection& connection, Clock::time_point now) const
{
    // Counted from when the connection object was made, not from when it went idle. With the
    // default 1,800,000 ms, a connection made 30 minutes ago is past its lifetime even if it went
    // idle a second ago.
    return now - connection.opened_at() >= m_options.max_lifetime;
}

bool ConnectionPool::expired(const IdleConnection& idle, Clock::time_point now) const
{
    return now - idle.since >= m_options.idle_timeout || past_lifetime(*idle.connection, now);
}

void ConnectionPool::discard(std::unique_ptr<SqliteConnection> connection)
{
    // Closing joins the connection's worker: never under the pool's lock.
    connection.reset();
    std::lock_guard guard(m_lock);
    // The count drops only after the worker has been joined, so close, which waits for zero,
    // returns only once every connection is really closed.
    --m_size;
    m_changed.notify_all();
}

Result<PooledConnection> ConnectionPool::acquire()
{
    const Clock::time_point deadline = Clock::now() + m_options.acquire_timeout;
    std::unique_lock guard(m_lock);
    for (;;) {
        if (m_closed)
            return Error{std::string(kPoolClosed)};

        if (!m_idle.empty()) {
            IdleConnection idle = std::move(m_idle.front());
            m_idle.pop_front();
            // Expiry is judged under the lock, but the ping runs unlocked because it waits on the
            // connection's worker thread.
            bool stale = expired(idle, Clock::now());
            guard.unlock();
            if (stale || (m_options.test_before_acquire && !idle.connection->ping())) {
                discard(std::move(idle.connection));
                guard.lock();
                continue;
            }
            return PooledConnection(shared_from_this(), std::move(idle.connection));
        }

        if (m_size < m_options.max_connections) {
            // The slot is counted before the lock is dropped, so other borrowers cannot open more
            // than max_connections meanwhile. A failed open frees the slot and wakes the waiters.
            ++m_size;
            guard.unlock();
            Result<std::unique_ptr<SqliteConnection>> opened = SqliteConnection::open(m_settings);
            if (!opened) {
                std::lock_guard relock(m_lock);
                --m_size;
                m_changed.notify_all();
                return opened.failure();
            }
            PooledConnection lease(shared_from_this(), std::move(opened).value());
            // The pool may have closed during the open. Returning drops the lease, whose give_back
            // sees m_closed and discards the connection.
            if (is_closed())
                return Error{std::string(kPoolClosed)};  // the lease closes the new connection
            return lease;
        }

        // Any wake-up before the deadline loops back to check the closed flag, the idle list and
        // the room again.
        if (m_changed.wait_until(guard, deadline) == std::cv_status::timeout && Clock::now() >= deadline) {
            if (m_closed)
                return Error{std::string(kPoolClosed)};
            return Error{std::string(kPoolTimedOut)};
        }
    }
}

void ConnectionPool::give_back(std::unique_ptr<SqliteConnection> connection)
{
    // A text that began a transaction and failed before its end leaves it open. Lent again as
    // it is, the next command would run inside it, see its half-done changes and keep the
    // file's write lock from every other connection: roll it back first.
    bool usable = true;
    if (connection->in_transaction()) {
        Result<bool> rolled_back = connection->run<bool>([](ConnectionState& state) -> Result<bool> {
            if (sqlite3_exec(state.db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
                return Error{database_error_text(state.db)};
            return true;
        });
        // A rollback that fails, or that leaves a transaction still open, makes the connection
        // unusable.
        usable = rolled_back.ok() && !connection->in_transaction();
    }

    std::unique_lock guard(m_lock);
    if (!usable || m_closed || past_lifetime(*connection, Clock::now())) {
        guard.unlock();
        discard(std::move(connection));
        return;
    }
    m_idle.push_back({std::move(connection), Clock::now()});
    m_changed.notify_all();
}

void ConnectionPool::close()
{
    std::deque<IdleConnection> idle;
    {
        std::lock_guard guard(m_lock);
        m_closed = true;
        // Lent connections stay counted until their leases end and give_back discards them,
        // because m_closed is set.
        idle.swap(m_idle);
        m_changed.notify_all();
    }
    for (IdleConnection& entry : idle)
        discard(std::move(entry.connection));

    std::unique_lock guard(m_lock);
    // Waits for every lent connection, so a lease held for ever keeps close from returning.
    m_changed.wait(guard, [this] { return m_size == 0; });
}

bool ConnectionPool::is_closed() const
{
    std::lock_guard guard(m_lock);
    return m_closed;
}

void ConnectionPool::close_expired()
{
    std::deque<IdleConnection> expired_connections;
    {
        std::lock_guard guard(m_lock);
        Clock::time_point now = Clock::now();
        std::deque<IdleConnection> kept;
        for (IdleConnection& idle : m_idle)
            (expired(idle, now) ? expired_connections : kept).push_back(std::move(idle));
        m_idle.swap(kept);
    }
    for (IdleConnection& entry : expired_connections)
        discard(std::move(entry.connection));
}

std::size_t ConnectionPool::size() const
{
    std::lock_guard guard(m_lock);
    return m_size;
}

std::size_t ConnectionPool::idle_count() const
{
    std::lock_guard guard(m_lock);
    return m_idle.size();
}

}
