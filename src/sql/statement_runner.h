#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "base/result.h"
#include "shell/host_call.h"
#include "sql/sql_value.h"
#include "sql/statement_cache.h"

namespace qvx {

// What a connection's worker thread works with: the handle and its cached statements.
struct ConnectionState {
    sqlite3* db = nullptr;
    StatementCache statements;
    // Where a select writes its answer's text before it is handed out, kept between selects.
    std::string answer_buffer;
};

// The largest answer buffer a connection keeps between selects (about a thousand rows with
// photos); larger ones are released after their select. A pool holds at most ten
// connections, so this bounds what kept buffers can hold.
inline constexpr std::size_t kAnswerBufferCap = 32u << 20;

struct ExecuteOutcome {
    std::uint64_t rows_affected = 0;
    std::int64_t last_insert_id = 0;
};

// Runs every statement of `sql` in order, each committing on its own unless the text begins a
// transaction. The first failure ends the run; the statements before it stay done.
Result<ExecuteOutcome> execute_text(ConnectionState& connection, std::string_view sql,
                                    const std::vector<SqlValue>& values);

// Runs every statement of `sql` in order and answers the rows of all of them as JSON text: an
// array of objects whose members are the result columns by name, in column order. Of two
// columns with one name, the member stands where the first one does and takes the later one's
// value.
Result<std::string> select_text(ConnectionState& connection, std::string_view sql,
                                const std::vector<SqlValue>& values);

// Runs every statement of `sql` in order and hands each row to `on_row` while the statement
// stands on it, for a caller that reads the columns itself rather than an answer's text.
Result<void> visit_rows(ConnectionState& connection, std::string_view sql, const std::vector<SqlValue>& values,
                        const std::function<void(sqlite3_stmt*)>& on_row);

// Binds the values to one statement's parameters, in SQLite's parameter order: $N and ?N take
// value N, a bare ? the value after the last one a bare ? of this call took (`bare_taken`
// counts on across statements), and binding stops at the first parameter past the last value,
// so it and every later one read NULL. The empty slots that ?N leaves below N are no
// parameters. Other parameter forms are refused.
Result<void> bind_parameters(sqlite3_stmt* statement, const std::vector<SqlValue>& values,
                             std::size_t& bare_taken);

}
