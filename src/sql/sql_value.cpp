/*
 * Converts values between the page's JSON and SQLite. values_from_json turns the page's array into
 * SqlValues, bind_value hands one of them to a statement parameter, and append_column_json writes
 * one column of the current result row as JSON text into a growing answer.
 */
#include "sql/sql_value.h"

#include "shell/page_json.h"
#include "sql/json_text_writer.h"
#include "sql/sql_errors.h"

#include <cmath>
#include <cstring>

namespace qvx {

Result<std::vector<SqlValue>> values_from_json(const Json& values)
{
    if (!values.is_array())
        return Error{"values must be an array"};
    std::vector<SqlValue> converted;
    converted.reserve(values.size());
    for (const Json& value : values) {
        // The tests run in order, so only booleans, arrays and objects reach the depth check and
        // the dump; [1, true, [2]] becomes REAL 1.0, TEXT "true" and TEXT "[2]".
        if (value.is_null())
            converted.emplace_back(nullptr);
        else if (value.is_string())
            converted.emplace_back(value.get_ref<const std::string&>());
        else if (value.is_number())
            // Every number travels as a 64-bit float, integers too: the column's affinity
            // decides what is stored.
            converted.emplace_back(value.get<double>());
        else if (nests_deeper_than(value, kMaxJsonDepth))
            // Writing the text walks the value recursively: a deeper one could exhaust the stack.
            return Error{invalid_data_text("a value " + too_deep_text())};
        else
            converted.emplace_back(value.dump());
    }
    return converted;
}

int bind_value(sqlite3_stmt* statement, int index, const SqlValue& value)
{
    // One overload per alternative of SqlValue, each returning SQLite's status code for the bind.
    struct Binder {
        sqlite3_stmt* statement;
        int index;
        int operator()(std::nullptr_t) const { return sqlite3_bind_null(statement, index); }
        int operator()(std::int64_t number) const { return sqlite3_bind_int64(statement, index, number); }
        int operator()(double number) const { return sqlite3_bind_double(statement, index, number); }
        int operator()(const std::string& text) const
        {
            // The explicit byte length keeps any embedded zero bytes in the bound text.
            return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        int operator()(const Bytes& bytes) const
        {
            // A null pointer would bind NULL instead of an empty blob.
            static const std::uint8_t empty = 0;
            return sqlite3_bind_blob64(statement, index, bytes.empty() ? &empty : bytes.data(), bytes.size(),
                                       SQLITE_STATIC);
        }
    };
    // std::visit calls the overload for whichever alternative the value holds.
    return std::visit(Binder{statement, index}, value);
}

void append_column_json(std::string& out, sqlite3_stmt* statement, int column)
{
    // The storage class is read per row, so one column can yield a number in one row and a string
    // in the next.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        append_json_integer(out, sqlite3_column_int64(statement, column));
        return;
    case SQLITE_FLOAT: {
        double number = sqlite3_column_double(statement, column);
        // JSON has no token for NaN or infinity.
        if (std::isfinite(number))
            append_json_number(out, number);
        else
            out += "null";
        return;
    }
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // The length is read after the text pointer, so it counts the UTF-8 bytes just fetched.
        std::string_view view(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        if (!append_json_string(out, view))
            out += "null";
        return;
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
        int size = sqlite3_column_bytes(statement, column);
        out += '[';
        // Each byte becomes its decimal value: the bytes 0x01 and 0xFF give [1,255], and an empty
        // blob gives [].
        for (int i = 0; i < size; ++i) {
            if (i)
                out += ',';
            append_json_integer(out, bytes[i]);
        }
        out += ']';
        return;
    }
    default:
        // A NULL storage class writes null.
        out += "null";
    }
}

}
