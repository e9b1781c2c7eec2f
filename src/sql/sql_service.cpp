#include "sql/sql_service.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>

#include "shell/command_arguments.h"
#include "shell/task_runtime.h"
#include "sql/connection_target.h"
#include "sql/data_folder.h"
#include "sql/migrator.h"
#include "sql/private_files.h"
#include "sql/registry_lock.h"

namespace qvx {

struct SqlService::State {
    State(MigrationLists migrations, std::filesystem::path data_folder, SqlServiceOptions options,
          DatabaseShape backups)
        : options(options), folder(std::move(data_folder)), backups(std::move(backups)), pending(std::move(migrations))
    {
    }

    const SqlServiceOptions options;
    const std::filesystem::path folder;
    const DatabaseShape backups;

    // Pending migration lists. Every load takes this lock after connecting and keeps it while
    // its text's migration runs, so that no load gets ahead of a migration under way.
    std::mutex pending_lock;
    MigrationLists pending;

    RegistryLock registry_lock;
    std::map<std::string, std::shared_ptr<ConnectionPool>> registry;

    // Guards `reaper_stopping`, so that the exit hook's stop cannot fall between the reaper's
    // check of it and its wait, which would then sleep a whole interval before the join.
    std::mutex reaper_lock;
    std::condition_variable reaper_wake;
    bool reaper_stopping = false;
    std::thread reaper;

    // Each command answers through its responder while it still holds the registry lock, so
    // that answers leave in the order the lock lets the commands through: a statement that
    // waited for a load's registration is answered after that load.
    void load(const std::string& db, const Responder& responder);
    void execute(const std::string& db, const std::string& query, const Json& values, const Responder& responder);
    void select(const std::string& db, const std::string& query, const Json& values, const Responder& responder);
    void close(const std::optional<std::string>& db, const Responder& responder);
    void check_backup(const Bytes& bytes, const Responder& responder) const;
    Result<void> close_pools(const std::optional<std::string>& db);
    void reap_until_stopped();
    void stop_reaper();

    // The pool under `db`; the caller holds the registry for reading.
    Result<std::shared_ptr<ConnectionPool>> registered_pool(const std::string& db) const
    {
        auto found = registry.find(db);
        if (found == registry.end())
            return Error{"database " + db + " not loaded"};
        return found->second;
    }

