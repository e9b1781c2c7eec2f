#include "sql/migrator.h"

#include <chrono>
#include <map>
#include <optional>

#include <openssl/evp.h>

#include "sql/sql_value.h"

namespace qvx {
namespace {

const std::string kCreateTable = R"(CREATE TABLE IF NOT EXISTS _schema_migrations (
    version BIGINT PRIMARY KEY,
    description TEXT NOT NULL,
    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
    success BOOLEAN NOT NULL,
    checksum BLOB NOT NULL,
    execution_time BIGINT NOT NULL
);)";
const std::string kFirstFailed = "SELECT version FROM _schema_migrations WHERE success = false ORDER BY version LIMIT 1";
const std::string kApplied = "SELECT version, checksum FROM _schema_migrations ORDER BY version";
const std::string kRecord = "INSERT INTO _schema_migrations ( version, description, success, checksum, execution_time ) "
                            "VALUES ( ?1, ?2, TRUE, ?3, -1 )";
const std::string kRecordTime = "UPDATE _schema_migrations SET execution_time = ?1 WHERE version = ?2";

std::string bookkeeping_failure(const std::string& error)
{
    return "while executing migrations: " + error;
}

// The migrations could not be applied this time; a later load tries again.
MigrationRun failed(std::string text)
{
    return {Error{std::move(text)}, false};
}

// The database's bookkeeping contradicts the list, and will at every later load of the run.
MigrationRun refused(std::string text)
{
    return {Error{std::move(text)}, true};
}

// A bookkeeping row as SQLite holds it. The table comes with the file, so any column may hold
// any type: a version that is no whole number is kept as shown, for the refusal that names it.
struct RecordedRow {
    std::optional<std::int64_t> version;
    std::string shown_version;
    Bytes checksum;  // empty unless the column holds a blob
};

// A column's value as the refusals write it: as the page would see it, in JSON.
std::string shown_column(sqlite3_stmt* statement, int column)
{
    std::string shown;
    append_column_json(shown, statement, column);
    return shown;
}

// Runs one bookkeeping query on the connection's worker and reads its rows' columns: the
// version first, then, where the query names it, the checksum.
Result<std::vector<RecordedRow>> recorded_rows(SqliteConnection& connection, const std::string& sql)
{
    return connection.run<std::vector<RecordedRow>>([&](ConnectionState& state) -> Result<std::vector<RecordedRow>> {
        std::vector<RecordedRow> rows;
        QVX_TRY(visit_rows(state, sql, {}, [&](sqlite3_stmt* statement) {
            RecordedRow row;
            row.shown_version = shown_column(statement, 0);
            if (sqlite3_column_type(statement, 0) == SQLITE_INTEGER)
                row.version = sqlite3_column_int64(statement, 0);
            if (sqlite3_column_count(statement) > 1 && sqlite3_column_type(statement, 1) == SQLITE_BLOB) {
                const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, 1));
                row.checksum.assign(data, data + sqlite3_column_bytes(statement, 1));
            }
            rows.push_back(std::move(row));
        }));
        return rows;
    });
}

Result<ExecuteOutcome> execute_on(SqliteConnection& connection, const std::string& sql,
                                  std::vector<SqlValue> values = {})
{
    return connection.run<ExecuteOutcome>(
        [&](ConnectionState& state) { return execute_text(state, sql, values); });
}

Result<void> apply_one(SqliteConnection& connection, const SchemaMigration& migration, const Bytes& checksum)
{
    auto started = std::chrono::steady_clock::now();
    if (Result<ExecuteOutcome> began = execute_on(connection, "BEGIN"); !began)
        return Error{bookkeeping_failure(began.error())};

    if (Result<ExecuteOutcome> applied = execute_on(connection, migration.sql); !applied) {
        execute_on(connection, "ROLLBACK");
        return Error{"while executing migration " + std::to_string(migration.version) + ": " + applied.error()};
    }
    Result<ExecuteOutcome> recorded = execute_on(
        connection, kRecord, {migration.version, migration.description, checksum});
    if (!recorded) {
        execute_on(connection, "ROLLBACK");
        return Error{bookkeeping_failure(recorded.error())};
    }
    if (Result<ExecuteOutcome> committed = execute_on(connection, "COMMIT"); !committed) {
        execute_on(connection, "ROLLBACK");
        return Error{bookkeeping_failure(committed.error())};
    }

    // The migration is committed and recorded: should the time not be written, the row keeps
    // -1, which changes nothing else, and failing the load would only hide that it applied.
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
    (void)execute_on(connection, kRecordTime, {static_cast<std::int64_t>(elapsed.count()), migration.version});
    return {};
}

}

std::string_view migrations_table_sql()
{
    return kCreateTable;
}

Bytes migration_checksum(std::string_view sql)
{
    Bytes digest(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    EVP_Digest(sql.data(), sql.size(), digest.data(), &size, EVP_sha384(), nullptr);
    digest.resize(size);
    return digest;
}

MigrationRun apply_migrations(ConnectionPool& pool, const std::vector<SchemaMigration>& list)
{
    Result<PooledConnection> lease = pool.acquire();
    if (!lease)
        return failed(bookkeeping_failure(lease.error()));
    SqliteConnection& connection = *lease.value();

    if (Result<ExecuteOutcome> created = execute_on(connection, kCreateTable); !created)
        return failed(bookkeeping_failure(created.error()));

    Result<std::vector<RecordedRow>> partial = recorded_rows(connection, kFirstFailed);
    if (!partial)
        return failed(bookkeeping_failure(partial.error()));
    if (!partial.value().empty()) {
        return refused("migration " + partial.value()[0].shown_version +
                       " is partially applied; fix and remove row from `" + std::string(kMigrationsTable) + "` table");
    }

    Result<std::vector<RecordedRow>> applied_rows = recorded_rows(connection, kApplied);
    if (!applied_rows)
        return failed(bookkeeping_failure(applied_rows.error()));
    std::map<std::int64_t, Bytes> applied;
    for (RecordedRow& row : applied_rows.value()) {
        if (!row.version)
            return refused(bookkeeping_failure("a recorded version is not an integer: " + row.shown_version));
        applied[*row.version] = std::move(row.checksum);
    }

    for (const auto& [version, checksum] : applied) {
        bool listed = false;
        for (const SchemaMigration& migration : list)
            listed = listed || migration.version == version;
        if (!listed)
            return refused("migration " + std::to_string(version) +
                           " was previously applied but is missing in the resolved migrations");
    }

    for (const SchemaMigration& migration : list) {
        if (migration.kind != MigrationKind::Up)
            continue;
        Bytes checksum = migration_checksum(migration.sql);
        if (auto found = applied.find(migration.version); found != applied.end()) {
            if (found->second != checksum)
                return refused("migration " + std::to_string(migration.version) +
                               " was previously applied but has been modified");
            continue;
        }
        if (Result<void> done = apply_one(connection, migration, checksum); !done)
            return {done, false};
    }
    return {{}, true};
}

}
