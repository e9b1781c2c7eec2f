#include "sql/parameter_slots.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

#include "sql/sql_errors.h"

namespace qvx {
namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The characters SQLite lets an identifier or a parameter name go on with.
bool is_name_char(unsigned char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
}

// Walks the tokens of one statement's text the way SQLite's tokenizer does, as far as telling
// parameters apart needs: comments, quoted strings and identifiers are skipped whole.
class ParameterScan {
public:
    ParameterScan(std::string_view sql, sqlite3_stmt* statement) : m_sql(sql), m_statement(statement) {}

    // Assigns slots as SQLite does: a bare "?" takes the slot after the highest one so far,
    // "?N" raises the highest to N, and a name takes the slot SQLite gave it.
    void run()
    {
        while (m_at < m_sql.size()) {
            unsigned char c = static_cast<unsigned char>(m_sql[m_at]);
            if (c == '-' && next_is('-'))
                skip_past("\n");
            else if (c == '/' && next_is('*'))
                skip_past("*/", 2);
            else if (c == '\'' || c == '"' || c == '`')
                skip_quoted(static_cast<char>(c));
            else if (c == '[')
                skip_past("]");
            else if (c == '?')
                numbered_or_bare();
            else if (c == '$' || c == ':' || c == '@')
                named();
            else if (is_name_char(c))
                skip_name(m_at);
            else
                ++m_at;
        }
    }

    int highest() const { return m_highest; }
    const std::vector<int>& bare() const { return m_bare; }

private:
    bool next_is(char c) const { return m_at + 1 < m_sql.size() && m_sql[m_at + 1] == c; }

    void skip_past(std::string_view end, std::size_t opener = 1)
    {
        std::size_t found = m_sql.find(end, m_at + opener);
        m_at = found == std::string_view::npos ? m_sql.size() : found + end.size();
    }

    // A quote inside is written twice.
    void skip_quoted(char quote)
    {
        for (++m_at; m_at < m_sql.size(); ++m_at) {
            if (m_sql[m_at] != quote)
                continue;
            if (next_is(quote)) {
                ++m_at;
                continue;
            }
            ++m_at;
            return;
        }
    }

    std::size_t skip_name(std::size_t from)
    {
        m_at = from;
        while (m_at < m_sql.size() && is_name_char(static_cast<unsigned char>(m_sql[m_at])))
            ++m_at;
        return m_at;
    }

    void numbered_or_bare()
    {
        std::size_t start = ++m_at;
        while (m_at < m_sql.size() && is_digit(static_cast<unsigned char>(m_sql[m_at])))
            ++m_at;
        if (m_at == start) {
            m_bare.push_back(++m_highest);
            return;
        }
        // SQLite refuses numbers past its limit when preparing; leading zeros may be many.
        long long number = 0;
        for (std::size_t digit = start; digit < m_at; ++digit)
            number = std::min<long long>(number * 10 + (m_sql[digit] - '0'), 1LL << 31);
        m_highest = std::max(m_highest, static_cast<int>(std::min<long long>(number, 1LL << 30)));
    }

    void named()
    {
        std::size_t start = m_at;
        std::size_t end = skip_name(m_at + 1);
        std::string name(m_sql.substr(start, end - start));
        m_highest = std::max(m_highest, sqlite3_bind_parameter_index(m_statement, name.c_str()));
    }

    std::string_view m_sql;
    sqlite3_stmt* m_statement;
    std::size_t m_at = 0;
    int m_highest = 0;
    std::vector<int> m_bare;
};

}

Result<std::vector<bool>> bare_parameter_slots(sqlite3_stmt* statement)
{
    int count = sqlite3_bind_parameter_count(statement);
    std::vector<bool> bare(static_cast<std::size_t>(count) + 1, false);

    bool numbered = false;
    for (int index = 1; index <= count; ++index) {
        const char* name = sqlite3_bind_parameter_name(statement, index);
        numbered = numbered || (name && name[0] == '?');
    }
    if (!numbered) {
        // Only "?N" leaves empty slots: every nameless one is a bare "?".
        for (int index = 1; index <= count; ++index)
            bare[static_cast<std::size_t>(index)] = sqlite3_bind_parameter_name(statement, index) == nullptr;
        return bare;
    }

    const char* sql = sqlite3_sql(statement);
    ParameterScan scan(sql ? sql : "", statement);
    scan.run();
    if (scan.highest() != count)
        return Error{invalid_data_text("the parameters of a statement could not be told apart")};
    for (int slot : scan.bare())
        bare[static_cast<std::size_t>(slot)] = true;
    return bare;
}

}
