#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/result.h"

namespace qvx {

// The folders that hold the institute's records (the data folder with the database, the web
// view's state folder) are their user's alone.

// Creates `folder` with mode 0700, whatever the umask would leave open to others, unless it is
// there (and any missing parent, with the usual mode). What exists already keeps the mode its
// owner gave it.
void create_private_folder(const std::filesystem::path& folder, std::error_code& error);

// Whether a folder that is already there may hold such records: a real folder (not a link to
// one, which would carry them wherever it points), owned by this user, that no other user may
// write (who could then replace what is in it). The name itself is looked at (lstat), never
// through a link, and nothing is created; a folder that is not there yet passes. A refusal
// begins with `what` and the path, and says what to do about it.
Result<void> check_private_folder(const std::filesystem::path& folder, std::string_view what);

}
