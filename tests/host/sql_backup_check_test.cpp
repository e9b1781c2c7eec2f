/*
 * Tests of the backup check. Each test builds a real backup through SqlHarness, derives altered
 * files by running SQL on copies of it, and hands every file either to the service's check_backup
 * command or to check_backup_bytes with a DatabaseShape. good_backup is built once and cached;
 * changed_backup, rebuilt and root_page_of each work on their own copy in a TempFolder, so the
 * cached bytes stay as exported for every case. The case table pairs each file with the first line
 * of its expected refusal and a fragment of the rest. Further tests cover the check's scratch
 * folder, the live database, a broken shape, the raw-bytes argument, how definitions are compared,
 * and an index added by a later build.
 */
#include <sys/stat.h>

#include <functional>

#include "sql/backup_check.h"
#include "sql_test_support.h"

namespace qvx {
namespace {

using testing::RawDatabase;
using testing::SqlHarness;
using testing::TempFolder;

// Reads the whole file through the text helper and copies each char into a Bytes; write_bytes
// below does the reverse, so a database file can go to and from memory.
Bytes file_bytes(const std::filesystem::path& file)
{
    std::string text = testing::read_text(file);
    return Bytes(text.begin(), text.end());
}

void write_bytes(const std::filesystem::path& file, const Bytes& bytes)
{
    testing::write_text(file, std::string(bytes.begin(), bytes.end()));
}

// Every table and index of the page, as its views create them today: each statement of the
// page's own text (which ends each with a semicolon and has no other), but the course
// catalogue's, which the catalogue runs only once it has moved a broken table aside.
std::string every_page_table_of_today()
{
    std::string sql;
    std::string_view text = page_tables_sql();
    // Each pass finds the next ';' from `start`, keeps the statement with its semicolon, and
    // resumes just past it. For "A;B;" it yields "A;" and then "B;". Any text after the last
    // semicolon is dropped.
    for (std::size_t start = 0, end; (end = text.find(';', start)) != std::string_view::npos; start = end + 1) {
        std::string statement(text.substr(start, end - start + 1));
        // The match is on a substring, so any statement whose text contains "CREATE TABLE courses"
        // is skipped, wherever it appears in that statement.
        if (statement.find("CREATE TABLE courses") == std::string::npos)
            sql += statement;
    }
    // Appends the same admin row that kAnOlderRun inserts, so both kinds of backup hold a row in
    // erp_users.
    return sql + "\nINSERT INTO erp_users (username, password, staff_name, role) VALUES ('admin', 'x', "
                 "'Administrator', 'Admin');";
}
// Built once, during static initialisation, and used as the default for program_backup.
const std::string kSomePageTables = every_page_table_of_today();

// What an earlier build left: the page's tables in its own words of the time (one line each,
// a name in quotes), without the indexes later builds add with IF NOT EXISTS, a course
// catalogue moved aside (with its UNIQUE index, renamed along) and made anew, and the
// statistics of an ANALYZE.
const std::string kAnOlderRun = R"sql(
CREATE TABLE IF NOT EXISTS erp_users (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE NOT NULL, password TEXT NOT NULL, staff_name TEXT NOT NULL, role TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS "attendance" (id INTEGER PRIMARY KEY AUTOINCREMENT, student_id INTEGER NOT NULL, course TEXT NOT NULL, date TEXT NOT NULL, status TEXT NOT NULL, UNIQUE(student_id, course, date));
CREATE TABLE IF NOT EXISTS staff (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, role TEXT NOT NULL, contact_number TEXT, salary REAL NOT NULL DEFAULT 0, joining_date TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS erp_tasks (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, priority TEXT NOT NULL, assigned_to TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'Pending', notes TEXT, created_by TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS erp_syllabus_tracker (id INTEGER PRIMARY KEY AUTOINCREMENT, batch_id INTEGER NOT NULL, topic_name TEXT NOT NULL, is_completed INTEGER NOT NULL DEFAULT 0, UNIQUE(batch_id, topic_name));
CREATE TABLE IF NOT EXISTS erp_exams (id INTEGER PRIMARY KEY AUTOINCREMENT, exam_name TEXT NOT NULL, course_title TEXT NOT NULL, max_marks INTEGER NOT NULL, exam_date TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS erp_exam_marks (id INTEGER PRIMARY KEY AUTOINCREMENT, exam_id INTEGER NOT NULL, student_id INTEGER NOT NULL, marks_obtained REAL NOT NULL, grade TEXT NOT NULL, status TEXT NOT NULL, UNIQUE(exam_id, student_id));
CREATE TABLE IF NOT EXISTS erp_placements (id INTEGER PRIMARY KEY AUTOINCREMENT, student_id INTEGER UNIQUE NOT NULL, company_name TEXT NOT NULL, designation TEXT NOT NULL, package_ctc REAL NOT NULL DEFAULT 0, placement_date TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'Selected');
CREATE TABLE IF NOT EXISTS erp_inquiries (id INTEGER PRIMARY KEY AUTOINCREMENT, candidate_name TEXT NOT NULL, phone_number TEXT NOT NULL, course_interested TEXT NOT NULL, lead_source TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'Open', follow_up_date TEXT, notes TEXT);
CREATE TABLE IF NOT EXISTS erp_inventory (id INTEGER PRIMARY KEY AUTOINCREMENT, item_name TEXT UNIQUE NOT NULL, category TEXT NOT NULL, quantity INTEGER NOT NULL DEFAULT 0, min_threshold INTEGER NOT NULL DEFAULT 5);
CREATE TABLE IF NOT EXISTS erp_labs (id INTEGER PRIMARY KEY AUTOINCREMENT, lab_name TEXT NOT NULL, system_code TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'Available', assigned_student TEXT, UNIQUE(lab_name, system_code));
INSERT INTO erp_users (username, password, staff_name, role) VALUES ('admin', 'x', 'Administrator', 'Admin');
ALTER TABLE courses RENAME TO old_courses_archive_1765962000000;
CREATE TABLE courses (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT UNIQUE NOT NULL, category TEXT NOT NULL, duration TEXT NOT NULL, fees REAL NOT NULL);
ANALYZE;
)sql";

// A backup as the program exports it: the database the SQL service created and migrated, filled
// through the service, its log folded into the main file. Names in Hindi, Tamil and Bengali, at
// 60 letters, and photos make it many pages long.
Bytes program_backup(const std::string& page_sql = kSomePageTables)
{
    SqlHarness sql;
    // The harness's database is loaded first, and the page's SQL then runs on it, so the page
    // tables sit beside the schema the service made.
    sql.load();
    sql.execute(page_sql);
    const char* names[] = {"अनन्या", "தமிழ்செல்வி", "অরিন্দম"};
    // 150 students, each with one payment, so the file spans many pages.
    for (int i = 0; i < 150; ++i) {
        std::string name = names[i % 3];
        // Joins names until the text is at least 150 bytes long. The SQL's substr then keeps the
        // first 60 characters, and SQLite counts characters, not bytes, in text, so every name is
        // a multi-byte string of 60 letters.
        while (name.size() < 150)
            name += " " + std::string(names[(i + 1) % 3]);
        // The photo is 3000 copies of one letter that changes with i ('A' for i = 0, 'B' for i =
        // 1, and so on), so the rows do not repeat.
        sql.execute("INSERT INTO students (full_name, contact_number, course, admission_date, total_fee, photo) "
                    "VALUES (substr($1, 1, 60), '9876543210', 'Tally', '2026-01-10', 12000, $2)",
                    Json::array({name, "data:image/jpeg;base64," + std::string(3000, 'A' + i % 26)}));
        // Refers to student i + 1, which relies on the fresh students table numbering its rows
        // from 1 in insert order.
        sql.execute("INSERT INTO fees (student_id, amount, payment_mode, payment_date) VALUES ($1, 500, 'UPI', "
                    "'2026-02-01T10:00:00Z')",
                    Json::array({i + 1}));
    }
    // TRUNCATE moves every change from the write-ahead log into the main file and empties the log.
    // Without this step the bytes read next could lack recent rows.
    sql.select("PRAGMA wal_checkpoint(TRUNCATE)");
    return file_bytes(sql.database_file());
}

const Bytes& good_backup()
{
    // A function-local static, built on the first call and shared by every case after it. Callers
    // copy it and never change it.
    static const Bytes bytes = program_backup();
    return bytes;
}

// The good backup changed by `sql`, run by a plain connection on a copy of it.
Bytes changed_backup(const std::string& sql)
{
    TempFolder folder;
    std::filesystem::path copy = folder / "changed.db";
    write_bytes(copy, good_backup());
    {
        RawDatabase raw(copy);
        EXPECT_EQ(raw.exec(sql), SQLITE_OK) << sqlite3_errmsg(raw.handle()) << " in: " << sql;
    }
    return file_bytes(copy);
}

// SQL that makes `table` anew under its own name and with its rows, from its definition in the
// backup with `constraint` added after the last column, `after` after the closing parenthesis
// and the text `swap.first` replaced by `swap.second`: the name and every column stay, only the
// definition changes.
std::string rebuilt(const std::string& table, const std::string& constraint, const std::string& after = "",
                    std::pair<std::string, std::string> swap = {})
{
    TempFolder folder;
    write_bytes(folder / "copy.db", good_backup());
    RawDatabase raw(folder / "copy.db");
    // The definition as SQLite stored it in sqlite_schema, not as the schema's source text spelled
    // it.
    std::string definition = raw.scalar("SELECT sql FROM sqlite_schema WHERE name = '" + table + "'");
    if (!swap.first.empty()) {
        // Replaces only the first occurrence of `swap.first`.
        std::size_t at = definition.find(swap.first);
        EXPECT_NE(at, std::string::npos) << swap.first << " in " << definition;
        definition.replace(at, swap.first.size(), swap.second);
    }
    // The last ')' closes the column list, because `after` is only appended below. For "CREATE
    // TABLE fees (a, b)" and the constraint "UNIQUE(a)", the result is "CREATE TABLE fees (a, b,\n
    // UNIQUE(a))".
    std::size_t close = definition.rfind(')');
    if (!constraint.empty())
        definition.insert(close, ",\n    " + constraint);
    definition += after;
    // The copy is created as rebuilt_<table> so it can exist beside the original. Rows are then
    // copied, the original dropped, and the copy renamed back to the original name.
    definition.replace(definition.find("CREATE TABLE " + table), std::string("CREATE TABLE " + table).size(),
                       "CREATE TABLE rebuilt_" + table);
    std::string indexes;
    // Dropping the table drops its indexes too, so any of these four that belong to this table are
    // re-created after the rename. The tbl_name filter leaves the SQL empty for the other tables.
    for (const char* index : {"idx_fees_student", "idx_fees_date", "idx_students_sync", "idx_expenses_date"}) {
        std::string sql = raw.scalar(std::string("SELECT sql FROM sqlite_schema WHERE name = '") + index +
                                     "' AND tbl_name = '" + table + "'");
        if (!sql.empty())
            indexes += sql + ";";
    }
    // Foreign keys are turned off so that dropping a table other tables refer to is not stopped or
    // cascaded.
    return "PRAGMA foreign_keys = OFF; " + definition + "; INSERT INTO rebuilt_" + table + " SELECT * FROM " + table +
           "; DROP TABLE " + table + "; ALTER TABLE rebuilt_" + table + " RENAME TO " + table + "; " + indexes;
}

std::uint32_t page_size_of(const Bytes& bytes)
{
    // In SQLite's file header, bytes 16 and 17 hold the page size, big-endian, and the value 1
    // stands for 65536. For example, 0x10 0x00 gives 4096.
    std::uint32_t stored = (std::uint32_t(bytes[16]) << 8) | bytes[17];
    return stored == 1 ? 65536 : stored;
}

// The page number where `table` has its root, read from a copy of the good backup.
std::uint32_t root_page_of(const std::string& table)
{
    TempFolder folder;
    write_bytes(folder / "copy.db", good_backup());
    RawDatabase raw(folder / "copy.db");
    // SQLite returns the root page number as text, and stoul turns it into a number.
    return std::uint32_t(std::stoul(raw.scalar("SELECT rootpage FROM sqlite_schema WHERE name = '" + table + "'")));
}

// The refusal's text, or "passed".
std::string verdict(SqlHarness& sql, const Bytes& bytes)
{
    // The call is built as the host builds it, with the command key and the file's bytes as its
    // only argument.
    HostCall call;
    call.command_key = "plugin:sql|check_backup";
    call.arguments = bytes;
    Answer answer = testing::call_service(sql.service(), "check_backup", std::move(call));
    Json value = std::get<Json>(answer.value);
    // A pass must answer exactly true. A refusal carries its message as a JSON string, and that
    // string is returned unchanged.
    if (answer.ok) {
        EXPECT_EQ(value, Json(true));
        return "passed";
    }
    return value.get<std::string>();
}

// One file the check is given, with a name for the trace and a builder that is run only when the
// test reaches this case.
struct Case {
    std::string name;
    std::function<Bytes()> file;
    // The first line of the refusal ("" for a file that passes) and a part of what follows.
    std::string_view reason;
    std::string detail;
};

// Files are made lazily through `file`, so good_backup is built when the first case runs, not when
// this list is built.
std::vector<Case> cases()
{
    return {
        {"a backup as the program exports it", [] { return good_backup(); }, "", ""},
        {"a backup of an older run with every page table, an archived catalogue and statistics",
         [] { return program_backup(kAnOlderRun); }, "", ""},
        {"the backup cut to 40 % of its length",
         [] {
             Bytes cut = good_backup();
             // Integer arithmetic: a 100000-byte backup becomes 40000 bytes. Pages are lost while
             // the header still reports the database's full size.
             cut.resize(cut.size() * 4 / 10);
             return cut;
         },
         kBackupDamaged, "malformed"},
        {"the backup with the root page of students overwritten",
         [] {
             Bytes broken = good_backup();
             std::size_t page = page_size_of(broken);
             // Pages are numbered from 1, so page n starts at (n - 1) * page size. With 4096-byte
             // pages, root page 5 starts at 16384. The first 64 bytes of that page are overwritten
             // with 0xA5.
             std::size_t start = (root_page_of("students") - 1) * page;
             std::fill(broken.begin() + std::ptrdiff_t(start), broken.begin() + std::ptrdiff_t(start + 64), 0xA5);
             return broken;
         },
         kBackupDamaged, ""},
        {"a file of text that claims to be a database",
         [] {
             std::string text;
             // The SQLite header string ends in a NUL byte, while this text has a space there, so
             // the file only looks like a database. The text is repeated to at least 4096 bytes.
             while (text.size() < 4096)
                 text += "SQLite format 3 is what this file claims, but it is only text.\n";
             return Bytes(text.begin(), text.end());
         },
         kBackupNotADatabase, ""},
        {"the first 100 bytes of the backup", [] { return Bytes(good_backup().begin(), good_backup().begin() + 100); },
         kBackupNotADatabase, "100 bytes"},
        {"an empty file", [] { return Bytes(); }, kBackupNotADatabase, "0 bytes"},
        {"another program's database",
         [] {
             // The folder and the database are closed before the bytes are read: the inner scope
             // ends the connection, and the TempFolder outlives the read.
             TempFolder folder;
             {
                 RawDatabase raw(folder / "recipes.db");
                 raw.exec("CREATE TABLE recipes (id INTEGER PRIMARY KEY, title TEXT, minutes INTEGER);"
                          "INSERT INTO recipes (title, minutes) VALUES ('Dal', 40), ('Idli', 25);");
             }
             return file_bytes(folder / "recipes.db");
         },
         kBackupNotOfThisProgram, "recipes"},
        {"the backup with a trigger that sets every new payment to one rupee",
         [] {
             // A trigger is not part of the program's schema, so its presence alone refuses the
             // file, whatever it does.
             return changed_backup("CREATE TRIGGER one_rupee AFTER INSERT ON fees BEGIN "
                                   "UPDATE fees SET amount = 1 WHERE receipt_no = NEW.receipt_no; END;");
         },
         kBackupNotOfThisProgram, "trigger one_rupee"},
        {"the backup with a trigger that deletes new students",
         [] {
             return changed_backup("CREATE TRIGGER gone AFTER INSERT ON students BEGIN "
                                   "DELETE FROM students WHERE id = NEW.id; END;");
         },
         kBackupNotOfThisProgram, "trigger gone"},
        {"the backup with a view",
         [] { return changed_backup("CREATE VIEW cheap AS SELECT * FROM fees WHERE amount < 100;"); },
         kBackupNotOfThisProgram, "view cheap"},
        {"the backup with a table no view makes",
         [] { return changed_backup("CREATE TABLE recipes (id INTEGER PRIMARY KEY, title TEXT);"); },
         kBackupNotOfThisProgram, "table recipes"},
        {"the backup with an index of its own",
         [] { return changed_backup("CREATE INDEX idx_students_name ON students(full_name);"); },
         kBackupNotOfThisProgram, "index idx_students_name"},
        {"the backup with a page table's name on a table of another kind",
         [] { return changed_backup("DROP TABLE erp_labs; CREATE VIRTUAL TABLE erp_labs USING fts4(name);"); },
         kBackupNotOfThisProgram, "erp_labs"},
        // The right names and columns, defined to do something else.
        {"the backup whose payments hold one per student, a second replacing the first",
         [] { return changed_backup(rebuilt("fees", "UNIQUE(student_id) ON CONFLICT REPLACE")); },
         kBackupNotOfThisProgram, "its table fees is not defined as this program defines it"},
        {"the backup whose students ignore a second admission on one phone number",
         [] { return changed_backup(rebuilt("students", "UNIQUE(contact_number) ON CONFLICT IGNORE")); },
         kBackupNotOfThisProgram, "its table students is not defined"},
        {"the backup whose index of payments by student is UNIQUE",
         [] {
             // Same name, same table and same column; only UNIQUE differs, which the comparison of
             // definitions must catch.
             return changed_backup("DROP INDEX idx_fees_student; CREATE UNIQUE INDEX idx_fees_student ON "
                                   "fees(student_id);");
         },
         kBackupNotOfThisProgram, "its index idx_fees_student is not defined"},
        {"the backup whose students are a table WITHOUT ROWID",
         [] {
             // WITHOUT ROWID does not allow AUTOINCREMENT, so the key column is swapped to a plain
             // INTEGER PRIMARY KEY as well.
             return changed_backup(rebuilt("students", "", " WITHOUT ROWID",
                                           {"id INTEGER PRIMARY KEY AUTOINCREMENT", "id INTEGER PRIMARY KEY"}));
         },
         kBackupNotOfThisProgram,
         "its table students is not defined"},
        {"the backup whose payments take a default of 100 MB",
         [] {
             // The column's name stays; only its type and default change, to a default of
             // 100000000 zero bytes.
             return changed_backup(rebuilt("fees", "", "", {"sync_status TEXT DEFAULT 'pending'",
                                                            "sync_status BLOB DEFAULT (zeroblob(100000000))"}));
         },
         kBackupNotOfThisProgram, "its table fees is not defined"},
        {"the backup whose expenses CHECK calls load_extension",
         [] { return changed_backup(rebuilt("expenses", "CHECK (load_extension('/tmp/x.so') IS NULL)")); },
         kBackupNotOfThisProgram, "its table expenses is not defined"},
        {"the backup whose students sort by a collation no one has",
         [] {
             // SQLite refuses to create such a table: the schema is written as it stands.
             return changed_backup("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, "
                                   "'full_name TEXT NOT NULL', 'full_name TEXT NOT NULL COLLATE qvx_missing') "
                                   "WHERE name = 'students';");
         },
         kBackupNotOfThisProgram, "its table students is not defined"},
        {"the backup whose payment counter stands at 2^63 - 1",
         [] { return changed_backup("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'fees';"); },
         kBackupNotOfThisProgram, "counter of the keys of fees"},
        {"the backup whose payment counter stands at 2^53",
         [] { return changed_backup("UPDATE sqlite_sequence SET seq = 9007199254740992 WHERE name = 'fees';"); },
         kBackupNotOfThisProgram, "counter of the keys of fees"},
        {"the backup with two students whose ids the page reads as one number",
         [] {
             // 2^53 and 2^53 + 1 round to one double, which is why the page would read both ids as
             // one number. The sequence is put back at 150 so that only the check of stored
             // integers, not the check of the counter, can refuse this file.
             return changed_backup("INSERT INTO students (id, full_name, contact_number, course, admission_date, "
                                   "total_fee) VALUES (9007199254740992, 'A', '1', 'Tally', '2026-01-10', 1), "
                                   "(9007199254740993, 'B', '2', 'Tally', '2026-01-10', 1); "
                                   "UPDATE sqlite_sequence SET seq = 150 WHERE name = 'students';");
         },
         kBackupNotOfThisProgram, "its table students holds an integer beyond 9007199254740991"},
        {"the backup with a payment naming a student id beyond 2^53 - 1",
         [] {
             // The negative side of the limit is refused as well. Foreign keys are off so the
             // update is not rejected for naming a missing student.
             return changed_backup("PRAGMA foreign_keys = OFF; UPDATE fees SET student_id = -9007199254740992 "
                                   "WHERE receipt_no = 1;");
         },
         kBackupNotOfThisProgram, "its table fees holds an integer beyond"},
        {"the backup with the largest key the page reads whole",
         [] {
             // 2^53 - 1, in both a key and the counter, is the largest value accepted, so this
             // file must pass.
             return changed_backup("INSERT INTO expenses (id, amount, category, date) VALUES (9007199254740991, 1, "
                                   "'Ink', '2026-01-10'); UPDATE sqlite_sequence SET seq = 9007199254740991 WHERE "
                                   "name = 'expenses';");
         },
         "", ""},
        {"the backup whose archived catalogue is defined otherwise",
         [] {
             // The good backup has no archived catalogue at all. Adding one under the archive's
             // name but with another definition refuses the file, so a name of the archive form
             // still needs the right definition.
             return changed_backup("CREATE TABLE old_courses_archive_1765962000000 (id INTEGER PRIMARY KEY, title "
                                   "TEXT UNIQUE ON CONFLICT REPLACE);");
         },
         kBackupNotOfThisProgram, "old_courses_archive_1765962000000 is not defined"},
        {"the backup without the photo column",
         [] { return changed_backup("ALTER TABLE students DROP COLUMN photo;"); },
         kBackupNotOfThisProgram, "students has no column photo"},
        {"the backup without the expenses table",
         [] { return changed_backup("DROP TABLE expenses;"); },
         kBackupNotOfThisProgram, "no table expenses"},
        {"the backup without its record of version 1",
         [] { return changed_backup("DELETE FROM _schema_migrations;"); },
         kBackupNotOfThisProgram, "no record of schema version 1"},
        {"the backup without the bookkeeping table",
         [] { return changed_backup("DROP TABLE _schema_migrations;"); },
         kBackupNotOfThisProgram, "_schema_migrations"},
        {"the backup whose bookkeeping lacks the checksum column",
         [] { return changed_backup("ALTER TABLE _schema_migrations DROP COLUMN checksum;"); },
         kBackupNotOfThisProgram, "its table _schema_migrations is not defined as this program defines it"},
        {"the backup whose record names a version that is no number",
         [] { return changed_backup("UPDATE _schema_migrations SET version = 'one';"); },
         kBackupNotOfThisProgram, "'one'"},
        {"the backup whose record of version 1 has another checksum",
         [] { return changed_backup("UPDATE _schema_migrations SET checksum = zeroblob(48);"); },
         kBackupNotOfThisProgram, "does not match"},
        {"the backup whose version 1 is recorded as failed",
         [] { return changed_backup("UPDATE _schema_migrations SET success = FALSE;"); },
         kBackupNotOfThisProgram, "not applied"},
        {"the backup of a later program with version 2",
         [] {
             // A record of a version beyond the shape's single migration marks the file as made by
             // a later program.
             return changed_backup("INSERT INTO _schema_migrations (version, description, success, checksum, "
                                   "execution_time) VALUES (2, 'later', TRUE, zeroblob(48), 1);");
         },
         kBackupNotOfThisProgram, "version 2"},
    };
}

// Every case runs against one harness, so one service answers all the files in turn.
TEST(SqlBackupCheck, PassesTheProgramsOwnBackupsAndRefusesEveryOtherFileWithItsReason)
{
    SqlHarness sql;
    for (const Case& test : cases()) {
        SCOPED_TRACE(test.name);
        // Each case builds its file here, and SCOPED_TRACE puts the case's name on any failure
        // inside it.
        std::string answer = verdict(sql, test.file());
        if (test.reason.empty()) {
            EXPECT_EQ(answer, "passed");
            continue;
        }
        // A refusal has at least two lines: its kind on the first and the details after it.
        std::size_t line_break = answer.find('\n');
        ASSERT_NE(line_break, std::string::npos) << answer;
        EXPECT_EQ(answer.substr(0, line_break), test.reason) << answer;
        // An empty detail is always found, because find("") returns its start position. Cases with
        // "" only check the first line.
        EXPECT_NE(answer.find(test.detail, line_break), std::string::npos) << answer;
    }
}

TEST(SqlBackupCheck, ChecksACopyInAFolderOfItsOwnAndLeavesNothingBehind)
{
    TempFolder root;
    // Both a file that passes and one that is refused leave the given folder empty. The verdict is
    // ignored here and checked on the next line.
    for (const Bytes& bytes : {good_backup(), changed_backup("CREATE VIEW v AS SELECT 1;")}) {
        (void)check_backup_bytes(bytes, backup_shape(), root.path());
        EXPECT_TRUE(std::filesystem::is_empty(root.path()));
    }
    EXPECT_TRUE(check_backup_bytes(good_backup(), backup_shape(), root.path()).ok());

    // A folder where no copy can be made refuses the file rather than take it unchecked.
    std::filesystem::path closed = root / "closed";
    std::filesystem::create_directory(closed);
    ::chmod(closed.c_str(), 0500);
    Result<void> refused = check_backup_bytes(good_backup(), backup_shape(), closed);
    ::chmod(closed.c_str(), 0700);
    // A process running as root ignores the folder's mode, so the refusal is only asserted for
    // other users.
    if (::geteuid() != 0) {
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error().starts_with(kBackupNotChecked)) << refused.error();
    }
}

TEST(SqlBackupCheck, TheCheckLeavesTheLiveDatabaseAndItsPoolAsTheyWere)
{
    SqlHarness sql;
    sql.load();
    sql.execute("INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) "
                "VALUES ('Meenakshi Sundaram', '9000000001', 'DCA', '2026-03-01', 9000)");
    Bytes before = file_bytes(sql.database_file());
    // Only the opening words of the refusal are compared, so the test does not depend on the rest
    // of its wording.
    EXPECT_EQ(verdict(sql, changed_backup("CREATE TRIGGER t AFTER INSERT ON fees BEGIN SELECT 1; END;")).substr(0, 9),
              "The file ");
    EXPECT_EQ(verdict(sql, good_backup()), "passed");
    // The live database file is byte-for-byte as it was before both checks, and its row still
    // reads back through the pool.
    EXPECT_EQ(file_bytes(sql.database_file()), before);
    EXPECT_EQ(sql.select("SELECT full_name FROM students"), Json::parse(R"([{"full_name":"Meenakshi Sundaram"}])"));
}

TEST(SqlBackupCheck, AShapeWhoseOwnSchemaCannotBeBuiltPassesNothing)
{
    DatabaseShape broken = backup_shape();
    // Invalid SQL appended to the migration means the reference schema cannot be built. The check
    // must then answer "not checked" rather than pass the good backup.
    broken.migrations[0].sql += "\nCREATE TABLE (;";
    TempFolder root;
    Result<void> checked = check_backup_bytes(good_backup(), broken, root.path());
    ASSERT_FALSE(checked.ok());
    EXPECT_TRUE(checked.error().starts_with(kBackupNotChecked)) << checked.error();
}

TEST(SqlBackupCheck, TakesTheFilesRawBytesAndNothingElse)
{
    SqlHarness sql;
    // A path in place of the file's bytes is refused, and the message names the raw bytes it
    // expects.
    std::string refused = sql.failure("check_backup", {{"path", "/home/someone/backup.db"}});
    EXPECT_NE(refused.find("raw bytes"), std::string::npos) << refused;
}

TEST(SqlBackupCheck, TheProgramsShapeListsEveryBaseTableAndTheRecordOfVersionOne)
{
    DatabaseShape shape = backup_shape();
    // The shape holds exactly one migration, version 1, whose SQL is the initial schema's text.
    ASSERT_EQ(shape.migrations.size(), 1u);
    EXPECT_EQ(shape.migrations[0].version, 1);
    EXPECT_EQ(shape.migrations[0].sql, initial_schema_sql());
    // A backup lacking any base table fails, whichever it is: the check reads them from the
    // migration's own text.
    for (const char* table : {"students", "fees", "courses", "batches", "expenses"}) {
        SCOPED_TRACE(table);
        // Foreign keys are off so that tables other tables refer to, such as students, can be
        // dropped.
        std::string sql = std::string("PRAGMA foreign_keys = OFF; DROP TABLE ") + table + ";";
        TempFolder root;
        Result<void> checked = check_backup_bytes(changed_backup(sql), shape, root.path());
        ASSERT_FALSE(checked.ok());
        EXPECT_NE(checked.error().find(std::string("no table ") + table), std::string::npos) << checked.error();
    }
}

}
}

namespace qvx {
namespace {

// Two texts define one object alike when they differ only in what SQLite's stored form may
// change or an earlier build wrote otherwise; anything in a literal, a name or a clause counts.
TEST(SqlBackupCheck, DefinitionsCompareWithoutSpacingQuotingCaseOrIfNotExists)
{
    // Today's form: IF NOT EXISTS, line breaks and indenting, none of which is kept in the stored
    // or normalised form.
    const std::string today = "CREATE TABLE IF NOT EXISTS erp_labs (\n  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                              "  status TEXT NOT NULL DEFAULT 'Available',\n  UNIQUE(lab_name, system_code)\n)";
    const std::string reference = normalised_definition(today);
    // Keywords and names are lower-cased and the spaces next to punctuation are removed, while the
    // literal 'Available' keeps its case.
    EXPECT_EQ(reference, "create table erp_labs(id integer primary key autoincrement,status text not null default "
                         "'Available',unique(lab_name,system_code))");
    // The same definition quoted with "", [] or backquotes, with comments of both kinds, extra
    // spaces or a trailing semicolon.
    for (const char* alike : {
             "CREATE TABLE erp_labs (id INTEGER PRIMARY KEY AUTOINCREMENT, status TEXT NOT NULL DEFAULT 'Available', "
             "UNIQUE(lab_name, system_code))",
             "CREATE TABLE \"erp_labs\" ( id INTEGER PRIMARY KEY AUTOINCREMENT , status TEXT NOT NULL DEFAULT "
             "'Available' , UNIQUE ( lab_name , system_code ) );",
             "create table [erp_labs] (id integer primary key autoincrement, -- the seat\n status text not null "
             "default 'Available', /* one per seat */ unique(`lab_name`, system_code))",
         })
        EXPECT_EQ(normalised_definition(alike), reference) << alike;
    // Each differs in something that changes behaviour: the literal's case, an ON CONFLICT clause,
    // a missing AUTOINCREMENT, a space inside the literal, or WITHOUT ROWID.
    for (const char* other : {
             "CREATE TABLE erp_labs (id INTEGER PRIMARY KEY AUTOINCREMENT, status TEXT NOT NULL DEFAULT 'available', "
             "UNIQUE(lab_name, system_code))",
             "CREATE TABLE erp_labs (id INTEGER PRIMARY KEY AUTOINCREMENT, status TEXT NOT NULL DEFAULT 'Available', "
             "UNIQUE(lab_name, system_code) ON CONFLICT REPLACE)",
             "CREATE TABLE erp_labs (id INTEGER PRIMARY KEY, status TEXT NOT NULL DEFAULT 'Available', "
             "UNIQUE(lab_name, system_code))",
             "CREATE TABLE erp_labs (id INTEGER PRIMARY KEY AUTOINCREMENT, status TEXT NOT NULL DEFAULT 'Avail able', "
             "UNIQUE(lab_name, system_code))",
             "CREATE TABLE erp_labs (id INTEGER PRIMARY KEY AUTOINCREMENT, status TEXT NOT NULL DEFAULT 'Available', "
             "UNIQUE(lab_name, system_code)) WITHOUT ROWID",
         })
        EXPECT_NE(normalised_definition(other), reference) << other;
    // IF NOT EXISTS is ignored for indexes too, while UNIQUE is not.
    EXPECT_EQ(normalised_definition("CREATE INDEX IF NOT EXISTS idx_fees_student ON fees (student_id)"),
              normalised_definition("CREATE INDEX idx_fees_student ON fees(student_id)"));
    EXPECT_NE(normalised_definition("CREATE UNIQUE INDEX idx_fees_student ON fees(student_id)"),
              normalised_definition("CREATE INDEX idx_fees_student ON fees(student_id)"));
    // A doubled quote stays inside the literal, and the space before ')' is dropped.
    EXPECT_EQ(normalised_definition("CREATE TABLE t (a TEXT DEFAULT 'it''s' )"), "create table t(a text default 'it''s')");
    // A quoted name that holds more than a plain name stays one name: quoting cannot turn a
    // name and its type into one name, nor make a comment of what was none.
    EXPECT_NE(normalised_definition("CREATE TABLE t (\"title text\" UNIQUE NOT NULL)"),
              normalised_definition("CREATE TABLE t (title text UNIQUE NOT NULL)"));
    // Quoted names fold case whichever quotes are used, so "Title Text" and [title text] compare
    // as one name.
    EXPECT_EQ(normalised_definition("CREATE TABLE t (\"Title Text\" UNIQUE)"),
              normalised_definition("CREATE TABLE t ([title text] UNIQUE)"));
    // The quoted name "-" keeps its quotes, unlike a plain name such as erp_labs, so its '-' is
    // not read as the start of a comment.
    EXPECT_EQ(normalised_definition("CREATE TABLE t (a DEFAULT \"-\"-1)"), "create table t(a default \"-\"-1)");
}

}
}

namespace qvx {
namespace {

// An index a later build adds with IF NOT EXISTS: a backup of a run before it lacks it, one
// after it holds it, and both are backups of the program; the index defined otherwise is not.
TEST(SqlBackupCheck, AnIndexTheViewsAddLaterIsTakenWithOrWithoutIt)
{
    // The index is added only to the shape's page statements, as a later build would add it to its
    // views.
    const std::string index = "CREATE INDEX IF NOT EXISTS idx_attendance_later ON attendance (date, course);";
    DatabaseShape shape = backup_shape();
    shape.page_statements += "\n" + index + "\n";
    TempFolder root;
    // The good backup, made before the index existed, still passes.
    EXPECT_TRUE(check_backup_bytes(good_backup(), shape, root.path()).ok());
    // The same backup with the index created exactly as the statement says passes as well.
    Result<void> with_it = check_backup_bytes(changed_backup(index), shape, root.path());
    EXPECT_TRUE(with_it.ok()) << with_it.error();
    // The same name with another definition is refused, with the refusal's kind and the index
    // named in its first two lines.
    Result<void> otherwise = check_backup_bytes(
        changed_backup("CREATE UNIQUE INDEX idx_attendance_later ON attendance (date, course, student_id);"),
        shape, root.path());
    ASSERT_FALSE(otherwise.ok());
    EXPECT_TRUE(otherwise.error().starts_with(std::string(kBackupNotOfThisProgram) +
                                              "\nits index idx_attendance_later is not defined"))
        << otherwise.error();
    // Without the statement in the program's text, the index is the file's own.
    EXPECT_FALSE(check_backup_bytes(changed_backup(index), backup_shape(), root.path()).ok());
}

}
}
