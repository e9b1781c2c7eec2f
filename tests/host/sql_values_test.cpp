/*
 * Tests how the SQL service binds the page's values, numbers parameters, converts result columns
 * to JSON, sums changes and reports database and argument errors. Each test gets a fresh harness,
 * and so its own data folder, with the production database loaded before the body runs. Two
 * parameterized suites reuse that fixture with case tables, naming each case after its `name`
 * field. The harness helpers decide pass or fail: `select` and `execute` expect success, while
 * `failure` expects a rejection and returns its text for an exact comparison.
 */
#include "sql_test_support.h"

namespace qvx {
namespace {

using testing::RawDatabase;
using testing::SqlHarness;

// The tables the tests use without creating them, such as courses, students and fees, exist once
// `load` has run in SetUp. The harness member is built anew for each test, so no rows carry over
// from one test to the next.
class SqlValues : public ::testing::Test {
protected:
    SqlHarness sql;
    void SetUp() override { sql.load(); }
};

// A page number binds as a real, so 1500 arrives as 1500.0. Each column's affinity then decides
// what is stored: TEXT keeps "1500.0", INTEGER and NUMERIC turn it into the integer 1500 because
// it has no fraction, and REAL and the untyped column keep the real.
TEST_F(SqlValues, NumbersBindAsRealAndTheColumnAffinityDecidesWhatIsStored)
{
    sql.execute("CREATE TABLE affinity (as_text TEXT, as_integer INTEGER, as_real REAL, as_numeric NUMERIC, untyped)");
    sql.execute("INSERT INTO affinity VALUES ($1, $1, $1, $1, $1)", {1500});

    Json rows = sql.select("SELECT as_text, typeof(as_text) AS text_type, as_integer, typeof(as_integer) AS "
                           "integer_type, as_real, typeof(as_real) AS real_type, typeof(as_numeric) AS numeric_type, "
                           "typeof(untyped) AS untyped_type FROM affinity");
    ASSERT_EQ(rows.size(), 1u);
    const Json& row = rows[0];
    // The text form "1500.0", rather than "1500", shows that the bound value was a real and not an
    // integer.
    EXPECT_EQ(row["as_text"], "1500.0");
    EXPECT_EQ(row["text_type"], "text");
    EXPECT_EQ(row["as_integer"], 1500);
    EXPECT_TRUE(row["as_integer"].is_number_integer());
    EXPECT_EQ(row["integer_type"], "integer");
    EXPECT_EQ(row["as_real"], 1500.0);
    EXPECT_TRUE(row["as_real"].is_number_float());
    EXPECT_EQ(row["real_type"], "real");
    EXPECT_EQ(row["numeric_type"], "integer");
    EXPECT_EQ(row["untyped_type"], "real");
    // The page's JSON reader takes 1500.0 as the number 1500.
    EXPECT_EQ(row["as_real"].dump(), "1500.0");

    // A bound 5.0 equals a stored integer 5.
    sql.execute("INSERT INTO affinity (as_integer) VALUES (5)");
    // The 5 binds as 5.0, and SQLite compares it equal to the stored integer 5. Only the new row
    // matches, because the first row holds 1500.
    EXPECT_EQ(sql.select("SELECT count(*) AS n FROM affinity WHERE as_integer = $1", {5}),
              Json::parse(R"([{"n":1}])"));
}

// `value` is sent exactly as the page sends it. `stored_type` is what typeof reports for it, and
// `stored` is the JSON that is read back.
struct BindCase {
    const char* name;
    Json value;
    const char* stored_type;
    Json stored;
};

// GoogleTest finds this overload by argument lookup, so a failing case prints its name instead of
// a byte dump of the struct.
void PrintTo(const BindCase& bind, std::ostream* out) { *out << bind.name; }

// Deriving from SqlValues gives every case its own harness with a loaded database.
class SqlBinding : public SqlValues, public ::testing::WithParamInterface<BindCase> {};

TEST_P(SqlBinding, PageValueIsStoredAs)
{
    const BindCase& bind = GetParam();
    // Selecting `$1` with no table involved applies no column affinity, so typeof shows the bound
    // type as it is.
    Json rows = sql.select("SELECT typeof($1) AS type, $1 AS value", Json::array({bind.value}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["type"], bind.stored_type);
    EXPECT_EQ(rows[0]["value"], bind.stored);
}

// Integers bind as reals, so 2^53 + 1 rounds to the nearest double, 2^53. Booleans bind as the
// text "true" or "false". Arrays and objects bind as compact JSON text that keeps their members in
// the given order. The generator uses each case's name, which must therefore be unique and a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlBinding,
    ::testing::Values(BindCase{"Null", nullptr, "null", nullptr},
                      BindCase{"Text", "Rāma ✅", "text", "Rāma ✅"},
                      BindCase{"Integer", 42, "real", 42.0},
                      BindCase{"Fraction", 2.5, "real", 2.5},
                      BindCase{"BeyondTwoToThe53rd", 9007199254740993ull, "real", 9007199254740992.0},
                      BindCase{"True", true, "text", "true"},
                      BindCase{"False", false, "text", "false"},
                      BindCase{"Array", Json::parse(R"([1, "a", null])"), "text", R"([1,"a",null])"},
                      BindCase{"Object", Json::parse(R"({"k": [true]})"), "text", R"({"k":[true]})"},
                      BindCase{"ObjectKeepsItsMemberOrder", Json::parse(R"({"zeta": 1, "alpha": {"y": 2, "x": 3}})"),
                               "text", R"({"zeta":1,"alpha":{"y":2,"x":3}})"}),
    [](const ::testing::TestParamInfo<BindCase>& info) { return std::string(info.param.name); });

// `values` is the array sent with the query, and `rows` is the whole expected answer of `select`.
struct ParameterCase {
    const char* name;
    std::string query;
    Json values;
    Json rows;
};

void PrintTo(const ParameterCase& parameters, std::ostream* out) { *out << parameters.name; }

class SqlParameters : public SqlValues, public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(SqlParameters, BindTheValuesTheyName)
{
    const ParameterCase& parameters = GetParam();
    EXPECT_EQ(sql.select(parameters.query, parameters.values), parameters.rows);
}

// The outcomes show the rules. `$N` and `?N` take the Nth value, and leading zeros do not count. A
// missing value binds null, and extra values are ignored. Bare `?` marks take values in order from
// the first, counting on across the statements of one query and ignoring any numbered marks. For
// example, in "SELECT $1, ?3, ?" with 1, 2, 3, the bare mark gets 1. Marks inside strings, quoted
// names, comments and blob literals are not parameters. Numbers come back as reals.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlParameters,
    ::testing::Values(
        ParameterCase{"DollarInOrder", "SELECT $1 AS a, $2 AS b", {"x", "y"}, Json::parse(R"([{"a":"x","b":"y"}])")},
        ParameterCase{"SecondPastTheLastValueIsNull", "SELECT $1 AS a, $2 AS b", {"x"},
                      Json::parse(R"([{"a":"x","b":null}])")},
        ParameterCase{"SecondBeforeFirstWithOneValueLeavesBothNull", "SELECT $2 AS a, $1 AS b", {"x"},
                      Json::parse(R"([{"a":null,"b":null}])")},
        ParameterCase{"SameNumberTwice", "SELECT $1 AS a, $1 || $1 AS b", {"x"},
                      Json::parse(R"([{"a":"x","b":"xx"}])")},
        ParameterCase{"QuestionNumbered", "SELECT ?2 AS a, ?1 AS b", {"x", "y"},
                      Json::parse(R"([{"a":"y","b":"x"}])")},
        ParameterCase{"BareInOrder", "SELECT ? AS a, ? AS b", {"x", "y"}, Json::parse(R"([{"a":"x","b":"y"}])")},
        ParameterCase{"BareCountsOnAcrossStatements", "SELECT ? AS a; SELECT ? AS b", {"x", "y"},
                      Json::parse(R"([{"a":"x"},{"b":"y"}])")},
        ParameterCase{"UnnamedValuesAreIgnored", "SELECT $1 AS a", {"x", "y", "z"}, Json::parse(R"([{"a":"x"}])")},
        ParameterCase{"NoValuesAllNull", "SELECT $1 AS a, ? AS b", Json::array(),
                      Json::parse(R"([{"a":null,"b":null}])")},
        // "?2" leaves an empty slot below it, which is no bare "?".
        ParameterCase{"BareAfterQuestionNumberedTakesTheFirstValue", "SELECT ?2 AS a, ? AS b", {10, 20},
                      Json::parse(R"([{"a":20.0,"b":10.0}])")},
        ParameterCase{"BareBeforeQuestionNumbered", "SELECT ? AS a, ?2 AS b", {10, 20},
                      Json::parse(R"([{"a":10.0,"b":20.0}])")},
        ParameterCase{"BaresAfterAWideGap", "SELECT ?3 AS a, ? AS b, ? AS c", {1, 2, 3},
                      Json::parse(R"([{"a":3.0,"b":1.0,"c":2.0}])")},
        ParameterCase{"DollarQuestionNumberedAndBare", "SELECT $1 AS a, ?3 AS b, ? AS c", {1, 2, 3},
                      Json::parse(R"([{"a":1.0,"b":3.0,"c":1.0}])")},
        ParameterCase{"LeadingZerosInTheNumber", "SELECT ?002 AS a, ? AS b", {10, 20},
                      Json::parse(R"([{"a":20.0,"b":10.0}])")},
        ParameterCase{"QuestionMarksInTextCommentsAndNamesAreNoParameters",
                      "SELECT '?''?' AS q, ?2 AS \"a?\" /* ? */, ? AS [b?], x'3f' AS `c?` -- ?\n",
                      {10, 20}, Json::parse(R"([{"q":"?'?","a?":20.0,"b?":10.0,"c?":[63]}])")},
        ParameterCase{"BareCountsOnAcrossStatementsWithGaps", "SELECT ?2 AS a, ? AS b; SELECT ? AS c", {10, 20},
                      Json::parse(R"([{"a":20.0,"b":10.0},{"c":20.0}])")}),
    [](const ::testing::TestParamInfo<ParameterCase>& info) { return std::string(info.param.name); });

// A value nested `levels` deep, built without the parser.
Json nested_value(std::size_t levels)
{
    // The value is built by looping, wrapping it once per level. For example, two levels give
    // [["leaf"]].
    Json value = "leaf";
    for (std::size_t level = 0; level < levels; ++level)
        value = Json::array({std::move(value)});
    return value;
}

TEST_F(SqlValues, ValuesNestedPastTheBoundAreRefusedAndTheServiceGoesOn)
{
    Json within = sql.select("SELECT length($1) AS n", Json::array({nested_value(128)}));
    // At 128 levels the JSON text holds 128 opening and 128 closing brackets plus the 6 characters
    // of "leaf" with its quotes, which makes 262.
    EXPECT_EQ(within, Json::parse(R"([{"n":262}])"));
    // Both commands refuse one level past the bound with the same text.
    for (const char* command : {"select", "execute"})
        EXPECT_EQ(sql.failure(command, SqlHarness::statement("SELECT $1", Json::array({nested_value(129)}))),
                  "encountered unexpected or invalid data: a value nests arrays and objects more than 128 levels deep");
    // After the refusals the service still answers a plain query.
    EXPECT_EQ(sql.select("SELECT 1 AS one"), Json::parse(R"([{"one":1}])"));
}

// Only `$` with an integer name, `?` and `?N` are accepted. `:name` and `@who` share one refusal,
// while `$abc` gets another that names the parameter.
TEST_F(SqlValues, UnsupportedParameterFormsAreRefused)
{
    struct Case {
        std::string query;
        std::string refusal;
    };
    for (const Case& refused : {
             Case{"SELECT :name", "encountered unexpected or invalid data: unsupported SQL parameter format: :name"},
             Case{"SELECT @who", "encountered unexpected or invalid data: unsupported SQL parameter format: @who"},
             Case{"SELECT $abc",
                  "encountered unexpected or invalid data: parameters with non-integer names are not currently "
                  "supported: abc"},
         }) {
        // Each form is tried on both commands, so their refusals must match.
        EXPECT_EQ(sql.failure("select", SqlHarness::statement(refused.query, {"x"})), refused.refusal);
        EXPECT_EQ(sql.failure("execute", SqlHarness::statement(refused.query, {"x"})), refused.refusal);
    }
}

// Each row is an object keyed by column name, so a repeated name keeps only the value of its last
// column. An expression with no alias is keyed by its own text, "id + 1".
TEST_F(SqlValues, RowsAreKeyedByColumnNameAndALaterDuplicateGivesTheValue)
{
    EXPECT_EQ(sql.select("SELECT 1 AS a, 2 AS a"), Json::parse(R"([{"a":2}])"));
    sql.execute("CREATE TABLE pair (id INTEGER, name TEXT); INSERT INTO pair VALUES (7, 'seven')");
    EXPECT_EQ(sql.select("SELECT id, name, id + 1 FROM pair"),
              Json::parse(R"([{"id":7,"name":"seven","id + 1":8}])"));
}

// The outcomes show the conversions. Integers stay exact past 2^53, unlike bound numbers.
// Infinities read as null, blobs read as arrays of bytes, and text whose bytes do not decode also
// reads as null.
TEST_F(SqlValues, ValuesAreConvertedByTheirStorageClass)
{
    struct Case {
        std::string expression;
        Json value;
    };
    for (const Case& converted : {
             Case{"NULL", nullptr},
             Case{"9007199254740993", 9007199254740993ll},
             Case{"-4", -4},
             Case{"1e999", nullptr},
             Case{"-1e999", nullptr},
             Case{"0.25", 0.25},
             Case{"x'00ff10'", Json::array({0, 255, 16})},
             Case{"x''", Json::array()},
             Case{"CAST(x'ff' AS TEXT)", nullptr},
             Case{"CAST(x'c3a9' AS TEXT)", "é"},
             Case{"CAST(x'eda080' AS TEXT)", nullptr},
         }) {
        // Each expression must answer exactly one row with one column named v.
        EXPECT_EQ(sql.select("SELECT " + converted.expression + " AS v"), Json::array({{{"v", converted.value}}}))
            << converted.expression;
    }
    // A stored infinity reads as null too, not only a literal one.
    sql.execute("CREATE TABLE measure (r REAL); INSERT INTO measure VALUES (9e999)");
    EXPECT_EQ(sql.select("SELECT r FROM measure"), Json::parse(R"([{"r":null}])"));
}

// `execute` answers the changes summed over all its statements, then the last insert id. Two
// inserts give [2, 2], and updating both rows gives [2, 2]. One delete plus a CREATE gives [1, 2],
// because the id stays at 2. A SELECT gives [0, 2].
TEST_F(SqlValues, ExecuteAnswersSummedChangesAndTheLastInsertId)
{
    sql.execute("CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT)");
    EXPECT_EQ(sql.execute("INSERT INTO item (name) VALUES ($1); INSERT INTO item (name) VALUES ($2)", {"a", "b"}),
              Json::array({2, 2}));
    EXPECT_EQ(sql.execute("UPDATE item SET name = name || '!'"), Json::array({2, 2}));
    // A statement that changes nothing adds nothing, whatever the statement before it changed.
    EXPECT_EQ(sql.execute("DELETE FROM item WHERE id = 1; CREATE TABLE other (x)"), Json::array({1, 2}));
    EXPECT_EQ(sql.execute("SELECT * FROM item"), Json::array({0, 2}));
}

// Statements that return no rows add nothing, so only the two SELECTs contribute, in order.
TEST_F(SqlValues, SelectAnswersTheRowsOfEveryStatementInOrder)
{
    EXPECT_EQ(sql.select("CREATE TABLE n (v); INSERT INTO n VALUES (1), (2); SELECT v FROM n; SELECT 'end' AS e"),
              Json::parse(R"([{"v":1},{"v":2},{"e":"end"}])"));
}

// Statements before the failing one stay done, so 'a' is kept. The statement after it never runs,
// so 'c' is absent.
TEST_F(SqlValues, FirstFailingStatementEndsTheCallAndEarlierOnesStayDone)
{
    sql.execute("CREATE TABLE log (v TEXT NOT NULL)");
    std::string refusal =
        sql.failure("execute", SqlHarness::statement("INSERT INTO log VALUES ('a'); INSERT INTO log VALUES (NULL); "
                                                     "INSERT INTO log VALUES ('c')"));
    EXPECT_EQ(refusal, "error returned from database: (code: 1299) NOT NULL constraint failed: log.v");
    EXPECT_EQ(sql.select("SELECT v FROM log"), Json::parse(R"([{"v":"a"}])"));
}

// The refusal carries SQLite's extended result code, such as 2067 for UNIQUE, rather than the
// primary code.
TEST_F(SqlValues, DatabaseErrorsCarryTheExtendedCodeAndMessage)
{
    struct Case {
        std::string query;
        Json values;
        std::string refusal;
    };
    // The student with id 1, a payment pointing at that student, and the course 'Tally' are what
    // make the foreign key and unique cases below fail.
    sql.execute("INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) "
                "VALUES ('Asha', '900', 'Tally', '2025-01-01', 9000)");
    sql.execute("INSERT INTO fees (student_id, amount, payment_mode, payment_date) VALUES (1, 500, 'Cash', 'now')");
    sql.execute("INSERT INTO courses (title, category, duration, fees) VALUES ('Tally', 'A', '3', 1)");
    for (const Case& failing : {
             Case{"DELETE FROM students WHERE id = 1", Json::array(),
                  "error returned from database: (code: 787) FOREIGN KEY constraint failed"},
             Case{"INSERT INTO fees (student_id, amount, payment_date) VALUES ($1, 1, 'now')", {99},
                  "error returned from database: (code: 787) FOREIGN KEY constraint failed"},
             Case{"INSERT INTO courses (title, category, duration, fees) VALUES ('Tally', 'B', '1', 2)", Json::array(),
                  "error returned from database: (code: 2067) UNIQUE constraint failed: courses.title"},
             Case{"SELECT * FROM nowhere", Json::array(), "error returned from database: (code: 1) no such table: nowhere"},
             Case{"SELEC 1", Json::array(), "error returned from database: (code: 1) near \"SELEC\": syntax error"},
         }) {
        EXPECT_EQ(sql.failure("execute", SqlHarness::statement(failing.query, failing.values)), failing.refusal)
            << failing.query;
    }
    // A payment without a student is accepted; with the payments gone the student can go.
    EXPECT_EQ(sql.execute("INSERT INTO fees (student_id, amount, payment_date) VALUES ($1, 1, 'now')", {nullptr}),
              Json::array({1, 2}));
    // Removing the student's payments first is what lets the student's delete pass the foreign key
    // check.
    sql.execute("DELETE FROM fees WHERE student_id = 1");
    EXPECT_EQ(sql.execute("DELETE FROM students WHERE id = 1"), Json::array({1, 2}));
}

// A shape error names the argument and the command, for a missing key, a value of the wrong type
// and an empty argument object alike.
TEST_F(SqlValues, ArgumentsMustHaveTheirShape)
{
    EXPECT_EQ(sql.failure("execute", {{"db", "sqlite:quelna_production.db"}, {"query", "SELECT 1"}}),
              "invalid args `values` for command `execute`: command execute missing required key values");
    EXPECT_EQ(sql.failure("select", {{"db", "sqlite:quelna_production.db"}, {"query", "SELECT 1"}, {"values", 3}}),
              "invalid args `values` for command `select`: invalid type: number, expected a sequence");
    EXPECT_EQ(sql.failure("load", Json::object()), "invalid args `db` for command `load`: command load missing required key db");
}

}
}
