#include "sql/migrator.h"

#include <chrono>
#include <map>

#include <openssl/evp.h>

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

// Runs one text on the connection's worker and answers its rows.
Result<Json> select_on(SqliteConnection& connection, const std::string& sql, std::vector<SqlValue> values = {})
{
    Result<std::string> rows = connection.run<std::string>(
        [&](ConnectionState& state) { return select_text(state, sql, values); });
    if (!rows)
        return rows.failure();
    // The bookkeeping rows are few; reading them back from the answer's text keeps one
    // conversion for the page and for this runner.
    Json parsed = Json::parse(rows.value(), nullptr, false);
    if (parsed.is_discarded())
        return Error{bookkeeping_failure("the bookkeeping rows could not be read back")};
    return parsed;
}

Result<ExecuteOutcome> execute_on(SqliteConnection& connection, const std::string& sql,
                                  std::vector<SqlValue> values = {})
{
    return connection.run<ExecuteOutcome>(
        [&](ConnectionState& state) { return execute_text(state, sql, values); });
}

Bytes bytes_of(const Json& array)
{
    Bytes bytes;
    if (array.is_array()) {
        for (const Json& byte : array)
            bytes.push_back(static_cast<std::uint8_t>(byte.get<unsigned>()));
    }
    return bytes;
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

    Result<Json> partial = select_on(connection, kFirstFailed);
    if (!partial)
        return failed(bookkeeping_failure(partial.error()));
    if (!partial.value().empty()) {
        return refused("migration " + partial.value()[0]["version"].dump() +
                       " is partially applied; fix and remove row from `" + std::string(kMigrationsTable) + "` table");
    }

    Result<Json> applied_rows = select_on(connection, kApplied);
    if (!applied_rows)
        return failed(bookkeeping_failure(applied_rows.error()));
    std::map<std::int64_t, Bytes> applied;
    for (const Json& row : applied_rows.value()) {
        if (!row["version"].is_number_integer())
            return refused(bookkeeping_failure("a recorded version is not an integer: " + row["version"].dump()));
        applied[row["version"].get<std::int64_t>()] = bytes_of(row["checksum"]);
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
