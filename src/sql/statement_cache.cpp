/*
 * Prepares the statements of an SQL text lazily and keeps recently used texts. PreparedText
 * remembers the offset where its next unprepared statement begins. StatementCache keeps its
 * entries in a list ordered by use, with the most recent at the front, and indexes them by views
 * into each entry's own text.
 */
#include "sql/statement_cache.h"

#include "sql/sql_errors.h"

namespace qvx {

PreparedText::~PreparedText()
{
    for (sqlite3_stmt* statement : m_statements)
        sqlite3_finalize(statement);
}

Result<sqlite3_stmt*> PreparedText::statement(sqlite3* db, std::size_t index)
{
    if (index < m_statements.size())
        return m_statements[index];
    // Preparing out of order would store a statement under the wrong index.
    if (m_complete || index > m_statements.size())
        return static_cast<sqlite3_stmt*>(nullptr);

    // Empty statements (a stray semicolon, a trailing comment) prepare to nothing: skip them.
    while (m_next_offset < m_sql.size()) {
        const char* start = m_sql.data() + m_next_offset;
        const char* tail = nullptr;
        sqlite3_stmt* prepared = nullptr;
        int status = sqlite3_prepare_v3(db, start, static_cast<int>(m_sql.size() - m_next_offset),
                                        SQLITE_PREPARE_PERSISTENT, &prepared, &tail);
        if (status != SQLITE_OK)
            return Error{database_error_text(db)};
        std::size_t consumed = tail ? static_cast<std::size_t>(tail - start) : m_sql.size() - m_next_offset;
        m_next_offset += consumed;
        if (prepared) {
            m_statements.push_back(prepared);
            return prepared;
        }
        // No statement and no progress means nothing is left to prepare; without this break the
        // loop would spin.
        if (consumed == 0)
            break;
    }
    m_complete = true;
    return static_cast<sqlite3_stmt*>(nullptr);
}

PreparedText& StatementCache::get(std::string_view sql)
{
    if (auto found = m_index.find(sql); found != m_index.end()) {
        // splice moves the node without invalidating the iterator stored in the index.
        m_entries.splice(m_entries.begin(), m_entries, found->second);
        return *m_entries.front();
    }
    if (m_entries.size() >= m_capacity && !m_entries.empty()) {
        // The index key views the entry's own string, so it goes before the entry; with a capacity
        // of 0 the cache still holds the newest text.
        m_index.erase(m_entries.back()->sql());
        m_entries.pop_back();
    }
    m_entries.push_front(std::make_unique<PreparedText>(std::string(sql)));
    m_index.emplace(m_entries.front()->sql(), m_entries.begin());
    return *m_entries.front();
}

void StatementCache::clear()
{
    m_index.clear();
    m_entries.clear();
}

}
