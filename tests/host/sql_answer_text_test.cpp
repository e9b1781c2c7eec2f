/*
 * Tests the JSON text writer used for SQL answers and the text that select and execute answer
 * through the SQL harness. append_json_string escapes text and appends it, refuses text that is
 * not UTF-8 without touching its output, and differs from the JSON library only by escaping U+2028
 * and U+2029. append_json_number and append_json_integer follow the library's number forms. The
 * harness tests check that each row's members follow the column order, that values are written by
 * storage class, and that a connection's kept buffer leaves nothing from one answer in the next.
 */
#include <cmath>
#include <limits>

#include "sql/json_text_writer.h"
#include "sql_test_support.h"

namespace qvx {
namespace {

using testing::RawDatabase;
using testing::SqlHarness;

// One escaping case, shared by the round-trip test and the library-comparison test.
struct EscapeCase {
    std::string name;
    std::string text;
    std::string json;  // what append_json_string writes
};

// A function-local static, so both tests walk the same list built once.
const std::vector<EscapeCase>& escape_cases()
{
    using namespace std::string_literals;
    // Only ", \, the controls below 0x20, U+2028 and U+2029 are escaped; DEL, slash and other
    // non-ASCII text pass as they are, and U+2027 and U+202A show the neighbours are left alone.
    static const std::vector<EscapeCase> cases = {
        {"empty", "", R"("")"},
        {"plain", "Tally with GST", R"("Tally with GST")"},
        {"quote and backslash", R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
        {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other controls", "\x01\x1f", R"("\u0001\u001f")"},
        {"nul inside text", "a\0b"s, R"("a\u0000b")"},
        {"delete passes", "\x7f", "\"\x7f\""},
        {"slash passes", "a/b", R"("a/b")"},
        {"two-byte", "é", "\"é\""},
        {"three-byte", "₹ 1500", "\"₹ 1500\""},
        {"four-byte", "😀", "\"😀\""},
        {"line separator", "a\u2028b", R"("a\u2028b")"},
        {"paragraph separator", "\u2029", R"("\u2029")"},
        {"neighbour of the separators", "\u2027\u202a", "\"\u2027\u202a\""},
        // Long enough for the eight-byte skip, with specials just before and after a boundary.
        {"long with specials", "abcdefg\"hijklmnopqrstu\\vwxyz0123\n", R"("abcdefg\"hijklmnopqrstu\\vwxyz0123\n")"},
        {"long with non-ASCII", "abcdefghé€😀ijklmnop\u2028qrstuvwx", R"("abcdefghé€😀ijklmnop\u2028qrstuvwx")"},
    };
    return cases;
}

TEST(JsonTextWriter, EscapesStringsAsJson)
{
    for (const EscapeCase& escaped : escape_cases()) {
        // The "[" already in out shows the writer appends rather than replacing.
        std::string out = "[";
        ASSERT_TRUE(append_json_string(out, escaped.text)) << escaped.name;
        EXPECT_EQ(out, "[" + escaped.json) << escaped.name;
        // The text reads back as the value it was written from.
        EXPECT_EQ(Json::parse(escaped.json).get<std::string>(), escaped.text) << escaped.name;
    }
}

TEST(JsonTextWriter, WritesWhatTheJsonLibraryWritesApartFromTheLineSeparators)
{
    for (const EscapeCase& escaped : escape_cases()) {
        // These cases are skipped because the writer escapes the two separators while the
        // library's dump is expected to write them raw.
        if (escaped.text.find("\u2028") != std::string::npos || escaped.text.find("\u2029") != std::string::npos)
            continue;
        std::string out;
        ASSERT_TRUE(append_json_string(out, escaped.text));
        EXPECT_EQ(out, Json(escaped.text).dump()) << escaped.name;
    }
}

TEST(JsonTextWriter, RefusesTextThatIsNotUtf8AndLeavesTheOutputAsItWas)
{
    // Bytes that are overlong, surrogates, past U+10FFFF, cut short, or bad after sixteen good
    // bytes must all be refused.
    for (const std::string& broken : {
             std::string("\x80"),
             std::string("\xff"),
             std::string("\xc0\xaf"),          // overlong slash
             std::string("\xe0\x80\xaf"),      // overlong slash
             std::string("\xed\xa0\x80"),      // a surrogate
             std::string("\xf4\x90\x80\x80"),  // beyond U+10FFFF
             std::string("abc\xe2\x82"),       // cut short at the end
             std::string("abcdefghijklmnop\xe2\x28\xa1 and more"),
         }) {
        std::string out = "{\"a\":";
        EXPECT_FALSE(append_json_string(out, broken)) << ::testing::PrintToString(broken);
        // A refused text leaves no partial write behind.
        EXPECT_EQ(out, "{\"a\":");
    }
}

TEST(JsonTextWriter, WritesNumbersInTheJsonLibrarysForm)
{
    struct Case {
        double number;
        std::string text;
    };
    // A whole number keeps ".0", an exponent has at least two digits, and the shortest text that
    // reads back is used, so 1e15 takes exponent form while 123456789012345.0 does not.
    for (const Case& written : {
             Case{0.0, "0.0"},
             Case{-0.0, "-0.0"},
             Case{1500.0, "1500.0"},
             Case{12500.5, "12500.5"},
             Case{0.1, "0.1"},
             Case{-2.25, "-2.25"},
             Case{1e-5, "1e-05"},
             Case{0.0001, "0.0001"},
             Case{1e15, "1e+15"},
             Case{123456789012345.0, "123456789012345.0"},
             Case{1e300, "1e+300"},
             Case{std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
             Case{std::numeric_limits<double>::denorm_min(), "5e-324"},
         }) {
        std::string out;
        append_json_number(out, written.number);
        EXPECT_EQ(out, written.text);
        EXPECT_EQ(out, Json(written.number).dump());
    }
    std::string out;
    append_json_integer(out, std::numeric_limits<std::int64_t>::min());
    append_json_integer(out, 0);
    // The two integers are appended with nothing between them: the int64 minimum,
    // -9223372036854775808, followed by 0.
    EXPECT_EQ(out, "-92233720368547758080");
}

class SqlAnswerText : public ::testing::Test {
protected:
    SqlHarness sql;
    // Each test starts from a freshly loaded harness.
    void SetUp() override { sql.load(); }

    std::string select_text(const std::string& query, Json values = Json::array())
    {
        // Answers the raw text the select produced, so the exact member order and number forms can
        // be compared.
        Answer answer = sql.call("select", SqlHarness::statement(query, std::move(values)));
        EXPECT_TRUE(answer.ok) << testing::answer_json(answer).dump();
        return testing::answer_text(answer);
    }
};

TEST_F(SqlAnswerText, RowMembersFollowTheColumnOrder)
{
    EXPECT_EQ(select_text("SELECT 2 AS b, 1 AS a"), R"([{"b":2,"a":1}])");
    EXPECT_EQ(select_text("SELECT 2.0 AS b, 1.5 AS a, 'z' AS _"), R"([{"b":2.0,"a":1.5,"_":"z"}])");
    // The table's columns are not in alphabetical order, so answers in column order and in sorted
    // order differ; the REAL value 1500 keeps its ".0".
    sql.execute("CREATE TABLE shuffled (zeta TEXT, alpha INTEGER, mid REAL);"
                "INSERT INTO shuffled VALUES ('z', 1, 1500), ('y', 2, NULL)");
    EXPECT_EQ(select_text("SELECT * FROM shuffled ORDER BY alpha"),
              R"([{"zeta":"z","alpha":1,"mid":1500.0},{"zeta":"y","alpha":2,"mid":null}])");
}

TEST_F(SqlAnswerText, ADuplicateNameKeepsTheFirstPlaceAndTakesTheLaterValue)
{
    // A repeated name keeps the place of its first column and takes the later value, so a=3 comes
    // before b.
    EXPECT_EQ(select_text("SELECT 1 AS a, 2 AS b, 3 AS a"), R"([{"a":3,"b":2}])");
    EXPECT_EQ(select_text("SELECT 1 AS a, 2 AS a"), R"([{"a":2}])");
    // Names are compared exactly: case differs, so these are two members.
    EXPECT_EQ(select_text("SELECT 1 AS a, 2 AS A"), R"([{"a":1,"A":2}])");
}

TEST_F(SqlAnswerText, EachStatementOfATextHasItsOwnColumns)
{
    // All statements' rows are joined in one array, each named by its own statement's columns.
    // Rows from UNION ALL take the first SELECT's names, and a statement with no rows adds
    // nothing.
    EXPECT_EQ(select_text("SELECT 1 AS z; SELECT 2 AS y, 3 AS x UNION ALL SELECT 4, 5; SELECT 6 AS w WHERE 0"),
              R"([{"z":1},{"y":2,"x":3},{"y":4,"x":5}])");
    EXPECT_EQ(select_text("SELECT 1 AS never WHERE 0"), "[]");
}

TEST_F(SqlAnswerText, ValuesAreWrittenByTheirStorageClass)
{
    // 9007199254740993 is 2^53 + 1 and must be written exactly, which a double could not do.
    // Infinities become null, blobs become arrays of byte values, and text that is not UTF-8
    // becomes null.
    EXPECT_EQ(select_text("SELECT NULL AS n, 9007199254740993 AS big, 1e999 AS inf, -1e999 AS ninf, "
                          "x'00ff10' AS raw, x'' AS empty, CAST(x'ff' AS TEXT) AS broken"),
              R"([{"n":null,"big":9007199254740993,"inf":null,"ninf":null,"raw":[0,255,16],"empty":[],"broken":null}])");
    EXPECT_EQ(select_text("SELECT 'a' || char(0) || 'b' AS nul, char(8232, 8233) AS separators, "
                          "'say \"hi\"' || char(10) || '\\' AS quoted, $1 AS bound",
                          Json::array({"é ₹"})),
              R"([{"nul":"a\u0000b","separators":"\u2028\u2029","quoted":"say \"hi\"\n\\","bound":"é ₹"}])");
    // A column name is escaped like any text.
    EXPECT_EQ(select_text(R"(SELECT 1 AS "say ""hi""")"), R"([{"say \"hi\"":1}])");
}

// The long answer runs to 5000 rows with 500-character padding each.
TEST_F(SqlAnswerText, AnAnswerCarriesNothingOfTheSelectsBeforeIt)
{
    // Each connection writes its answers in one kept buffer: a long answer, then a failure
    // part-way through a text, must leave nothing behind for the short answer after them.
    std::string long_answer = select_text(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
        "SELECT x, printf('%0500d', x) AS padding FROM c");
    EXPECT_EQ(Json::parse(long_answer).size(), 5000u);
    // The failure comes after the first statement has already produced a row, so part of an answer
    // was written before the error.
    EXPECT_EQ(sql.failure("select", SqlHarness::statement("SELECT 1 AS started; SELECT * FROM missing")),
              "error returned from database: (code: 1) no such table: missing");
    EXPECT_EQ(select_text("SELECT 'short' AS s"), R"([{"s":"short"}])");
}

TEST_F(SqlAnswerText, ExecuteAnswersThePairAsText)
{
    sql.execute("CREATE TABLE counted (v)");
    Answer answer = sql.call("execute", SqlHarness::statement("INSERT INTO counted VALUES (1), (2)"));
    ASSERT_TRUE(answer.ok);
    // execute answers its two numbers as an array, here both 2 for the two rows inserted into a
    // new table.
    EXPECT_EQ(testing::answer_text(answer), "[2,2]");
}

TEST_F(SqlAnswerText, AColumnNameThatIsNotUtf8IsRefused)
{
    {
        // The raw connection is closed at the end of the block, before the harness reads the file.
        RawDatabase raw(sql.database_file());
        ASSERT_EQ(raw.exec("CREATE TABLE odd (\"\xff\" INTEGER); INSERT INTO odd VALUES (1)"), SQLITE_OK);
    }
    // A column name that is not UTF-8 fails the whole call, unlike a value, which becomes null.
    EXPECT_EQ(sql.failure("select", SqlHarness::statement("SELECT * FROM odd")),
              "encountered unexpected or invalid data: a result column's name is not valid UTF-8");
    // The text's earlier rows are not answered half-written either.
    EXPECT_EQ(sql.failure("select", SqlHarness::statement("SELECT 1 AS fine; SELECT * FROM odd")),
              "encountered unexpected or invalid data: a result column's name is not valid UTF-8");
}

}
}
