#include "sql/statement_runner.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "sql/json_text_writer.h"
#include "sql/parameter_slots.h"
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
        QVX_TRY_ASSIGN(sqlite3_stmt* statement, text.statement(connection.db, index));
        if (!statement)
            return {};

        StatementRun run(statement);
        QVX_TRY(bind_parameters(statement, values, bare_taken));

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
    QVX_TRY_ASSIGN(std::vector<bool> bare, bare_parameter_slots(statement));
    int count = sqlite3_bind_parameter_count(statement);
    for (int index = 1; index <= count; ++index) {
        const char* name = sqlite3_bind_parameter_name(statement, index);
        std::size_t number;
        if (!name) {
            // An empty slot that "?N" left below N: no parameter stands there.
            if (!bare[static_cast<std::size_t>(index)])
                continue;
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
    QVX_TRY(run_statements(connection, sql, values, [](sqlite3_stmt*) {},
                           [&](std::uint64_t changes) { outcome.rows_affected += changes; }));
    outcome.last_insert_id = sqlite3_last_insert_rowid(connection.db);
    return outcome;
}

Result<void> visit_rows(ConnectionState& connection, std::string_view sql, const std::vector<SqlValue>& values,
                        const std::function<void(sqlite3_stmt*)>& on_row)
{
    return run_statements(connection, sql, values, on_row, [](std::uint64_t) {});
}

namespace {

// The connection's answer buffer for one select. A buffer grown past the cap is let go when the
// select ends, however it ends, rather than held by a connection that may sit idle.
struct AnswerBuffer {
    explicit AnswerBuffer(std::string& kept) : text(kept) {}
    ~AnswerBuffer()
    {
        if (text.capacity() > kAnswerBufferCap)
            std::string().swap(text);
    }
    AnswerBuffer(const AnswerBuffer&) = delete;
    AnswerBuffer& operator=(const AnswerBuffer&) = delete;

    std::string& text;
};

// A statement's result columns as the members of its row objects: each member's key, written
// once per statement as JSON text with its separator, and the column that gives its value.
class RowShape {
public:
    explicit RowShape(sqlite3_stmt* statement)
    {
        int count = sqlite3_column_count(statement);
        std::vector<std::string_view> names;
        for (int column = 0; column < count; ++column) {
            const char* name = sqlite3_column_name(statement, column);
            std::string_view key(name ? name : "");
            auto earlier = std::find(names.begin(), names.end(), key);
            if (earlier != names.end()) {
                // The member keeps the first column's place and takes this column's value.
                m_members[static_cast<std::size_t>(earlier - names.begin())].column = column;
                continue;
            }
            names.push_back(key);
            std::string prefix = m_members.empty() ? "" : ",";
            if (!append_json_string(prefix, key))
                m_unreadable_name = true;
            prefix += ':';
            m_members.push_back({std::move(prefix), column});
        }
    }

    // A column name that is not UTF-8 (possible in a file that another program wrote) cannot
    // be a member's key.
    bool has_unreadable_name() const { return m_unreadable_name; }

    void append_row(std::string& out, sqlite3_stmt* statement) const
    {
        out += '{';
        for (const Member& member : m_members) {
            out += member.key;
            append_column_json(out, statement, member.column);
        }
        out += '}';
    }

private:
    struct Member {
        std::string key;  // ,"name":
        int column;
    };
    std::vector<Member> m_members;
    bool m_unreadable_name = false;
};

}

Result<std::string> select_text(ConnectionState& connection, std::string_view sql,
                                const std::vector<SqlValue>& values)
{
    // Growing a fresh string for every answer faults in new pages at each doubling, which for a
    // directory's worth of photos cost more than writing the text itself.
    AnswerBuffer buffer(connection.answer_buffer);
    std::string& rows = buffer.text;
    rows.assign(1, '[');
    std::string refusal;
    sqlite3_stmt* shaped_for = nullptr;
    std::optional<RowShape> shape;
    QVX_TRY(run_statements(
        connection, sql, values,
        [&](sqlite3_stmt* statement) {
            if (shaped_for != statement) {
                // Column names are asked once per statement, not once per row.
                shape.emplace(statement);
                shaped_for = statement;
                if (shape->has_unreadable_name())
                    refusal = invalid_data_text("a result column's name is not valid UTF-8");
            }
            if (!refusal.empty())
                return;
            if (rows.size() > 1)
                rows += ',';
            shape->append_row(rows, statement);
        },
        [&](std::uint64_t) { shaped_for = nullptr; }));
    if (!refusal.empty())
        return Error{refusal};
    rows += ']';
    // An answer past the cap takes the buffer with it, which would be let go anyway; any other
    // goes out as an exact copy, and the buffer's grown and touched memory serves the next select.
    if (rows.capacity() > kAnswerBufferCap)
        return std::move(rows);
    return std::string(rows);
}

}
