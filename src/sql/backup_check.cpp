#include "sql/backup_check.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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
        }
    }
    return schema;
}

// The statements of an SQL text, split at the semicolons that stand outside string literals,
// quoted names and comments.
std::vector<std::string> statements_of(std::string_view text)
{
    std::vector<std::string> statements;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            std::size_t end = text.find('\n', i);
            i = end == std::string_view::npos ? text.size() : end;
            current += '\n';
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            std::size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 1;
            current += ' ';
            continue;
        }
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : c;
            std::size_t end = text.find(close, i + 1);
            end = end == std::string_view::npos ? text.size() - 1 : end;
            current.append(text.substr(i, end - i + 1));
            i = end;
            continue;
        }
        if (c == ';') {
            statements.push_back(std::move(current));
            current.clear();
            continue;
        }
        current += c;
    }
    statements.push_back(std::move(current));
    std::erase_if(statements, [](const std::string& statement) {
        return std::all_of(statement.begin(), statement.end(), [](unsigned char c) { return std::isspace(c); });
    });
    return statements;
}

// A definition reduced by normalised_definition, with the kind and names it defines.
struct Definition {
    std::string kind;  // "table" or "index"
    std::string name;  // folded
    std::string table; // folded; for an index, the table it is on
    std::string text;
};

