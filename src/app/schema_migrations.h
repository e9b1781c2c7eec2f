#pragma once

#include <string_view>

#include "sql/backup_check.h"
#include "sql/schema_migration.h"

namespace qvx {

// The connection text under which the page opens the institute's database.
inline constexpr std::string_view kProductionDatabase = "sqlite:quelna_production.db";

// The database's migration list: version 1, "initialize_quelna_schema", under
// "sqlite:quelna_production.db".
MigrationLists declare_migrations();

// Version 1's SQL text. Fixed for good: every database that applied it keeps its checksum.
std::string_view initial_schema_sql();

// The CREATE statements of the page's own tables (ui/shared/tables/pageTables.sql), compiled
// into the program at build time: the page runs them, and the backup check reads them.
std::string_view page_tables_sql();

// What a backup of the institute's database holds: version 1's schema and record, and the
// tables and indexes the page's views create for themselves, read from their own statements.
DatabaseShape backup_shape();

}
