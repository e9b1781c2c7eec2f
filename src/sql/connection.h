#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "base/result.h"
#include "sql/bounded_queue.h"
#include "sql/sql_errors.h"
#include "sql/statement_runner.h"

namespace qvx {

struct ConnectionSettings {
    std::string path;
    int open_flags = SQLITE_OPEN_READWRITE;
    std::string vfs;  // empty: SQLite's default
    std::chrono::milliseconds busy_timeout{5000};
    std::size_t statement_cache_capacity = 100;
    std::size_t command_queue_capacity = 50;
};

// SQLite counts every allocation under one process-wide mutex unless told not to; with a
// worker thread per connection that mutex is what several busy connections would queue on.
// The setting only takes before SQLite's first use in the process: call this early.
void configure_sqlite_once();

// One SQLite connection with a worker thread of its own: every statement of the connection
// runs on that thread, in the order sent, fed through a bounded queue. The handle is never
// used from two threads at once, so SQLite's own mutexes are left off.
class SqliteConnection {
public:
    using Clock = std::chrono::steady_clock;

    // Opens the file on a new worker thread with foreign keys on, extended result codes and the
    // busy timeout; answers once the worker has opened it.
    static Result<std::unique_ptr<SqliteConnection>> open(const ConnectionSettings& settings);

    // Lets the worker finish what was queued, then closes the handle on it and joins it.
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs `work` on the worker thread and waits for its answer.
    template<typename T>
    Result<T> run(std::function<Result<T>(ConnectionState&)> work)
    {
        auto answer = std::make_shared<std::promise<Result<T>>>();
        std::future<Result<T>> future = answer->get_future();
        bool queued = m_queue.push([answer, work = std::move(work)](ConnectionState& state) {
            try {
                answer->set_value(work(state));
            } catch (const std::exception& error) {
                answer->set_value(Error{error.what()});
            }
        });
        if (!queued)
            return Error{std::string(kWorkerCrashed)};
        try {
            return future.get();
        } catch (const std::future_error&) {
            return Error{std::string(kWorkerCrashed)};
        }
    }

    // One exchange with the worker, to tell that it still answers.
    Result<void> ping();

    // Whether a transaction is open on the connection. Ask only while no work of this
    // connection is under way (the lender has its answer).
    bool in_transaction() const;

    Clock::time_point opened_at() const { return m_opened_at; }

private:
    using Task = std::function<void(ConnectionState&)>;

    explicit SqliteConnection(std::size_t statement_cache_capacity, std::size_t queue_capacity);
    void work(const ConnectionSettings& settings, std::promise<Result<void>> opened);

    BoundedQueue<Task> m_queue;
    ConnectionState m_state;
    std::thread m_worker;
    Clock::time_point m_opened_at = Clock::now();
};

}
