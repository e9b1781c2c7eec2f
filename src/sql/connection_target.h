#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "sql/connection.h"

namespace qvx {

// Where a connection text leads: the database file and how to open it.
struct ConnectionTarget {
    std::string file_path;
    ConnectionSettings settings;
};

// Splits "sqlite:<file name>" at its first colon; the file is the one of that name in `folder`.
// After a "?" the text may carry mode, cache, immutable and vfs. Refuses other schemes, and a
// path that is not a bare file name (with or without "./" before it), with "invalid connection
// url: " + the text.
Result<ConnectionTarget> resolve_connection_target(std::string_view connection_text,
                                                   const std::filesystem::path& folder);

// Whether the text names the sqlite scheme at all (what a load checks before anything else).
bool is_sqlite_connection_text(std::string_view connection_text);

}