    // Runs `work` on a connection of the pool under `db`, given back before this returns. The
    // caller holds the registry for reading.
    template<typename T>
    Result<T> on_connection(const std::string& db, const std::function<Result<T>(ConnectionState&)>& work)
    {
        QVX_TRY_ASSIGN(std::shared_ptr<ConnectionPool> pool, registered_pool(db));
        QVX_TRY_ASSIGN(PooledConnection lease, pool->acquire());
        return lease->run<T>(work);
    }
};

namespace {

// A text that begins a transaction and leaves it open would have its changes rolled back in
// silence when the connection goes back to its pool, after the page was told they were done.
// The transaction ends here instead, and the command fails saying so.
Result<void> end_transaction_left_open(ConnectionState& state)
{
    if (sqlite3_get_autocommit(state.db))
        return {};
    // Should the rollback itself fail, the pool closes the connection, which ends it as well.
    sqlite3_exec(state.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return Error{std::string(kTransactionLeftOpen)};
}

// The outcome of a text run on `state`, once a transaction the text left open has been ended.
template<typename T>
Result<T> without_open_transaction(ConnectionState& state, Result<T> done)
{
    if (!done)
        return done;
    QVX_TRY(end_transaction_left_open(state));
    return done;
}

Result<void> create_database_file(const ConnectionTarget& target)
{
    ConnectionSettings creating = target.settings;
    creating.open_flags |= SQLITE_OPEN_CREATE;
    if (!(creating.open_flags & SQLITE_OPEN_MEMORY)) {
        // A failure here is left for SQLite's own open to meet and report in its words.
        std::error_code ignored;
        create_private_file(target.file_path, ignored);
        // The file is made without following a link; one put in its place since the check
        // must not be followed by SQLite's open either.
        QVX_TRY(check_database_file(target.file_path));
    }
    QVX_TRY_ASSIGN(std::unique_ptr<SqliteConnection> connection, SqliteConnection::open(creating));
    QVX_TRY(connection->run<ExecuteOutcome>(
        [](ConnectionState& state) { return execute_text(state, "PRAGMA journal_mode = WAL", {}); }));
    return {};
}

// The folder with the folders above it resolved. SQLite, told never to follow a link, refuses
// a path with a link anywhere in it, and the folders above the data folder are the user's
// business (a home folder reached through a link is common); the data folder and the database
// itself are checked, and must not be links.
std::filesystem::path resolved_parent(const std::filesystem::path& folder)
{
    std::error_code failed;
    std::filesystem::path parent = std::filesystem::canonical(folder.parent_path(), failed);
    return failed ? folder : parent / folder.filename();
}

// Two loads that both find the file missing would both create it, and the second one's switch
// to WAL can meet the first one's lock, which SQLite reports at once as busy rather than wait.
std::mutex g_creating;

Result<std::shared_ptr<ConnectionPool>> connect(const std::string& db, const std::filesystem::path& folder,
                                                const SqlServiceOptions& options)
{
    if (!is_sqlite_connection_text(db))
        return Error{"invalid connection url: " + db};
    if (folder.empty())
        return Error{"No App config path was found!"};
    // Checked before it is created and again after: mkdir makes nothing through a link, but a
    // link or a folder put there meanwhile would pass as "already there".
    QVX_TRY(check_data_folder(folder));
    std::error_code failed;
    create_private_folder(folder, failed);
    if (failed)
        return Error{"Couldn't create app config dir"};
    QVX_TRY(check_data_folder(folder));

    QVX_TRY_ASSIGN(ConnectionTarget target, resolve_connection_target(db, resolved_parent(folder)));
    target.settings.busy_timeout = options.busy_timeout;
    {
        std::lock_guard creating(g_creating);
        // A link in the file's place, dangling or not, would have SQLite open or create the
        // database wherever it points.
        QVX_TRY(check_database_file(target.file_path));
        if (!std::filesystem::exists(target.file_path, failed))
            QVX_TRY(create_database_file(target));
    }

    std::shared_ptr<ConnectionPool> pool = ConnectionPool::create(target.settings, options.pool);
    // The first connection stays idle in the pool for the statements to come: opened here, it
    // goes back to the pool as soon as the lease is dropped.
    QVX_TRY(pool->acquire());
    return pool;
}

}

void SqlService::State::load(const std::string& db, const Responder& responder)
{
    Result<std::shared_ptr<ConnectionPool>> pool = connect(db, folder, options);
    if (!pool) {
        responder.reject(pool.error());
        return;
    }

    {
        std::lock_guard migrating(pending_lock);
        auto list = pending.find(db);
        if (list != pending.end()) {
            MigrationRun run = apply_migrations(*pool.value(), list->second);
            // A migration that could not be applied (the file locked past the busy timeout, say)
            // is tried again by the next load: spent, the run would go on without its tables.
            if (run.list_spent)
                pending.erase(list);
            if (!run.result) {
                // Closed before the answer: the last connection's close checkpoints the file,
                // and whoever reads the answer may open the file at once.
                pool.value()->close();
                responder.reject(run.result.error());
                return;
            }
        }
    }

    std::unique_lock writing(registry_lock);
    std::shared_ptr<ConnectionPool> replaced = std::exchange(registry[db], pool.value());
    // Closed before the answer: a caller that closes every pool next, or replaces the file,
    // must find no connection of the replaced pool still open. One left open would keep the
    // write-ahead log from being folded in and removed when the last registered pool closes,
    // and would go on writing frames to it. No statement holds one of its connections now:
    // statements lease under the registry lock, which this load holds for writing.
    if (replaced)
        replaced->close();
    responder.resolve(db);
}

void SqlService::State::execute(const std::string& db, const std::string& query, const Json& values,
                                const Responder& responder)
{
    Result<std::vector<SqlValue>> bound = values_from_json(values);
    if (!bound) {
        responder.reject(bound.error());
        return;
    }
    std::shared_lock reading(registry_lock);
    Result<ExecuteOutcome> done = on_connection<ExecuteOutcome>(
        db, [&](ConnectionState& state) {
            return without_open_transaction(state, execute_text(state, query, bound.value()));
        });
    if (!done) {
        responder.reject(done.error());
        return;
    }
    // The pair as text: first the changed rows, then the last insert id.
    std::string pair = "[";
    pair += std::to_string(done.value().rows_affected);
    pair += ',';
    pair += std::to_string(done.value().last_insert_id);
    pair += ']';
    responder.resolve_json_text(std::move(pair));
}

void SqlService::State::select(const std::string& db, const std::string& query, const Json& values,
                               const Responder& responder)
{
    Result<std::vector<SqlValue>> bound = values_from_json(values);
    if (!bound) {
        responder.reject(bound.error());
        return;
    }
    std::shared_lock reading(registry_lock);
    Result<std::string> rows = on_connection<std::string>(
        db, [&](ConnectionState& state) {
            return without_open_transaction(state, select_text(state, query, bound.value()));
        });
    rows ? responder.resolve_json_text(std::move(rows).value()) : responder.reject(rows.error());
}

void SqlService::State::close(const std::optional<std::string>& db, const Responder& responder)
{
    std::shared_lock reading(registry_lock);
    Result<void> closed = close_pools(db);
    closed ? responder.resolve(true) : responder.reject(closed.error());
}

// The caller holds the registry for reading.
Result<void> SqlService::State::close_pools(const std::optional<std::string>& db)
{
    if (!db) {
        for (auto& [text, pool] : registry)
            pool->close();
        return {};
    }
    QVX_TRY_ASSIGN(std::shared_ptr<ConnectionPool> pool, registered_pool(*db));
    pool->close();
    return {};
}

// The copy goes to the system's temporary folder, never beside the live database, and touches
// no pool: a refused file leaves everything as it was.
void SqlService::State::check_backup(const Bytes& bytes, const Responder& responder) const
{
    std::error_code failed;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(failed);
    if (failed) {
        responder.reject(std::string(kBackupNotChecked) + "\nno temporary folder: " + failed.message());
        return;
    }
    Result<void> checked = check_backup_bytes(bytes, backups, temporary);
    checked ? responder.resolve(true) : responder.reject(checked.error());
}

void SqlService::State::reap_until_stopped()
{
    std::unique_lock guard(reaper_lock);
    while (!reaper_wake.wait_for(guard, options.reap_interval, [this] { return reaper_stopping; })) {
        guard.unlock();
        {
            std::shared_lock reading(registry_lock);
            for (auto& [text, pool] : registry)
                pool->close_expired();
        }
        guard.lock();
    }
}

void SqlService::State::stop_reaper()
{
    {
        std::lock_guard guard(reaper_lock);
        reaper_stopping = true;
    }
    reaper_wake.notify_all();
    if (reaper.joinable())
        reaper.join();
}

Result<std::unique_ptr<SqlService>> SqlService::create(MigrationLists migrations, std::filesystem::path data_folder,
                                                       TaskRuntime& runtime, SqlServiceOptions options,
                                                       DatabaseShape backups)
{
    QVX_TRY(check_data_folder(data_folder));
    for (const auto& [db, list] : migrations) {
        Result<ConnectionTarget> target = resolve_connection_target(db, data_folder);
        if (!target)
            continue;
        QVX_TRY(check_database_file(target.value().file_path));
    }
    return std::make_unique<SqlService>(std::move(migrations), std::move(data_folder), runtime, options,
                                        std::move(backups));
}

SqlService::SqlService(MigrationLists migrations, std::filesystem::path data_folder, TaskRuntime& runtime,
                       SqlServiceOptions options, DatabaseShape backups)
    : m_state(std::make_shared<State>(std::move(migrations), std::move(data_folder), options, std::move(backups)))
    , m_runtime(runtime)
{
    configure_sqlite_once();
    m_state->reaper = std::thread([state = m_state.get()] { state->reap_until_stopped(); });
}

SqlService::~SqlService()
{
    m_state->stop_reaper();
}

namespace {

// The values to bind, moved out of the arguments they came in.
Result<Json> values_argument(Json& arguments, std::string_view command)
{
    CommandArguments reader(arguments, command);
    const Json* found = reader.member("values");
    if (!found)
        return reader.missing("values");
    if (!found->is_array())
        return reader.wrong_type("values", *found, "a sequence");
    return std::move(arguments.at("values"));
}

}

bool SqlService::handle_command(std::string_view command, HostCall call, Responder responder)
{
    if (command == "check_backup") {
        // The file's bytes and nothing else: the page read them from the file the user picked.
        Bytes* body = std::get_if<Bytes>(&call.arguments);
        if (!body) {
            responder.reject("check_backup takes the file's raw bytes as its body, and no arguments");
            return true;
        }
        // Its size is bounded by the check, before anything is written.
        auto bytes = std::make_shared<const Bytes>(std::move(*body));
        std::shared_ptr<State> state = m_state;
        m_runtime.post([state, bytes, responder] { state->check_backup(*bytes, responder); });
        return true;
    }
    if (command != "load" && command != "execute" && command != "select" && command != "close")
        return false;

    Json* json = std::get_if<Json>(&call.arguments);
    Json arguments = json && json->is_object() ? std::move(*json) : Json::object();
    std::shared_ptr<State> state = m_state;

    CommandArguments reader(arguments, command);

    if (command == "close") {
        std::optional<std::string> db;
        if (reader.member("db")) {
            Result<std::string> text = reader.required_text("db");
            if (!text) {
                responder.reject(text.error());
                return true;
            }
            db = text.value();
        }
        m_runtime.post(responder, [state, db = std::move(db), responder] { state->close(db, responder); });
        return true;
    }

    Result<std::string> db = reader.required_text("db");
    if (!db) {
        responder.reject(db.error());
        return true;
    }

    if (command == "load") {
        m_runtime.post(responder, [state, db = std::move(db).value(), responder] { state->load(db, responder); });
        return true;
    }

    Result<std::string> query = reader.required_text("query");
    if (!query) {
        responder.reject(query.error());
        return true;
    }
    Result<Json> values = values_argument(arguments, command);
    if (!values) {
        responder.reject(values.error());
        return true;
    }

    if (command == "execute") {
        m_runtime.post(responder, [state, db = std::move(db).value(), query = std::move(query).value(),
                         values = std::move(values).value(), responder] {
            state->execute(db, query, values, responder);
        });
        return true;
    }

    m_runtime.post(responder, [state, db = std::move(db).value(), query = std::move(query).value(),
                     values = std::move(values).value(), responder] {
        state->select(db, query, values, responder);
    });
    return true;
}

void SqlService::on_event(const AppEvent& event)
{
    if (event.kind == AppEventKind::Exit)
        close_all();
}

void SqlService::close_all()
{
    std::shared_lock reading(m_state->registry_lock);
    (void)m_state->close_pools(std::nullopt);
}

}
