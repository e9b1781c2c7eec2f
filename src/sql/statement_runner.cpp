#include "sql/statement_runner.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "sql/sql_errors.h"

namespace qvx {
namespace {

// Resets a statement whatever way its run ends, so that no cached statement keeps a read
// transaction open or points at values that are gone.
class StatementRun {
public:
    explicit StatementRun(sqlite3_stmt* statement) : m_statement(statement) {}
    ~StatementRun()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

private:
    sqlite3_stmt* m_statement;
};

// The number after "$" or "?", or nothing when the rest is not all digits.
std::optional<std::size_t> parameter_number(std::string_view digits)
{
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    std::size_t number = 0;
    auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (failure != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

// Walks the statements of a text, binding and stepping each; `on_row` sees every row.
template<typename OnRow, typename OnDone>
Result<void> run_statements(ConnectionState& connection, std::string_view sql, const std::vector<SqlValue>& values,
                            OnRow&& on_row, OnDone&& on_done)
{
    PreparedText& text = connection.statements.get(sql);
    std::size_t bare_taken = 0;
    for (std::size_t index = 0;; ++index) {
        Result<sqlite3_stmt*> prepared = text.statement(connection.db, index);
        if (!prepared)
            return Error{prepared.error()};
        sqlite3_stmt* statement = prepared.value();
        if (!statement)
            return {};

        StatementRun run(statement);
        Result<void> bound = bind_parameters(statement, values, bare_taken);
        if (!bound)
            return bound;

        sqlite3_int64 changes_before = sqlite3_total_changes64(connection.db);
        for (;;) {
            int status = sqlite3_step(statement);
            if (status == SQLITE_ROW) {
                on_row(statement);
                continue;
            }
            if (status == SQLITE_DONE)
                break;
            return Error{database_error_text(connection.db)};
        }
        // sqlite3_changes() keeps the count of the last INSERT, UPDATE or DELETE, so a
        // statement that changed nothing (a CREATE, a SELECT) would repeat an older count.
        bool changed = sqlite3_total_changes64(connection.db) != changes_before;
        on_done(changed ? static_cast<std::uint64_t>(sqlite3_changes64(connection.db)) : 0);
    }
}

}

Result<void> bind_parameters(sqlite3_stmt* statement, const std::vector<SqlValue>& values, std::size_t& bare_taken)
{
    int count = sqlite3_bind_parameter_count(statement);
    for (int index = 1; index <= count; ++index) {
        const char* name = sqlite3_bind_parameter_name(statement, index);
        std::size_t number;
        if (!name) {
            number = ++bare_taken;
        } else {
            std::string_view text(name);
            std::optional<std::size_t> parsed;
            if (text.starts_with('?') || text.starts_with('$'))
                parsed = parameter_number(text.substr(1));
            if (!parsed) {
                if (text.starts_with('$'))
                    return Error{invalid_data_text("parameters with non-integer names are not currently supported: " +
                                                   std::string(text.substr(1)))};
                return Error{invalid_data_text("unsupported SQL parameter format: " + std::string(text))};
            }
            if (*parsed == 0)
                return Error{invalid_data_text("parameter numbers start at 1: " + std::string(text))};
            number = *parsed;
        }
        if (number > values.size())
            break;
        if (bind_value(statement, index, values[number - 1]) != SQLITE_OK)
            return Error{database_error_text(sqlite3_db_handle(statement))};
    }
    return {};
}

Result<ExecuteOutcome> execute_text(ConnectionState& connection, std::string_view sql,
                                    const std::vector<SqlValue>& values)
{
    ExecuteOutcome outcome;
    Result<void> ran = run_statements(
        connection, sql, values, [](sqlite3_stmt*) {},
        [&](std::uint64_t changes) { outcome.rows_affected += changes; });
    if (!ran)
        return Error{ran.error()};
    outcome.last_insert_id = sqlite3_last_insert_rowid(connection.db);
    return outcome;
}

namespace {

// A statement's result columns in the order the answer's object keeps its members (by name;
// the JSON library's objects are sorted), so each row is built by appending at the end.
struct RowShape {
    std::vector<std::string> names;  // in member order
    std::vector<int> columns;        // the column of each member
    std::vector<bool> repeats;       // the name equals the previous one

    explicit RowShape(sqlite3_stmt* statement)
    {
        int count = sqlite3_column_count(statement);
        std::vector<std::pair<std::string, int>> named;
        for (int column = 0; column < count; ++column) {
            const char* name = sqlite3_column_name(statement, column);
            named.emplace_back(name ? name : "", column);
        }
        // Stable: of two columns with one name, the later one comes last and gives the value.
        std::stable_sort(named.begin(), named.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < named.size(); ++i) {
            repeats.push_back(!names.empty() && named[i].first == names.back());
            names.push_back(std::move(named[i].first));
            columns.push_back(named[i].second);
        }
    }

    Json row(sqlite3_stmt* statement) const
    {
        Json row = Json::object();
        auto& members = row.get_ref<Json::object_t&>();
        Json::object_t::iterator last = members.end();
        for (std::size_t i = 0; i < names.size(); ++i) {
            Json value = column_to_json(statement, columns[i]);
            if (repeats[i])
                last->second = std::move(value);
            else
                last = members.emplace_hint(members.end(), names[i], std::move(value));
        }
        return row;
    }
};

}

Result<Json> select_text(ConnectionState& connection, std::string_view sql, const std::vector<SqlValue>& values)
{
    Json rows = Json::array();
    auto& row_list = rows.get_ref<Json::array_t&>();
    sqlite3_stmt* shaped_for = nullptr;
    std::optional<RowShape> shape;
    Result<void> ran = run_statements(
        connection, sql, values,
        [&](sqlite3_stmt* statement) {
            if (shaped_for != statement) {
                // Column names are asked once per statement, not once per row.
                shape.emplace(statement);
                shaped_for = statement;
            }
            row_list.push_back(shape->row(statement));
        },
        [&](std::uint64_t) { shaped_for = nullptr; });
    if (!ran)
        return Error{ran.error()};
    return rows;
}

}
