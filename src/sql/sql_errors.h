#pragma once

#include <string>
#include <string_view>

#include <sqlite3.h>

namespace qvx {

// The texts with which the SQL service rejects a command. The page shows them as they are.
inline constexpr std::string_view kPoolTimedOut = "pool timed out while waiting for an open connection";
inline constexpr std::string_view kPoolClosed = "attempted to acquire a connection on a closed pool";
inline constexpr std::string_view kTransactionLeftOpen =
    "the statements began a transaction and did not end it (no COMMIT or ROLLBACK): it was rolled back, "
    "and none of its changes were kept";
inline constexpr std::string_view kWorkerCrashed = "attempted to communicate with a crashed background worker";

// "error returned from database: (code: N) message", with the connection's extended result
// code and SQLite's message for the last failure on `db`.
std::string database_error_text(sqlite3* db);

// The same text for a failure that no open connection can describe (an open that failed
// before a handle existed).
std::string database_error_text(int extended_code, std::string_view message);

// "encountered unexpected or invalid data: " + detail.
std::string invalid_data_text(std::string_view detail);

}
