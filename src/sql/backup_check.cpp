#include "sql/backup_check.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "base/text_encoding.h"
#include "base/unique_fd.h"
#include "sql/migrator.h"

namespace qvx {
namespace {

Error refusal(std::string_view reason, const std::string& detail)
{
    return Error{std::string(reason) + "\n" + detail};
}

// SQLite compares the names of tables, indexes and columns without regard to ASCII case.
std::string folded(std::string_view name)
{
    return ascii_lower_case(std::string(name));
}

bool all_digits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool starts_with_folded(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && folded(text.substr(0, prefix.size())) == prefix;
}

class Handle {
public:
    Handle() = default;
    ~Handle() { sqlite3_close_v2(m_db); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    sqlite3** out() { return &m_db; }
    sqlite3* get() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

class Statement {
public:
    explicit Statement(sqlite3_stmt* statement) : m_statement(statement) {}
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

private:
    sqlite3_stmt* m_statement;
};

// What a read that failed says about the file: SQLite tells a file that is no database at all
// from a damaged one; anything else (memory, the disk under the copy) is no verdict on the file.
Error read_failure(sqlite3* db, int status)
{
    std::string detail = std::string(sqlite3_errmsg(db)) + " (code " + std::to_string(status) + ")";
    switch (status & 0xff) {
    case SQLITE_NOTADB:
        return refusal(kBackupNotADatabase, detail);
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return refusal(kBackupDamaged, detail);
    default:
        return refusal(kBackupNotChecked, detail);
    }
}

std::string column_text(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// Runs one statement to its end, handing every row to `row`; `bind` sets its parameters.
Result<void> each_row(sqlite3* db, const std::string& sql, const std::function<void(sqlite3_stmt*)>& row,
                      const std::function<void(sqlite3_stmt*)>& bind = nullptr)
{
    sqlite3_stmt* raw = nullptr;
    int status = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
    Statement statement(raw);
    if (status != SQLITE_OK)
        return read_failure(db, sqlite3_extended_errcode(db));
    if (bind)
        bind(raw);
    while ((status = sqlite3_step(raw)) == SQLITE_ROW)
        row(raw);
    if (status != SQLITE_DONE)
        return read_failure(db, sqlite3_extended_errcode(db));
    return {};
}

// One object of a schema as sqlite_schema lists it.
struct SchemaObject {
    std::string type;
    std::string name;
    std::string table;
    std::optional<std::string> sql;
};

Result<std::vector<SchemaObject>> schema_objects(sqlite3* db)
{
    std::vector<SchemaObject> objects;
    QVX_TRY(each_row(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY rowid",
                     [&](sqlite3_stmt* row) {
                         SchemaObject object{column_text(row, 0), column_text(row, 1), column_text(row, 2),
                                             std::nullopt};
                         if (sqlite3_column_type(row, 3) != SQLITE_NULL)
                             object.sql = column_text(row, 3);
                         objects.push_back(std::move(object));
                     }));
    return objects;
}

// The column names of `table`, folded; empty for a table that is not there.
Result<std::set<std::string>> column_names(sqlite3* db, const std::string& table)
{
    std::set<std::string> names;
    QVX_TRY(each_row(
        db, "SELECT name FROM pragma_table_info(?1)",
        [&](sqlite3_stmt* row) { names.insert(folded(column_text(row, 0))); },
        [&](sqlite3_stmt* statement) {
            sqlite3_bind_text(statement, 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
        }));
    return names;
}

// The schema the migrations create, read back from a database in memory where they were run:
// the migrations' own text is the one statement of the base tables, their columns and indexes.
struct ReferenceSchema {
    std::vector<std::pair<std::string, std::vector<std::string>>> tables;  // name, columns in order
    std::map<std::string, std::string> indexes;                           // folded name -> folded table
};

Result<ReferenceSchema> reference_schema(const DatabaseShape& shape)
{
    Handle handle;
    if (sqlite3_open_v2(":memory:", handle.out(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return refusal(kBackupNotChecked, "the program's own schema could not be built");
    for (const SchemaMigration& migration : shape.migrations) {
        if (migration.kind != MigrationKind::Up)
            continue;
        if (sqlite3_exec(handle.get(), migration.sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return refusal(kBackupNotChecked, "the program's own schema could not be built: " +
                                                  std::string(sqlite3_errmsg(handle.get())));
    }
    QVX_TRY_ASSIGN(std::vector<SchemaObject> objects, schema_objects(handle.get()));
    ReferenceSchema schema;
    for (const SchemaObject& object : objects) {
        if (object.type == "table" && !starts_with_folded(object.name, "sqlite_")) {
            std::vector<std::string> columns;
            QVX_TRY(each_row(
                handle.get(), "SELECT name FROM pragma_table_info(?1) ORDER BY cid",
                [&](sqlite3_stmt* row) { columns.push_back(column_text(row, 0)); },
                [&](sqlite3_stmt* statement) {
                    sqlite3_bind_text(statement, 1, object.name.c_str(), -1, SQLITE_TRANSIENT);
                }));
            schema.tables.emplace_back(object.name, std::move(columns));
        } else if (object.type == "index" && object.sql) {
            schema.indexes[folded(object.name)] = folded(object.table);
        }
    }
    return schema;
}

// Whether a table of this name is one the program makes, or SQLite makes for it (the keys of
// AUTOINCREMENT, the statistics of ANALYZE).
bool known_table(const std::string& name, const ReferenceSchema& reference, const DatabaseShape& shape)
{
    std::string key = folded(name);
    static const std::set<std::string> sqlites{"sqlite_sequence", "sqlite_stat1", "sqlite_stat4"};
    if (sqlites.contains(key) || key == folded(kMigrationsTable))
        return true;
    for (const auto& [table, columns] : reference.tables)
        if (folded(table) == key)
            return true;
    for (const std::string& table : shape.page_tables)
        if (folded(table) == key)
            return true;
    for (const std::string& prefix : shape.numbered_page_tables) {
        std::string start = folded(prefix);
        if (key.size() > start.size() && key.starts_with(start) && all_digits(std::string_view(key).substr(start.size())))
            return true;
    }
    return false;
}

// The index SQLite makes for a UNIQUE or PRIMARY KEY constraint: no text of its own, and named
// after its table and a number.
bool constraint_index(const SchemaObject& object)
{
    std::string start = "sqlite_autoindex_" + folded(object.table) + "_";
    std::string key = folded(object.name);
    return !object.sql && key.starts_with(start) && all_digits(std::string_view(key).substr(start.size()));
}

Result<void> only_known_objects(const std::vector<SchemaObject>& objects, const ReferenceSchema& reference,
                                const DatabaseShape& shape)
{
    for (const SchemaObject& object : objects) {
        if (object.type == "table") {
            if (!known_table(object.name, reference, shape))
                return refusal(kBackupNotOfThisProgram, "it holds the table " + object.name + ", which this program does not make");
            // A virtual table runs the code of its module on every read.
            if (!object.sql || !starts_with_folded(*object.sql, "create table"))
                return refusal(kBackupNotOfThisProgram, "its table " + object.name + " is not an ordinary table");
            continue;
        }
        if (object.type == "index") {
            auto made = reference.indexes.find(folded(object.name));
            if (made != reference.indexes.end() && made->second == folded(object.table) && object.sql)
                continue;
            if (constraint_index(object) && known_table(object.table, reference, shape))
                continue;
            return refusal(kBackupNotOfThisProgram, "it holds the index " + object.name + " on " + object.table +
                                                        ", which this program does not make");
        }
        // Triggers and views above all: they would run inside the program's own statements.
        return refusal(kBackupNotOfThisProgram,
                       "it holds the " + object.type + " " + object.name + ", which this program does not make");
    }
    return {};
}

Result<void> base_tables_whole(sqlite3* db, const ReferenceSchema& reference)
{
    for (const auto& [table, columns] : reference.tables) {
        QVX_TRY_ASSIGN(std::set<std::string> present, column_names(db, table));
        if (present.empty())
            return refusal(kBackupNotOfThisProgram, "it holds no table " + table);
        for (const std::string& column : columns)
            if (!present.contains(folded(column)))
                return refusal(kBackupNotOfThisProgram, "its table " + table + " has no column " + column);
    }
    return {};
}

// The bookkeeping must record every migration of the list, applied in full and with the same
// text, and nothing else: the migration runner refuses any other record at the next start.
Result<void> migrations_recorded(sqlite3* db, const DatabaseShape& shape)
{
    const std::string table(kMigrationsTable);
    QVX_TRY_ASSIGN(std::set<std::string> columns, column_names(db, table));
    for (const char* column : {"version", "success", "checksum"})
        if (!columns.contains(column))
            return refusal(kBackupNotOfThisProgram, columns.empty()
                                                        ? "it holds no record of its schema (" + table + ")"
                                                        : "its record of its schema (" + table + ") has no column " + column);

    struct Recorded {
        bool success = false;
        Bytes checksum;
    };
    std::map<std::int64_t, Recorded> recorded;
    std::optional<std::string> odd;
    QVX_TRY(each_row(db, "SELECT version, success, checksum FROM " + table + " ORDER BY version",
                     [&](sqlite3_stmt* row) {
                         if (sqlite3_column_type(row, 0) != SQLITE_INTEGER) {
                             odd = column_text(row, 0);
                             return;
                         }
                         Recorded entry;
                         entry.success = sqlite3_column_type(row, 1) == SQLITE_INTEGER &&
                                         sqlite3_column_int64(row, 1) == 1;
                         if (sqlite3_column_type(row, 2) == SQLITE_BLOB) {
                             const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(row, 2));
                             entry.checksum.assign(data, data + sqlite3_column_bytes(row, 2));
                         }
                         recorded[sqlite3_column_int64(row, 0)] = std::move(entry);
                     }));
    if (odd)
        return refusal(kBackupNotOfThisProgram, "its record of its schema names the version '" + *odd + "'");

    std::set<std::int64_t> listed;
    for (const SchemaMigration& migration : shape.migrations) {
        listed.insert(migration.version);
        std::string version = std::to_string(migration.version);
        auto found = recorded.find(migration.version);
        if (found == recorded.end())
            return refusal(kBackupNotOfThisProgram, "it holds no record of schema version " + version);
        if (!found->second.success)
            return refusal(kBackupNotOfThisProgram, "its schema version " + version + " is recorded as not applied");
        if (found->second.checksum != migration_checksum(migration.sql))
            return refusal(kBackupNotOfThisProgram,
                           "its record of schema version " + version + " does not match this program's schema");
    }
    for (const auto& [version, entry] : recorded)
        if (!listed.contains(version))
            return refusal(kBackupNotOfThisProgram,
                           "it records schema version " + std::to_string(version) + ", which this program does not have");
    return {};
}

Result<void> integrity_ok(sqlite3* db)
{
    // SQLite answers one row per finding, or one row of findings one per line; either way only
    // the first few are worth a line on the console.
    std::vector<std::string> findings;
    QVX_TRY(each_row(db, "PRAGMA integrity_check", [&](sqlite3_stmt* row) {
        std::string text = column_text(row, 0);
        for (std::size_t start = 0; start <= text.size();) {
            std::size_t end = std::min(text.find('\n', start), text.size());
            findings.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }));
    if (findings.size() == 1 && findings[0] == "ok")
        return {};
    constexpr std::size_t kShown = 3;
    std::string detail = "SQLite's integrity check found:";
    for (std::size_t i = 0; i < findings.size() && i < kShown; ++i)
        detail += " " + findings[i] + ";";
    if (findings.size() > kShown)
        detail += " and " + std::to_string(findings.size() - kShown) + " more";
    return refusal(kBackupDamaged, detail);
}

// Writes every byte to a new file only this user may read; answers 0 or the errno.
int write_new_private_file(const std::filesystem::path& file, const Bytes& bytes)
{
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    std::size_t written = 0;
    int error = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        written += std::size_t(count);
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

constexpr std::string_view kCheckFolderStem = "qvx-backup-check-";
// mkdtemp's six characters.
constexpr std::size_t kCheckFolderSuffix = 6;

bool is_check_folder_name(std::string_view name)
{
    if (name.size() != kCheckFolderStem.size() + kCheckFolderSuffix || !name.starts_with(kCheckFolderStem))
        return false;
    return std::all_of(name.begin() + kCheckFolderStem.size(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// Locks the folder at `path` for as long as the answered descriptor stays open, when it is a
// folder of this user's that nobody else may enter (as mkdtemp makes it) and no other process
// holds it. The lock is the kernel's, so a process that dies lets go of it. Answers no
// descriptor when any of that does not hold, or the name no longer leads to the locked folder.
UniqueFd lock_check_folder(const std::filesystem::path& path)
{
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid())
        return folder;
    struct stat opened {};
    if (::fstat(folder.get(), &opened) != 0 || opened.st_uid != ::geteuid() || (opened.st_mode & 0077) != 0)
        return UniqueFd();
    if (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0)
        return UniqueFd();
    // Another start may have removed the folder, and mkdtemp made a new one there, between the
    // open and the lock.
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return UniqueFd();
    return folder;
}

// A folder made for one check, removed with whatever SQLite left in it. SQLite needs a named
// file, so a kill during a check leaves the folder: it is locked while in use, and a later
// start removes any such folder that no running check holds.
class CheckFolder {
public:
    explicit CheckFolder(const std::filesystem::path& root)
    {
        for (int attempt = 0; attempt < 4 && m_path.empty(); ++attempt) {
            std::string pattern = (root / (std::string(kCheckFolderStem) + "XXXXXX")).string();
            if (!::mkdtemp(pattern.data())) {
                m_error = errno;
                return;
            }
            m_lock = lock_check_folder(pattern);
            if (m_lock.valid())
                m_path = pattern;
            else
                m_error = errno ? errno : EAGAIN;
        }
    }
    ~CheckFolder()
    {
        if (m_path.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CheckFolder(const CheckFolder&) = delete;
    CheckFolder& operator=(const CheckFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    int error() const { return m_error; }

private:
    std::filesystem::path m_path;
    UniqueFd m_lock;
    int m_error = 0;
};

}

Result<void> check_backup_file(const std::filesystem::path& file, const DatabaseShape& shape)
{
    QVX_TRY_ASSIGN(ReferenceSchema reference, reference_schema(shape));

    Handle handle;
    // Read-only: nothing of the check writes into the copy. The schema is not trusted: a
    // function that the file's schema names must not run with the program's rights.
    int status = sqlite3_open_v2(file.c_str(), handle.out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (status != SQLITE_OK)
        return read_failure(handle.get(), status);
    sqlite3_extended_result_codes(handle.get(), 1);
    sqlite3_db_config(handle.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);

    QVX_TRY(integrity_ok(handle.get()));
    QVX_TRY_ASSIGN(std::vector<SchemaObject> objects, schema_objects(handle.get()));
    QVX_TRY(only_known_objects(objects, reference, shape));
    QVX_TRY(base_tables_whole(handle.get(), reference));
    return migrations_recorded(handle.get(), shape);
}

Result<void> check_backup_bytes(const Bytes& bytes, const DatabaseShape& shape,
                                const std::filesystem::path& temporary_root)
{
    // The smallest SQLite database is one page of 512 bytes; SQLite itself would take an empty
    // file for an empty database.
    if (bytes.size() < 512)
        return refusal(kBackupNotADatabase, "it holds only " + std::to_string(bytes.size()) + " bytes");
    if (bytes.size() > kLargestBackup)
        return refusal(kBackupNotChecked, "it holds " + std::to_string(bytes.size()) + " bytes, more than the " +
                                              std::to_string(kLargestBackup) + " a restore takes");

    CheckFolder folder(temporary_root);
    if (folder.path().empty())
        return refusal(kBackupNotChecked, "no folder for its copy could be made in " + temporary_root.string() + ": " +
                                              std::strerror(folder.error()));
    std::filesystem::path copy = folder.path() / "backup.db";
    if (int error = write_new_private_file(copy, bytes); error != 0)
        return refusal(kBackupNotChecked, "its copy could not be written to " + copy.string() + ": " + std::strerror(error));
    return check_backup_file(copy, shape);
}

std::size_t remove_leftover_check_folders(const std::filesystem::path& temporary_root)
{
    std::size_t removed = 0;
    std::error_code failed;
    for (std::filesystem::directory_iterator entry(temporary_root, failed), end; !failed && entry != end;
         entry.increment(failed)) {
        std::filesystem::path path = entry->path();
        if (!is_check_folder_name(path.filename().string()))
            continue;
        // Held while the folder goes, so that no check starts in it meanwhile; the folder is the
        // user's alone, so nobody else can swap what is in it.
        UniqueFd held = lock_check_folder(path);
        if (!held.valid())
            continue;
        std::error_code ignored;
        if (std::filesystem::remove_all(path, ignored) > 0 && !ignored)
            ++removed;
    }
    return removed;
}

}
