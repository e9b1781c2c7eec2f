#pragma once

#include <filesystem>

#include "base/result.h"

namespace qvx {

// What the host accepts as the place of the institute's records. Whatever stands there before
// the first run was put there by someone: a link, or a folder that someone else may change,
// would carry the database (every student and the accounts' password hashes) to a place of
// theirs. Each check looks at the name itself (lstat), never through a link, and creates
// nothing; a refusal says what is wrong and what to do about it.

// The data folder: see check_private_folder. A folder that is not there yet passes: the first
// load creates it.
Result<void> check_data_folder(const std::filesystem::path& folder);

// A database file and the write-ahead log and shared-memory index beside it (the name followed
// by -wal and -shm): each, when it exists, a regular file of this user's and not a link (a
// dangling link would have SQLite create the file wherever it points). A file that is not
// there yet passes.
Result<void> check_database_file(const std::filesystem::path& file);

}
