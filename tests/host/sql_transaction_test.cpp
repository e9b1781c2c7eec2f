#include "sql_test_support.h"

namespace qvx {
namespace {

using testing::RawDatabase;
using testing::SqlHarness;

const std::string kInsertCourse =
    "INSERT INTO courses (title, category, duration, fees) VALUES ($1, 'IT', '3 months', 4000)";

class SqlTransaction : public ::testing::Test {
protected:
    SqlHarness sql;
    void SetUp() override { sql.load(); }
};

TEST_F(SqlTransaction, FailedTransactionTextLeavesNothingAndThePoolServesAtOnce)
{
    std::string text = "BEGIN; " + kInsertCourse + "; " + kInsertCourse + "; COMMIT;";
    EXPECT_EQ(sql.failure("execute", SqlHarness::statement(text, {"Tally"})),
              "error returned from database: (code: 2067) UNIQUE constraint failed: courses.title");

    // Another connection to the file, which does not wait for locks at all: it sees nothing of
    // the failed text and can write at once, so no connection is left inside the transaction.
    RawDatabase raw(sql.database_file());
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM courses"), "0");
    EXPECT_EQ(raw.exec("INSERT INTO expenses (amount, category, date) VALUES (1, 'Ink', '2025-03-01')"), SQLITE_OK);

    // The connection that ran the failed text commits the next command on its own.
    EXPECT_EQ(sql.execute(kInsertCourse, {"Excel"}), Json::array({1, 1}));
    EXPECT_EQ(raw.scalar("SELECT group_concat(title) FROM courses"), "Excel");
    EXPECT_EQ(sql.select("SELECT count(*) AS n FROM expenses"), Json::parse(R"([{"n":1}])"));
}

TEST_F(SqlTransaction, TransactionTextMakesItsStatementsAtomic)
{
    std::string text = "BEGIN; " + kInsertCourse + "; INSERT INTO courses (title, category, duration, fees) "
                                                   "VALUES ($2, 'IT', '1 month', 900); COMMIT;";
    EXPECT_EQ(sql.execute(text, {"Tally", "Excel"}), Json::array({2, 2}));
    RawDatabase raw(sql.database_file());
    EXPECT_EQ(raw.scalar("SELECT group_concat(title) FROM (SELECT title FROM courses ORDER BY id)"), "Tally,Excel");
}

TEST_F(SqlTransaction, TransactionLeftOpenByAnExecuteEndsWhenItsConnectionReturns)
{
    // Statements of one execute share a connection; separate executes may not, so a
    // transaction cannot span two of them and is rolled back when the first one ends.
    EXPECT_EQ(sql.execute("BEGIN; " + kInsertCourse, {"Java"}), Json::array({1, 1}));
    RawDatabase raw(sql.database_file());
    EXPECT_EQ(raw.exec("INSERT INTO expenses (amount, category, date) VALUES (1, 'Ink', '2025-03-01')"), SQLITE_OK);
    EXPECT_EQ(sql.select("SELECT count(*) AS n FROM courses"), Json::parse(R"([{"n":0}])"));
    EXPECT_EQ(sql.failure("execute", SqlHarness::statement("COMMIT")),
              "error returned from database: (code: 1) cannot commit - no transaction is active");
}

}
}
