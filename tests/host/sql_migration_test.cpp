/*
 * Tests the schema migration runner through the SQL service harness. The first load of the
 * production text creates the folder, a WAL-mode file, the schema and one bookkeeping row, and
 * later loads or later runs over the same file leave that row unchanged. The parameterized refusal
 * cases seed `_schema_migrations` by hand before the first load and check the exact error, that
 * nothing was registered, and that the next load proceeds without the migration. Other tests cover
 * a failing migration, a locked file, a refused timing update, a table of another shape, a second
 * file name, and the pinned declared list. `RawDatabase` opens the file directly, outside the
 * service, to prepare it beforehand or inspect it afterwards.
 */
#include <openssl/evp.h>

#include "sql/migrator.h"
#include "sql_test_support.h"

namespace qvx {
namespace {

using testing::RawDatabase;
using testing::SqlHarness;

// Held as a `std::string` so it can be joined into expected error texts and passed as a `Json`
// value.
const std::string kDb(kProductionDatabase);

// Lowercase, two digits per byte, high nibble first: a byte 0xA7 gives "a7". It builds blob
// literals and compares digests with SQLite's `hex()`, whose uppercase output is matched below by
// `toupper`.
std::string hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

TEST(SqlMigration, FirstLoadCreatesFolderFileInWalModeSchemaAndOneBookkeepingRow)
{
    SqlHarness sql;
    ASSERT_FALSE(std::filesystem::exists(sql.folder()));

    // A successful load answers the connection text it registered.
    EXPECT_EQ(sql.load(), Json(kDb));

    ASSERT_TRUE(std::filesystem::is_regular_file(sql.database_file()));
    // A connection outside the service, so the journal mode read is the one the file itself keeps.
    RawDatabase raw(sql.database_file());
    EXPECT_EQ(raw.scalar("PRAGMA journal_mode"), "wal");
    for (const char* table : {"students", "fees", "courses", "batches", "expenses", "_schema_migrations"})
        EXPECT_EQ(raw.scalar(std::string("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '") +
                             table + "'"),
                  "1")
            << table;
    for (const char* index : {"idx_fees_student", "idx_fees_date", "idx_students_sync", "idx_expenses_date"})
        EXPECT_EQ(raw.scalar(std::string("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = '") +
                             index + "'"),
                  "1")
            << index;

    // `length()` and `hex()` read the checksum as the stored blob, not as the service would render
    // it.
    Json rows = sql.select("SELECT version, description, success, length(checksum) AS checksum_size, "
                           "hex(checksum) AS checksum, execution_time, installed_on FROM _schema_migrations");
    ASSERT_EQ(rows.size(), 1u);
    const Json& row = rows[0];
    EXPECT_EQ(row["version"], 1);
    EXPECT_EQ(row["description"], "initialize_quelna_schema");
    EXPECT_EQ(row["success"], 1);
    // 48 bytes, the same length as the digest pinned in hex at the end of this file (96 hex
    // digits).
    EXPECT_EQ(row["checksum_size"], 48);
    std::string expected = hex(migration_checksum(initial_schema_sql()));
    // SQLite's `hex()` answers uppercase digits, so the lowercase expectation is raised to match.
    std::transform(expected.begin(), expected.end(), expected.begin(), ::toupper);
    EXPECT_EQ(row["checksum"], expected);
    // Must be positive: the runner records a measured time here, not the -1 seen when the timing
    // update is refused.
    EXPECT_GT(row["execution_time"].get<std::int64_t>(), 0);
    // SQLite's CURRENT_TIMESTAMP: "YYYY-MM-DD HH:MM:SS".
    EXPECT_EQ(row["installed_on"].get<std::string>().size(), 19u);
}

TEST(SqlMigration, LaterLoadsAndLaterRunsMigrateNothing)
{
    // Declared outside the block, so the copy survives once the first harness is gone.
    testing::TempFolder kept;
    Json first_row;
    {
        SqlHarness sql;
        sql.load();
        first_row = sql.select("SELECT * FROM _schema_migrations");
        // A user row that a second migration run, or a recreated table, would put at risk.
        sql.execute("INSERT INTO courses (title, category, duration, fees) VALUES ($1, $2, $3, $4)",
                    {"Tally", "Accounts", "3 months", 4500});
        EXPECT_EQ(sql.load(), Json(kDb));
        EXPECT_EQ(sql.select("SELECT * FROM _schema_migrations"), first_row);
        EXPECT_EQ(sql.select("SELECT count(*) AS n FROM courses"), Json::parse(R"([{"n":1}])"));
        // Closing the pools checkpoints the write-ahead log, so the file alone holds every row.
        sql.service().close_all();
        std::filesystem::copy(sql.database_file(), kept.path() / "copy.db");
    }

    // A new run over the same file: the runner finds version 1 with an equal checksum.
    SqlHarness next_run;
    // The new harness has its own folder. The copy is placed there before its first load, so that
    // load meets an existing file that already records version 1.
    std::filesystem::create_directories(next_run.folder());
    std::filesystem::copy(kept.path() / "copy.db", next_run.database_file());
    EXPECT_EQ(next_run.load(), Json(kDb));
    EXPECT_EQ(next_run.select("SELECT * FROM _schema_migrations"), first_row);
    EXPECT_EQ(next_run.select("SELECT title FROM courses"), Json::parse(R"([{"title":"Tally"}])"));
}

// One bookkeeping state that the first load must refuse, with the exact error text it answers.
struct RefusalCase {
    const char* name;
    std::string bookkeeping;  // statements run on the file before the first load
    std::string refusal;
};

// Makes gtest print only the case name rather than the struct's bytes.
void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }

class SqlMigrationRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SqlMigrationRefusal, RefusesTheFirstLoadAndSpendsTheList)
{
    const RefusalCase& refusal = GetParam();
    SqlHarness sql;
    {
        // Scoped so the raw connection closes before the service opens the file.
        RawDatabase raw(sql.database_file());
        // The table is created with the runner's columns, and each case's inserts are appended to
        // the same exec.
        ASSERT_EQ(raw.exec(R"(CREATE TABLE _schema_migrations (
            version BIGINT PRIMARY KEY, description TEXT NOT NULL,
            installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, success BOOLEAN NOT NULL,
            checksum BLOB NOT NULL, execution_time BIGINT NOT NULL);)" + refusal.bookkeeping),
                  SQLITE_OK);
    }

    // A refused load is answered with the error text, and it registers no pool for the text.
    EXPECT_EQ(sql.failure("load", {{"db", kDb}}), refusal.refusal);
    // Nothing was registered by the refused load.
    EXPECT_EQ(sql.failure("select", SqlHarness::statement("SELECT 1")), "database " + kDb + " not loaded");

    // The next load proceeds without the migration.
    EXPECT_EQ(sql.load(), Json(kDb));
    // No `students` table: after a refused load, the next load does not run version 1.
    EXPECT_EQ(sql.select("SELECT count(*) AS n FROM sqlite_master WHERE name = 'students'"),
              Json::parse(R"([{"n":0}])"));
}

