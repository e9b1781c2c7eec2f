#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <sqlite3.h>

#include "base/result.h"
#include "base/text_encoding.h"
#include "shell/host_call.h"

namespace qvx {

// A value as it is bound to a statement parameter.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, Bytes>;

// The page's values, converted one by one: null as NULL, a string as TEXT, every number as
// REAL, and true, false, arrays and objects as the TEXT of their compact JSON.
Result<std::vector<SqlValue>> values_from_json(const Json& values);

// Binds one value to the 1-based parameter `index`. Texts and blobs are bound without a
// copy: the value must outlive the statement's next reset.
int bind_value(sqlite3_stmt* statement, int index, const SqlValue& value);

// Appends the JSON text of a result column of the current row, converted by the storage class
// it has in that row: integers as whole numbers, reals as numbers (non-finite ones as null),
// text as a string (null when it is not valid UTF-8), blobs as arrays of byte values.
void append_column_json(std::string& out, sqlite3_stmt* statement, int column);


}
