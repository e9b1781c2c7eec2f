#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "sql/schema_migration.h"

namespace qvx {

// What a database of this program holds: the schema its migrations create and record, and the
// tables and indexes the page makes for itself on first use. A file counts as a backup of such
// a database only when it holds all of the first, nothing beyond both, and every table and
// index defined as one of these statements defines it: a trigger or a view would run inside
// the program's own statements once the file had become the live database, and a table of the
// right name and columns but another definition (a UNIQUE that replaces rows, a DEFAULT of a
// hundred megabytes, a collation no one has) would change what those statements do.
struct DatabaseShape {
    // Tables named by `prefix` followed by digits alone hold a definition of `table` moved
    // aside (the course catalogue's archives).
    struct Archive {
        std::string prefix;
        std::string table;
    };

    // The migrations the host applies, in list order; a backup has recorded each of them.
    std::vector<SchemaMigration> migrations;
    // The page's CREATE TABLE and CREATE INDEX statements, as one SQL text.
    std::string page_statements;
    std::vector<Archive> archives;
};

// The largest integer key a backup may hold: the page reads every number as a double, which
// tells integers apart only up to 2^53 - 1.
inline constexpr std::int64_t kLargestKey = (std::int64_t(1) << 53) - 1;

// The first line of every refusal: a short reason for the user. Details follow on the next line.
inline constexpr std::string_view kBackupNotADatabase = "The file is not a database.";
inline constexpr std::string_view kBackupDamaged = "The file is damaged.";
inline constexpr std::string_view kBackupNotOfThisProgram = "The file is not a backup of this program.";
inline constexpr std::string_view kBackupNotChecked = "The file could not be checked.";

// The largest file a restore takes: far above any institute's records, and a bound on what the
// check copies to the disk.
inline constexpr std::size_t kLargestBackup = std::size_t(4) << 30;

// Checks the database file at `file`, which must be a copy made for the check: SQLite may leave
// its companion files beside it. Passes when the file holds the shape's schema and records and
// nothing else, SQLite's integrity check answers exactly "ok", and no integer key nor
// AUTOINCREMENT counter is beyond kLargestKey; otherwise fails with one of the reasons above,
// a line break and what was found.
Result<void> check_backup_file(const std::filesystem::path& file, const DatabaseShape& shape);

// A CREATE statement as SQLite keeps it in the schema, reduced to what defines the object:
// comments, white space between words and symbols, the quotes around names, the letter case
// outside string literals, and IF NOT EXISTS (which SQLite drops when it stores the text) are
// gone; string literals stay as they are.
std::string normalised_definition(std::string_view sql);

// Writes `bytes` to a new private folder under `temporary_root` and checks that copy; the folder
// and everything in it is removed before this returns. The folder is "qvx-backup-check-" and six
// letters or digits, locked while the check runs.
Result<void> check_backup_bytes(const Bytes& bytes, const DatabaseShape& shape,
                                const std::filesystem::path& temporary_root);

// Removes from `temporary_root` every check folder of this user's that no running check holds:
// what an earlier run killed during a check left there. Nothing else is touched: no folder of
// another user or of another name, no link. Answers how many were removed.
std::size_t remove_leftover_check_folders(const std::filesystem::path& temporary_root);

}
