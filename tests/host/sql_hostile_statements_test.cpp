#include "sql_test_support.h"

namespace qvx {
namespace {

using testing::SqlHarness;

// The page may send any SQL; what it sends must stay inside the data. Each case is a text an
// attacker with the page's script would send, and what the host answers instead of doing it.
struct HostileCase {
    const char* name;
    const char* command;
    std::string query;  // "{elsewhere}" stands for a file outside the data folder
    Json values;
    std::string refusal;
};

void PrintTo(const HostileCase& hostile, std::ostream* out) { *out << hostile.name; }

const std::string kNotAuthorized = "error returned from database: (code: 23) not authorized";
const std::string kTokenizerRefused =
    "error returned from database: (code: 1) not authorized to use function: fts3_tokenizer";
const std::string kLoadExtensionRefused =
    "error returned from database: (code: 1) not authorized to use function: load_extension";

class SqlHostileStatements : public ::testing::TestWithParam<HostileCase> {
protected:
    SqlHarness sql;
    testing::TempFolder outside;

    std::string schema() { return sql.select("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name").dump(); }
};

TEST_P(SqlHostileStatements, AreRefusedAndLeaveTheHostAndTheSchemaAsTheyWere)
{
    const HostileCase& hostile = GetParam();
    sql.load();
    sql.execute("INSERT INTO expenses (amount, category, date) VALUES (12, 'Ink', '2025-03-01')");
    const std::string before = schema();

    std::string query = hostile.query;
    const std::string elsewhere = (outside.path() / "elsewhere.db").string();
    if (std::size_t at = query.find("{elsewhere}"); at != std::string::npos)
        query.replace(at, std::string("{elsewhere}").size(), elsewhere);
    EXPECT_EQ(sql.failure(hostile.command, SqlHarness::statement(query, hostile.values)), hostile.refusal);

    // Alive, on the same data, with the same schema, and nothing made outside the folder.
    EXPECT_EQ(sql.select("SELECT count(*) AS n, sum(amount) AS total FROM expenses"),
              Json::parse(R"([{"n":1,"total":12.0}])"));
    EXPECT_EQ(schema(), before);
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqlHostileStatements,
    ::testing::Values(
        // With two arguments the function installs the pointer it is given as a tokenizer's code,
        // which the full-text table then calls.
        HostileCase{"TokenizerPairWithThePointerInTheText", "execute",
                    "SELECT fts3_tokenizer('t', x'4141414141414141'); CREATE VIRTUAL TABLE v USING fts3(tokenize=t)",
                    Json::array(), kTokenizerRefused},
        HostileCase{"TokenizerPointerBoundAsAValue", "select", "SELECT fts3_tokenizer('t', $1) AS installed",
                    Json::array({"AAAAAAAA"}), kTokenizerRefused},
        HostileCase{"TokenizerPairBoundThenUsedInOneText", "execute",
                    "SELECT fts3_tokenizer('t', ?); CREATE VIRTUAL TABLE v USING fts4(tokenize=t)",
                    Json::array({"AAAAAAAA"}), kTokenizerRefused},
        // With one argument it answers an address of the host's code.
        HostileCase{"TokenizerAddressRead", "select", "SELECT hex(fts3_tokenizer('simple')) AS address", Json::array(),
                    kTokenizerRefused},
        HostileCase{"TokenizerInAnotherCase", "select", "SELECT hex(FTS3_Tokenizer('simple')) AS address",
                    Json::array(),
                    "error returned from database: (code: 1) not authorized to use function: FTS3_Tokenizer"},
        HostileCase{"LoadExtensionWrittenInTheText", "select",
                    "SELECT load_extension('/lib/x86_64-linux-gnu/libc.so.6') AS loaded", Json::array(),
                    kLoadExtensionRefused},
        HostileCase{"LoadExtensionBoundAsAValue", "select", "SELECT load_extension($1, $2) AS loaded",
                    Json::array({"/lib/x86_64-linux-gnu/libc.so.6", "system"}), kLoadExtensionRefused},
        // writable_schema is ignored on a defensive connection, so the write meets the schema
        // table's own refusal.
        HostileCase{"WritableSchemaThenAWriteToTheSchemaTable", "execute",
                    "PRAGMA writable_schema = 1; UPDATE sqlite_master SET sql = 'CREATE TABLE expenses (x)' "
                    "WHERE name = 'expenses'",
                    Json::array(), "error returned from database: (code: 1) table sqlite_master may not be modified"},
        HostileCase{"TrustedSchemaSetBackOn", "execute", "PRAGMA trusted_schema = ON", Json::array(), kNotAuthorized},
        HostileCase{"TemporaryFilesMovedForTheWholeProcess", "execute", "PRAGMA temp_store_directory = '/tmp'",
                    Json::array(), kNotAuthorized},
        HostileCase{"AttachOfAnotherFile", "execute", "ATTACH '{elsewhere}' AS other", Json::array(), kNotAuthorized},
        HostileCase{"AttachOfAnotherFileBound", "select", "ATTACH $1 AS other", Json::array({"{elsewhere}"}),
                    kNotAuthorized}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// A view is only text until it is read; read, its call runs under the view's distrust.
TEST(SqlHostileStatements, AViewCallingTheTokenizerFunctionCannotBeRead)
{
    SqlHarness sql;
    sql.load();
    sql.execute("CREATE VIEW leak AS SELECT hex(fts3_tokenizer('simple')) AS address");
    EXPECT_EQ(sql.failure("select", SqlHarness::statement("SELECT address FROM leak")),
              "error returned from database: (code: 1) unsafe use of fts3_tokenizer()");
}

TEST(SqlHostileStatements, NoTokenizerWasInstalledByARefusedCall)
{
    SqlHarness sql;
    sql.load();
    (void)sql.failure("select", SqlHarness::statement("SELECT fts3_tokenizer('t', $1)", Json::array({"AAAAAAAA"})));
    EXPECT_EQ(sql.failure("execute", SqlHarness::statement("CREATE VIRTUAL TABLE v USING fts3(tokenize=t)")),
              "error returned from database: (code: 1) unknown tokenizer: t");
}

// What the program itself sends keeps working on a connection opened this way: the schema
// reads and the pragmas it reads, the course catalogue's archive by rename, a transaction, an
// upsert, the checkpoint before a backup, full-text search with SQLite's own tokenizers.
TEST(SqlHostileStatements, OrdinaryStatementsStillRun)
{
    SqlHarness sql;
    sql.load();
    // Every table the views create, each statement as they send it (the catalogue's own
    // CREATE TABLE courses runs once the old table has been moved aside, below).
    std::string_view page = page_tables_sql();
    std::string courses;
    for (std::size_t start = 0, end; (end = page.find(';', start)) != std::string_view::npos; start = end + 1) {
        std::string statement(page.substr(start, end - start));
        if (statement.find("CREATE TABLE courses") != std::string::npos)
            courses = statement;
        else
            sql.execute(statement);
    }
    ASSERT_FALSE(courses.empty());
    EXPECT_EQ(sql.select("SELECT count(*) AS n FROM sqlite_schema WHERE type = 'table' AND name LIKE 'erp%'"),
              Json::parse(R"([{"n":9}])"));
    sql.execute("INSERT INTO attendance (student_id, course, date, status) VALUES (1, 'Tally', '2025-03-01', 'P') "
                "ON CONFLICT(student_id, course, date) DO UPDATE SET status = excluded.status");
    sql.execute("INSERT INTO attendance (student_id, course, date, status) VALUES (1, 'Tally', '2025-03-01', 'A') "
                "ON CONFLICT(student_id, course, date) DO UPDATE SET status = excluded.status");
    EXPECT_EQ(sql.select("SELECT status FROM attendance"), Json::parse(R"([{"status":"A"}])"));
    EXPECT_EQ(sql.select("SELECT count(*) AS n FROM pragma_table_info('courses')"), Json::parse(R"([{"n":5}])"));
    EXPECT_EQ(sql.select("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'courses'"),
              Json::parse(R"([{"name":"courses"}])"));
    sql.execute("ALTER TABLE courses RENAME TO old_courses_archive_1700000000000");
    sql.execute(courses);
    EXPECT_EQ(sql.execute("BEGIN; INSERT INTO expenses (amount, category, date) VALUES (1, 'Ink', "
                          "strftime('%Y-%m-%d', 'now')); COMMIT"),
              Json::parse("[1,1]"));
    EXPECT_EQ(sql.select("SELECT value FROM json_each('[3,4]')"), Json::parse(R"([{"value":3},{"value":4}])"));
    EXPECT_EQ(sql.select("PRAGMA wal_checkpoint(TRUNCATE)"), Json::parse(R"([{"busy":0,"log":0,"checkpointed":0}])"));
    EXPECT_EQ(sql.select("PRAGMA trusted_schema"), Json::parse(R"([{"trusted_schema":0}])"));
    sql.execute("CREATE VIRTUAL TABLE notes USING fts5(body); INSERT INTO notes VALUES ('fees due')");
    EXPECT_EQ(sql.select("SELECT body FROM notes WHERE notes MATCH 'fees'"), Json::parse(R"([{"body":"fees due"}])"));
}

}
}
