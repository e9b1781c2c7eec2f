#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

#include "base/result.h"

namespace qvx {

// The statements of one SQL text, prepared one at a time as the text runs: a later statement
// may name a table that an earlier one creates, so it can only be prepared after that one ran.
class PreparedText {
public:
    explicit PreparedText(std::string sql) : m_sql(std::move(sql)) {}
    ~PreparedText();
    PreparedText(const PreparedText&) = delete;
    PreparedText& operator=(const PreparedText&) = delete;

    // The statement at `index`, preparing it now if it has not been yet; nullptr past the last
    // statement. Statements must be asked for in order the first time.
    Result<sqlite3_stmt*> statement(sqlite3* db, std::size_t index);

    const std::string& sql() const { return m_sql; }

private:
    std::string m_sql;
    std::vector<sqlite3_stmt*> m_statements;
    std::size_t m_next_offset = 0;
    bool m_complete = false;
};

// The connection's most recently used SQL texts, prepared once and reused when the same text
// runs again. Used only on the connection's own worker thread.
class StatementCache {
public:
    explicit StatementCache(std::size_t capacity) : m_capacity(capacity) {}

    // The prepared form of `sql`, moved to the front; the least recently used text is
    // finalized when the cache is full.
    PreparedText& get(std::string_view sql);

    void clear();
    std::size_t size() const { return m_entries.size(); }

private:
    std::size_t m_capacity;
    std::list<std::unique_ptr<PreparedText>> m_entries;
    std::unordered_map<std::string_view, std::list<std::unique_ptr<PreparedText>>::iterator> m_index;
};

}
