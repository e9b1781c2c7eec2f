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

TEST_F(SqlTransaction, TransactionLeftOpenIsRolledBackAndTheCommandFailsSayingSo)
{
    // Statements of one command share a connection; separate commands may not, so a transaction
    // cannot span two of them. One left open is rolled back, and the page is told.
    const std::string left_open = "the statements began a transaction and did not end it (no COMMIT or ROLLBACK): it "
                                  "was rolled back, and none of its changes were kept";
    EXPECT_EQ(sql.failure("execute", SqlHarness::statement("BEGIN; " + kInsertCourse, {"Java"})), left_open);
    EXPECT_EQ(sql.failure("select", SqlHarness::statement("BEGIN IMMEDIATE; " + kInsertCourse + " RETURNING id",
                                                          {"Python"})),
              left_open);

    // Nothing of either is in the file, and no connection is left holding the write lock.
    RawDatabase raw(sql.database_file());
    EXPECT_EQ(raw.exec("INSERT INTO expenses (amount, category, date) VALUES (1, 'Ink', '2025-03-01')"), SQLITE_OK);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM courses"), "0");
    EXPECT_EQ(sql.select("SELECT count(*) AS n FROM courses"), Json::parse(R"([{"n":0}])"));
    EXPECT_EQ(sql.failure("execute", SqlHarness::statement("COMMIT")),
              "error returned from database: (code: 1) cannot commit - no transaction is active");

    // A text that ends its own transaction answers as before.
    EXPECT_EQ(sql.execute("BEGIN; " + kInsertCourse + "; COMMIT", {"Java"}), Json::array({1, 1}));
}

}
}