// Wraps the digest in SQLite's `x'...'` blob syntax, so the seeded row stores bytes as the runner
// does.
std::string checksum_literal(std::string_view text)
{
    return "x'" + hex(migration_checksum(text)) + "'";
}

// Each case names one way a recorded row disagrees with the declared list. It may be a version the
// list lacks, a different digest, `success` 0, or a non-integer version. It may also be the
// correct digest written as TEXT, which counts as modified, so only a blob of the digest's bytes
// matches.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlMigrationRefusal,
    ::testing::Values(
        RefusalCase{"MissingVersion",
                    "INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) "
                    "VALUES (1, 'initialize_quelna_schema', 1, " + checksum_literal(initial_schema_sql()) +
                        ", 5), (7, 'from a later build', 1, x'00', 5);",
                    "migration 7 was previously applied but is missing in the resolved migrations"},
        RefusalCase{"ModifiedText",
                    "INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) "
                    "VALUES (1, 'initialize_quelna_schema', 1, " + checksum_literal("CREATE TABLE other (x);") +
                        ", 5);",
                    "migration 1 was previously applied but has been modified"},
        RefusalCase{"PartiallyApplied",
                    "INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) "
                    "VALUES (3, 'left by another tool', 0, x'00', -1);",
                    "migration 3 is partially applied; fix and remove row from `_schema_migrations` table"},
        RefusalCase{"VersionStoredAsText",
                    "INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) "
                    "VALUES ('seven', 'written by hand', 1, x'00', 5);",
                    "while executing migrations: a recorded version is not an integer: \"seven\""},
        RefusalCase{"ChecksumStoredAsText",
                    "INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) "
                    "VALUES (1, 'initialize_quelna_schema', 1, '" + hex(migration_checksum(initial_schema_sql())) +
                        "', 5);",
                    "migration 1 was previously applied but has been modified"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(SqlMigration, FailingMigrationRollsBackRegistersNothingAndIsTriedAgainByTheNextLoad)
{
    // A custom list whose version 1 creates one table, then breaks off in the middle of a second
    // statement.
    MigrationLists lists;
    // The first statement succeeds on its own, so the check at the end shows the rollback removed
    // work done before the error.
    lists[kDb].push_back({1, "broken", "CREATE TABLE made_first (x); CREATE TABLE broken (", MigrationKind::Up});
    SqlHarness sql(lists);

    // Run twice: a failed migration leaves no record, so the second load tries it again and fails
    // the same way.
    for (int load = 0; load < 2; ++load) {
        std::string refusal = sql.failure("load", {{"db", kDb}});
        EXPECT_TRUE(refusal.starts_with("while executing migration 1: error returned from database: (code: 1) "))
            << refusal;
        EXPECT_EQ(sql.failure("execute", SqlHarness::statement("SELECT 1")), "database " + kDb + " not loaded");
    }

    // The migration's transactions left nothing behind; the bookkeeping table exists, empty.
    RawDatabase raw(sql.database_file());
    // Only the bookkeeping table remains: `made_first` was rolled back with the failed migration.
    EXPECT_EQ(raw.scalar("SELECT group_concat(name) FROM sqlite_master WHERE type = 'table'"), "_schema_migrations");
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM _schema_migrations"), "0");
}

TEST(SqlMigration, FirstLoadFailingOnALockedFileLeavesTheMigrationForALaterLoad)
{
    SqlServiceOptions options;
    // Short, so the load gives up on the lock after 100 ms instead of waiting longer.
    options.busy_timeout = std::chrono::milliseconds(100);
    SqlHarness sql(declare_migrations(), options);
    RawDatabase other_program(sql.database_file());
    // Another connection holds an exclusive transaction on the file in WAL mode, so the service's
    // first load cannot get the lock it needs.
    ASSERT_EQ(other_program.exec("PRAGMA journal_mode = WAL; BEGIN EXCLUSIVE"), SQLITE_OK);

    // The error names the migrations as a whole, not migration 1: the lock stops the run before
    // any single migration starts.
    EXPECT_EQ(sql.failure("load", {{"db", kDb}}),
              "while executing migrations: error returned from database: (code: 5) database is locked");
    EXPECT_EQ(sql.failure("select", SqlHarness::statement("SELECT 1")), "database " + kDb + " not loaded");

    // Committing releases the lock; the same harness then loads with the list still unapplied.
    ASSERT_EQ(other_program.exec("COMMIT"), SQLITE_OK);
    EXPECT_EQ(sql.load(), Json(kDb));
    EXPECT_EQ(sql.select("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' AND name IN "
                         "('students', 'fees', 'courses', 'batches', 'expenses')"),
              Json::parse(R"([{"n":5}])"));
    EXPECT_EQ(sql.select("SELECT version, success FROM _schema_migrations"),
              Json::parse(R"([{"version":1,"success":1}])"));

    // Applied, the list is spent: a table dropped now stays dropped at the next load.
    sql.execute("DROP TABLE batches");
    // Version 1 is recorded as applied, so this load does not recreate the dropped table.
    sql.load();
    EXPECT_EQ(sql.select("SELECT count(*) AS n FROM sqlite_master WHERE name = 'batches'"),
              Json::parse(R"([{"n":0}])"));
}

TEST(SqlMigration, TimeThatCannotBeWrittenAfterTheCommitDoesNotFailTheLoad)
{
    SqlHarness sql;
    {
        RawDatabase raw(sql.database_file());
        // The trigger aborts any update of `execution_time`. The load still succeeds and the row
        // keeps -1, so the time is written by a separate update after the migration's commit, and
        // its failure is not passed on.
        ASSERT_EQ(raw.exec(R"(CREATE TABLE _schema_migrations (
            version BIGINT PRIMARY KEY, description TEXT NOT NULL,
            installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, success BOOLEAN NOT NULL,
            checksum BLOB NOT NULL, execution_time BIGINT NOT NULL);
            CREATE TRIGGER no_timing BEFORE UPDATE OF execution_time ON _schema_migrations
            BEGIN SELECT RAISE(ABORT, 'timing refused'); END;)"),
                  SQLITE_OK);
    }

    EXPECT_EQ(sql.load(), Json(kDb));
    EXPECT_EQ(sql.select("SELECT version, success, execution_time FROM _schema_migrations"),
              Json::parse(R"([{"version":1,"success":1,"execution_time":-1}])"));
    // The schema committed despite the refused timing write.
    EXPECT_EQ(sql.select("SELECT count(*) AS n FROM students"), Json::parse(R"([{"n":0}])"));
}

TEST(SqlMigration, ExistingTableOfAnotherShapeIsLeftAlone)
{
    SqlHarness sql;
    {
        RawDatabase raw(sql.database_file());
        // An `expenses` table with other columns and a row, made before the service has ever
        // touched the file.
        ASSERT_EQ(raw.exec("CREATE TABLE expenses (date TEXT, voucher TEXT);"
                           "INSERT INTO expenses VALUES ('2025-01-02', 'kept');"),
                  SQLITE_OK);
    }
    sql.load();
    EXPECT_EQ(sql.select("SELECT * FROM expenses"), Json::parse(R"([{"date":"2025-01-02","voucher":"kept"}])"));
    EXPECT_EQ(sql.select("SELECT group_concat(name) AS columns FROM pragma_table_info('expenses')"),
              Json::parse(R"([{"columns":"date,voucher"}])"));
    // The migration is still recorded as a success, even though `expenses` kept its own shape and
    // row.
    EXPECT_EQ(sql.select("SELECT count(*) AS n FROM _schema_migrations WHERE success"), Json::parse(R"([{"n":1}])"));
}

TEST(SqlMigration, AnotherFileNameGetsItsOwnDatabaseWithoutMigration)
{
    SqlHarness sql;
    sql.load();
    // `other.db` has no entry in the migration lists, so it opens as an empty database.
    EXPECT_EQ(sql.load("sqlite:other.db"), Json("sqlite:other.db"));
    ASSERT_TRUE(std::filesystem::exists(sql.database_file("other.db")));
    EXPECT_EQ(sql.select("SELECT count(*) AS n FROM sqlite_master", Json::array(), "sqlite:other.db"),
              Json::parse(R"([{"n":0}])"));
}

TEST(SqlMigration, DeclaredListHoldsVersionOneWhoseTextNeverChanges)
{
    // The lists are keyed by connection text; production is the only key, with one migration.
    MigrationLists lists = declare_migrations();
    ASSERT_EQ(lists.size(), 1u);
    const std::vector<SchemaMigration>& list = lists.at(kDb);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].version, 1);
    EXPECT_EQ(list[0].description, "initialize_quelna_schema");
    EXPECT_EQ(list[0].kind, MigrationKind::Up);
    // The declared text is exactly `initial_schema_sql()`, the text whose digest the runner
    // stores.
    EXPECT_EQ(list[0].sql, initial_schema_sql());
    // Every database that applied version 1 stores this digest: an edit of the text would
    // refuse their next start.
    EXPECT_EQ(hex(migration_checksum(list[0].sql)), "95e05d500879717b57339b05242216ed321b9747445b2deb5ccaba5c051d7a51e51c9b5ddfd574fa704c4a64b42c875a");
}

}
}
