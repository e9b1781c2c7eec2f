// Binds the page's values into statements of an in-memory database and reads them back. The
// first line lists parameters ("$1 ?2 ? :name", ";" between statements); the harness makes
// each statement "SELECT <parameter> AS c0, ...", so no input can name a file. The rest of the
// input is the values' JSON text, read the way the call reader reads a body.

#include <cctype>
#include <cmath>
#include <optional>

#include "fuzz_support.h"
#include "sql/sql_value.h"
#include "sql/statement_runner.h"

namespace qvx {
namespace {

struct Statements {
    std::string sql;
    std::vector<std::vector<std::string>> parameters;  // of each statement, in column order
};

bool is_parameter_token(std::string_view token)
{
    if (token.empty() || token.size() > 12 || std::string_view("?$:@").find(token.front()) == std::string_view::npos)
        return false;
    for (char c : token.substr(1)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

Statements make_statements(std::string_view line)
{
    Statements made;
    made.parameters.emplace_back();
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != ' ' && line[i] != ';')
            continue;
        std::string_view token = line.substr(start, i - start);
        if (is_parameter_token(token))
            made.parameters.back().emplace_back(token);
        if (i < line.size() && line[i] == ';' && !made.parameters.back().empty())
            made.parameters.emplace_back();
        start = i + 1;
    }
    if (made.parameters.back().empty())
        made.parameters.pop_back();
    for (const auto& statement : made.parameters) {
        made.sql += "SELECT ";
        for (std::size_t column = 0; column < statement.size(); ++column)
            made.sql += (column ? ", " : "") + statement[column] + " AS c" + std::to_string(column);
        made.sql += ";";
    }
    return made;
}

// What a column reads back for a bound value: the page's value as the value conversion
// describes it, and a non-finite number as null.
Json read_back(const SqlValue& value)
{
    if (const std::string* text = std::get_if<std::string>(&value))
        return *text;
    if (const double* number = std::get_if<double>(&value))
        return std::isfinite(*number) ? Json(*number) : Json(nullptr);
    fuzz::expect(std::holds_alternative<std::nullptr_t>(value), "the page's values convert to null, text or real");
    return nullptr;
}

// The value numbered by "$N", when every parameter of the text is one of those within the values.
std::optional<std::size_t> dollar_number(const std::string& parameter, std::size_t count)
{
    if (parameter.size() < 2 || parameter.size() > 6 || parameter.front() != '$' || parameter[1] == '0')
        return std::nullopt;
    std::size_t number = 0;
    for (char c : parameter.substr(1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return number >= 1 && number <= count ? std::optional(number) : std::nullopt;
}

void check_rows(const Statements& statements, const std::vector<SqlValue>& values, const Json& rows)
{
    fuzz::expect(rows.is_array() && rows.size() == statements.parameters.size(), "each statement gives one row");
    bool all_numbered = true;
    for (const auto& statement : statements.parameters) {
        for (const std::string& parameter : statement)
            all_numbered = all_numbered && dollar_number(parameter, values.size()).has_value();
    }
    for (std::size_t row = 0; row < statements.parameters.size(); ++row) {
        const auto& parameters = statements.parameters[row];
        for (std::size_t column = 0; column < parameters.size(); ++column) {
            const Json& cell = rows[row].at("c" + std::to_string(column));
            if (all_numbered) {
                Json expected = read_back(values[*dollar_number(parameters[column], values.size()) - 1]);
                fuzz::expect(cell == expected, "$N reads back value N unchanged");
            } else {
                bool some_value = cell.is_null();
                for (const SqlValue& value : values)
                    some_value = some_value || cell == read_back(value);
                fuzz::expect(some_value, "a parameter reads one of the values or null");
            }
        }
    }
}

ConnectionState& in_memory_connection()
{
    static ConnectionState* connection = [] {
        auto* state = new ConnectionState{nullptr, StatementCache(100), {}};
        fuzz::expect(sqlite3_open(":memory:", &state->db) == SQLITE_OK, "the in-memory database opens");
        return state;
    }();
    return *connection;
}

}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qvx;
    std::string_view rest = fuzz::as_text(data, size);
    Statements statements = make_statements(fuzz::take_line(rest));
    Json body = Json::parse(rest.begin(), rest.end(), nullptr, false);
    if (body.is_discarded())
        return 0;

    Result<std::vector<SqlValue>> values = values_from_json(body);
    fuzz::expect(values.ok() == body.is_array(), "every array of values converts, nothing else does");
    if (!values || statements.parameters.empty())
        return 0;
    fuzz::expect(values.value().size() == body.size(), "one value for each of the page's values");

    Result<std::string> answer = select_text(in_memory_connection(), statements.sql, values.value());
    if (!answer)
        return 0;
    Json rows = Json::parse(answer.value(), nullptr, false);
    fuzz::expect(!rows.is_discarded(), "a select answers valid JSON text");
    check_rows(statements, values.value(), rows);
    return 0;
}
