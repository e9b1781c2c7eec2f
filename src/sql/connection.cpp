#include "sql/connection.h"

#include <pthread.h>

#include <mutex>

namespace qvx {
void configure_sqlite_once()
{
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

namespace {

// No statement may create or open a file but the database's own: ATTACH and VACUUM INTO (which
// attaches its target) name any file the user can write. The nameless database that a plain
// VACUUM attaches lives in SQLite's temporary storage, so that one stays allowed.
int authorize(void*, int action, const char* file, const char*, const char*, const char*)
{
    if (action == SQLITE_ATTACH && !(file && *file == '\0'))
        return SQLITE_DENY;
    return SQLITE_OK;
}

Result<sqlite3*> open_handle(const ConnectionSettings& settings)
{
    sqlite3* db = nullptr;
    int status = sqlite3_open_v2(settings.path.c_str(), &db, settings.open_flags | SQLITE_OPEN_NOMUTEX,
                                 settings.vfs.empty() ? nullptr : settings.vfs.c_str());
    if (status != SQLITE_OK) {
        std::string text = db ? database_error_text(db) : database_error_text(status, sqlite3_errstr(status));
        sqlite3_close_v2(db);
        return Error{std::move(text)};
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, static_cast<int>(settings.busy_timeout.count()));
    sqlite3_set_authorizer(db, authorize, nullptr);
    if (sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::string text = database_error_text(db);
        sqlite3_close_v2(db);
        return Error{std::move(text)};
    }
    return db;
}

}

SqliteConnection::SqliteConnection(std::size_t statement_cache_capacity, std::size_t queue_capacity)
    : m_queue(queue_capacity), m_state{nullptr, StatementCache(statement_cache_capacity)}
{
}

Result<std::unique_ptr<SqliteConnection>> SqliteConnection::open(const ConnectionSettings& settings)
{
    configure_sqlite_once();
    std::unique_ptr<SqliteConnection> connection(
        new SqliteConnection(settings.statement_cache_capacity, settings.command_queue_capacity));
    std::promise<Result<void>> opened;
    std::future<Result<void>> answer = opened.get_future();
    // The settings are read only until the handle is open, which this thread waits for.
    connection->m_worker = std::thread([raw = connection.get(), &settings, opened = std::move(opened)]() mutable {
        raw->work(settings, std::move(opened));
    });
    QVX_TRY(answer.get());
    return connection;
}

void SqliteConnection::work(const ConnectionSettings& settings, std::promise<Result<void>> opened)
{
    pthread_setname_np(pthread_self(), "sqlite-worker");
    Result<sqlite3*> db = open_handle(settings);
    if (!db) {
        m_queue.close();
        opened.set_value(db.failure());
        return;
    }
    m_state.db = db.value();
    opened.set_value({});

    while (std::optional<Task> task = m_queue.pop())
        (*task)(m_state);

    // Statements first: a handle with live statements would stay open as a zombie.
    m_state.statements.clear();
    sqlite3_close_v2(m_state.db);
    m_state.db = nullptr;
    // Renamed once the handle is closed, so that "sqlite-worker" marks exactly the threads that
    // hold an open connection for whoever lists the process's threads (a debugger, the tests):
    // the kernel may go on listing an ending thread for a moment after it has been joined.
    pthread_setname_np(pthread_self(), "sqlite-closed");
}

SqliteConnection::~SqliteConnection()
{
    m_queue.close();
    if (m_worker.joinable())
        m_worker.join();
}

Result<void> SqliteConnection::ping()
{
    return run<bool>([](ConnectionState&) -> Result<bool> { return true; }).ok()
               ? Result<void>()
               : Result<void>(Error{std::string(kWorkerCrashed)});
}

bool SqliteConnection::in_transaction() const
{
    return m_state.db && sqlite3_get_autocommit(m_state.db) == 0;
}

}
