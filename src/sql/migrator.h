#pragma once

#include <string_view>
#include <vector>

#include "base/result.h"
#include "sql/connection_pool.h"
#include "sql/schema_migration.h"

namespace qvx {

// The bookkeeping table of applied migrations, kept inside the database itself.
inline constexpr std::string_view kMigrationsTable = "_schema_migrations";

// How a run of the migrations ended, and whether that spends the list: it is spent when the
// migrations are applied, and when the database's bookkeeping refuses them, which no later
// load can change. A failure to apply them (a locked file, a full disk) leaves it pending.
struct MigrationRun {
    Result<void> result;
    bool list_spent = false;
};

// Applies the migrations of `list` that the database has not recorded, in list order, each in
// a transaction of its own with its bookkeeping row, on one connection of `pool`. Refuses a
// database that recorded a failed migration, a version the list lacks, or a text that changed.
MigrationRun apply_migrations(ConnectionPool& pool, const std::vector<SchemaMigration>& list);

// The statement that creates the bookkeeping table, when it is missing.
std::string_view migrations_table_sql();

// The 48-byte SHA-384 digest of a migration's exact SQL text.
Bytes migration_checksum(std::string_view sql);

}
