#include "sql/connection.h"

#include "sql/data_folder.h"

#include <pthread.h>

#include <mutex>
#include <string>
#include <string_view>

namespace qvx {
void configure_sqlite_once()
{
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

namespace {

bool same_name_folded(const char* name, std::string_view wanted)
{
    return name && sqlite3_stricmp(name, std::string(wanted).c_str()) == 0;
}

// The page sends SQL, and SQL may reach the data, never the process. No statement may create or
// open a file but the database's own: ATTACH and VACUUM INTO (which attaches its target) name
// any file the user can write; the nameless database that a plain VACUUM attaches lives in
// SQLite's temporary storage, so that one stays allowed. fts3_tokenizer answers the address of
// a tokenizer's code with one argument and, with two, installs the address it is given, which
// full-text tables then call: the connection setting that turns the second form off still lets
// it through when the address comes as a bound value, so the function is refused whole.
// load_extension is off at the connection already; refusing it here too says so at prepare time.
// Two pragmas would undo what the connection is opened with: trusted_schema set back on, and
// temp_store_directory, which moves every connection's temporary files of the whole process.
int authorize(void*, int action, const char* first, const char* second, const char*, const char*)
{
    if (action == SQLITE_ATTACH && !(first && *first == '\0'))
        return SQLITE_DENY;
    if (action == SQLITE_PRAGMA && second &&
        (same_name_folded(first, "trusted_schema") || same_name_folded(first, "temp_store_directory")))
        return SQLITE_DENY;
    if (action == SQLITE_FUNCTION &&
        (same_name_folded(second, "fts3_tokenizer") || same_name_folded(second, "load_extension")))
        return SQLITE_DENY;
    return SQLITE_OK;
}

// Settings that keep a statement, or a schema that a restored file brought, inside the data:
// no write to the schema table behind SQLite's back (writable_schema), no function with side
// effects run from a view, trigger, CHECK or DEFAULT of the file, no extension loaded.
Result<void> harden(sqlite3* db)
{
    struct Setting {
        int option;
        int value;
    };
    static constexpr Setting kSettings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
    };
    for (const Setting& setting : kSettings) {
        int now = -1;
        if (sqlite3_db_config(db, setting.option, setting.value, &now) != SQLITE_OK || now != setting.value)
            return Error{"the database connection could not be made safe (setting " + std::to_string(setting.option) +
                         " refused)"};
    }
    sqlite3_set_authorizer(db, authorize, nullptr);
    return {};
}

Result<sqlite3*> open_handle(const ConnectionSettings& settings)
{
    sqlite3* db = nullptr;
    // NOFOLLOW: the database is opened only as the file at its own name; a link put there
    // since the name was checked fails the open instead of carrying the records elsewhere.
    int status = sqlite3_open_v2(settings.path.c_str(), &db,
                                 settings.open_flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                 settings.vfs.empty() ? nullptr : settings.vfs.c_str());
    if (status != SQLITE_OK) {
        std::string text = db ? database_error_text(db) : database_error_text(status, sqlite3_errstr(status));
        sqlite3_close_v2(db);
        // SQLite says only that it could not open the file; a link or a stranger's file in the
        // database's place is what the user must hear about, and what to do.
        if (Result<void> checked = check_database_file(settings.path); !checked)
            return Error{text + ": " + checked.error()};
        return Error{std::move(text)};
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, static_cast<int>(settings.busy_timeout.count()));
    if (Result<void> hardened = harden(db); !hardened) {
        sqlite3_close_v2(db);
        return hardened.failure();
    }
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
