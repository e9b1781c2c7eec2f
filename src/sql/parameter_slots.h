#pragma once

#include <vector>

#include <sqlite3.h>

#include "base/result.h"

namespace qvx {

// Which of a prepared statement's parameter slots hold a bare "?". SQLite names neither a bare
// "?" nor the empty slots that "?N" leaves below N ("SELECT ?2, ?" has slots 1, 2 and 3, and
// only 3 is the bare one), so the statement's text tells them apart. Element i stands for slot
// i (element 0 is unused). Fails only when the text and SQLite disagree on the slot count.
Result<std::vector<bool>> bare_parameter_slots(sqlite3_stmt* statement);

}
