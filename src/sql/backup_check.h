#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "sql/schema_migration.h"

namespace qvx {

// What a database of this program holds: the schema its migrations create and record, and the
// tables the page makes for itself on first use. A file counts as a backup of such a database
// only when it holds all of the first and nothing beyond both: a trigger, a view or any other
// object would run, or change what runs, once the file had become the live database.
struct DatabaseShape {
    // The migrations the host applies, in list order; a backup has recorded each of them.
    std::vector<SchemaMigration> migrations;
    // The tables the page creates with CREATE TABLE IF NOT EXISTS, by name.
    std::vector<std::string> page_tables;
    // Tables named by one of these followed by digits alone: the course catalogue's archives.
    std::vector<std::string> numbered_page_tables;
};

// The first line of every refusal: a short reason for the user. Details follow on the next line.
inline constexpr std::string_view kBackupNotADatabase = "The file is not a database.";
inline constexpr std::string_view kBackupDamaged = "The file is damaged.";
inline constexpr std::string_view kBackupNotOfThisProgram = "The file is not a backup of this program.";
inline constexpr std::string_view kBackupNotChecked = "The file could not be checked.";

// The largest file a restore takes: far above any institute's records, and a bound on what the
// check copies to the disk.
inline constexpr std::size_t kLargestBackup = std::size_t(4) << 30;

// Checks the database file at `file`, which must be a copy made for the check: SQLite may leave
// its companion files beside it. Passes when SQLite's integrity check answers exactly "ok" and
// the file holds the shape's schema and records and nothing else; otherwise fails with one of
// the reasons above, a line break and what was found.
Result<void> check_backup_file(const std::filesystem::path& file, const DatabaseShape& shape);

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