std::optional<Definition> parse_definition(const std::string& sql)
{
    Definition definition;
    definition.text = normalised_definition(sql);
    std::string_view rest = definition.text;
    auto take = [&](std::string_view word) {
        if (!rest.starts_with(word))
            return false;
        rest.remove_prefix(word.size());
        return true;
    };
    auto name = [&] {
        std::size_t end = rest.find_first_of(" (");
        std::string taken(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
        if (rest.starts_with(' '))
            rest.remove_prefix(1);
        return taken;
    };
    if (take("create table ")) {
        definition.kind = "table";
        definition.name = definition.table = name();
        return definition;
    }
    if (take("create index ") || take("create unique index ")) {
        definition.kind = "index";
        definition.name = name();
        if (!take("on "))
            return std::nullopt;
        definition.table = name();
        return definition;
    }
    return std::nullopt;
}

// Every definition the program makes, by the folded name it makes: the migrations' statements,
// the page's, the bookkeeping table, and the tables SQLite makes for the program (the keys of
// AUTOINCREMENT, the statistics of ANALYZE). A name may have several: the page creates some
// base tables too, in its own words.
using KnownDefinitions = std::multimap<std::string, Definition>;

Result<KnownDefinitions> known_definitions(const DatabaseShape& shape)
{
    std::vector<std::string> texts{std::string(migrations_table_sql()), shape.page_statements,
                                   "CREATE TABLE sqlite_sequence(name,seq)", "CREATE TABLE sqlite_stat1(tbl,idx,stat)",
                                   "CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)"};
    for (const SchemaMigration& migration : shape.migrations)
        if (migration.kind == MigrationKind::Up)
            texts.push_back(migration.sql);
    KnownDefinitions known;
    for (const std::string& text : texts) {
        for (const std::string& statement : statements_of(text)) {
            std::optional<Definition> definition = parse_definition(statement);
            if (!definition)
                return refusal(kBackupNotChecked, "the program's own schema holds a statement that defines no "
                                                  "table or index: " + statement);
            known.emplace(definition->name, std::move(*definition));
        }
    }
    return known;
}

// The archive that a table of this folded name is, if it is one.
const DatabaseShape::Archive* archive_named(const std::string& name, const DatabaseShape& shape)
{
    for (const DatabaseShape::Archive& archive : shape.archives) {
        std::string start = folded(archive.prefix);
        if (name.size() > start.size() && name.starts_with(start) && all_digits(std::string_view(name).substr(start.size())))
            return &archive;
    }
    return nullptr;
}

bool made_by_the_program(const Definition& found, const KnownDefinitions& known)
{
    auto [first, last] = known.equal_range(found.name);
    return std::any_of(first, last, [&](const auto& entry) {
        return entry.second.kind == found.kind && entry.second.table == found.table && entry.second.text == found.text;
    });
}

// An archive holds the definition of its table under the archive's name, as ALTER TABLE ...
// RENAME leaves it.
bool an_archive_of_a_known_table(const Definition& found, const DatabaseShape& shape, const KnownDefinitions& known)
{
    const DatabaseShape::Archive* archive = archive_named(found.name, shape);
    if (!archive || found.kind != "table")
        return false;
    Definition original = found;
    original.name = original.table = folded(archive->table);
    original.text = "create table " + original.name + found.text.substr(std::string("create table ").size() + found.name.size());
    return made_by_the_program(original, known);
}

bool known_table(const std::string& name, const DatabaseShape& shape, const KnownDefinitions& known)
{
    std::string key = folded(name);
    auto [first, last] = known.equal_range(key);
    return std::any_of(first, last, [](const auto& entry) { return entry.second.kind == "table"; }) ||
           archive_named(key, shape);
}

// The index SQLite makes for a UNIQUE or PRIMARY KEY constraint: no text of its own, and named
// after its table and a number.
bool constraint_index(const SchemaObject& object)
{
    std::string start = "sqlite_autoindex_" + folded(object.table) + "_";
    std::string key = folded(object.name);
    return !object.sql && key.starts_with(start) && all_digits(std::string_view(key).substr(start.size()));
}

Result<void> only_known_objects(const std::vector<SchemaObject>& objects, const DatabaseShape& shape,
                                const KnownDefinitions& known)
{
    for (const SchemaObject& object : objects) {
        if (object.type == "table") {
            if (!known_table(object.name, shape, known))
                return refusal(kBackupNotOfThisProgram, "it holds the table " + object.name + ", which this program does not make");
            // A virtual table runs the code of its module on every read.
            if (!object.sql || !starts_with_folded(*object.sql, "create table"))
                return refusal(kBackupNotOfThisProgram, "its table " + object.name + " is not an ordinary table");
            continue;
        }
        if (object.type == "index") {
            if (constraint_index(object) && known_table(object.table, shape, known))
                continue;
            if (object.sql && known.contains(folded(object.name)))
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

// Each table and index must be defined as this program defines it: the same name and columns
// with another constraint, conflict rule, default, collation or key would change what the
// program's own statements do.
Result<void> definitions_as_made(const std::vector<SchemaObject>& objects, const DatabaseShape& shape,
                                 const KnownDefinitions& known)
{
    for (const SchemaObject& object : objects) {
        if (!object.sql)
            continue;
        std::optional<Definition> found = parse_definition(*object.sql);
        if (found && (made_by_the_program(*found, known) || an_archive_of_a_known_table(*found, shape, known)))
            continue;
        return refusal(kBackupNotOfThisProgram, "its " + object.type + " " + object.name +
                                                    " is not defined as this program defines it: " + *object.sql);
    }
    return {};
}

// Quoted as an SQL name, whatever it holds.
std::string quoted_name(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

// No row key, no integer of any column and no AUTOINCREMENT counter beyond kLargestKey: the
// page would read two such keys as one number, and a counter at SQLite's own limit refuses
// every later insert.
Result<void> keys_within_reach(sqlite3* db, const std::vector<SchemaObject>& objects)
{
    const std::string largest = std::to_string(kLargestKey);
    auto beyond = [&](const std::string& value) { return "(" + value + " > " + largest + " OR " + value + " < -" + largest + ")"; };
    for (const SchemaObject& object : objects) {
        if (object.type != "table" || starts_with_folded(object.name, "sqlite_"))
            continue;
        std::string condition = beyond("rowid");
        QVX_TRY(each_row(
            db, "SELECT name FROM pragma_table_info(?1)",
            [&](sqlite3_stmt* row) {
                std::string column = quoted_name(column_text(row, 0));
                condition += " OR (typeof(" + column + ") = 'integer' AND " + beyond(column) + ")";
            },
            [&](sqlite3_stmt* statement) { sqlite3_bind_text(statement, 1, object.name.c_str(), -1, SQLITE_TRANSIENT); }));
        bool found = false;
        QVX_TRY(each_row(db, "SELECT 1 FROM " + quoted_name(object.name) + " WHERE " + condition + " LIMIT 1",
                         [&](sqlite3_stmt*) { found = true; }));
        if (found)
            return refusal(kBackupNotOfThisProgram, "its table " + object.name + " holds an integer beyond " + largest +
                                                        ", which the page cannot tell from its neighbours");
    }
    for (const SchemaObject& object : objects) {
        if (object.type != "table" || folded(object.name) != "sqlite_sequence")
            continue;
        std::optional<std::string> table;
        QVX_TRY(each_row(db, "SELECT name FROM sqlite_sequence WHERE typeof(seq) <> 'integer' OR " + beyond("seq") + " LIMIT 1",
                         [&](sqlite3_stmt* row) { table = column_text(row, 0); }));
        if (table)
            return refusal(kBackupNotOfThisProgram, "its counter of the keys of " + *table + " is beyond " + largest);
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

std::string normalised_definition(std::string_view sql)
{
    auto symbol = [](char c) { return std::string_view("(),;=<>!+-*/%|&~.").find(c) != std::string_view::npos; };
    std::string out;
    bool space = false;
    // Symbols that a dropped space would join into a comment's mark ("- -" into "--").
    auto joins = [](char left, char right) {
        return (left == '-' && right == '-') || (left == '/' && right == '*') || (left == '*' && right == '/');
    };
    auto put = [&](char c) {
        if (space && !out.empty() && ((!symbol(out.back()) && !symbol(c)) || joins(out.back(), c)))
            out += ' ';
        space = false;
        out += c;
    };
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            std::size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end;
            space = true;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            std::size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 1;
            space = true;
        } else if (c == '\'') {
            // A literal as it stands, its doubled quotes included.
            std::size_t end = i + 1;
            while (end < sql.size() && !(sql[end] == '\'' && (end + 1 >= sql.size() || sql[end + 1] != '\'')))
                end += sql[end] == '\'' ? 2 : 1;
            put('\'');
            out.append(sql.substr(i + 1, std::min(end, sql.size()) - i - 1));
            out += '\'';
            i = end;
        } else if (c == '"' || c == '`' || c == '[') {
            // A quoted name that is a plain name is that name; any other keeps its quotes, in one
            // form, so that "title text" stays one name and never reads as a name and a type.
            char close = c == '[' ? ']' : c;
            std::string name;
            std::size_t end = i + 1;
            for (; end < sql.size(); ++end) {
                if (sql[end] != close)
                    name += sql[end];
                else if (close != ']' && end + 1 < sql.size() && sql[end + 1] == close)
                    name += sql[++end];
                else
                    break;
            }
            i = end;
            bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char n) {
                return std::isalnum(static_cast<unsigned char>(n)) || n == '_';
            });
            for (char& n : name)
                n = n >= 'A' && n <= 'Z' ? char(n - 'A' + 'a') : n;
            if (plain) {
                for (char n : name)
                    put(n);
            } else {
                put('"');
                for (char n : name) {
                    out += n;
                    if (n == '"')
                        out += '"';
                }
                out += '"';
            }
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
        } else {
            put(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
        }
    }
    while (!out.empty() && out.back() == ';')
        out.pop_back();
    for (std::string_view kind : {"create table ", "create index ", "create unique index "}) {
        std::string with = std::string(kind) + "if not exists ";
        while (out.starts_with(with))
            out.erase(kind.size(), with.size() - kind.size());
    }
    return out;
}

Result<void> check_backup_file(const std::filesystem::path& file, const DatabaseShape& shape)
{
    QVX_TRY_ASSIGN(ReferenceSchema reference, reference_schema(shape));
    QVX_TRY_ASSIGN(KnownDefinitions known, known_definitions(shape));

    Handle handle;
    // Read-only: nothing of the check writes into the copy. The schema is not trusted: a
    // function that the file's schema names must not run with the program's rights.
    int status = sqlite3_open_v2(file.c_str(), handle.out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (status != SQLITE_OK)
        return read_failure(handle.get(), status);
    sqlite3_extended_result_codes(handle.get(), 1);
    sqlite3_db_config(handle.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(handle.get(), SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(handle.get(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);

    // The definitions come first: the integrity check reads every index, and one that names
    // a collation this program lacks could not be read at all.
    QVX_TRY_ASSIGN(std::vector<SchemaObject> objects, schema_objects(handle.get()));
    QVX_TRY(only_known_objects(objects, shape, known));
    QVX_TRY(base_tables_whole(handle.get(), reference));
    QVX_TRY(definitions_as_made(objects, shape, known));
    QVX_TRY(integrity_ok(handle.get()));
    QVX_TRY(keys_within_reach(handle.get(), objects));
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
