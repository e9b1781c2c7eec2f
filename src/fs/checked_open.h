#pragma once

#include <filesystem>
#include <string>

#include <sys/types.h>

#include "base/unique_fd.h"

namespace qvx {

// Opens the path the permission check answered, and only that one: every folder on the way is
// entered without following a link, and the last part is not followed either. The checked path
// holds no link, so a link met here was swapped in after the check, and the open fails with
// ELOOP instead of reaching wherever it points. Returns the descriptor, or none with errno set.
UniqueFd open_checked_path(const std::filesystem::path& checked, int flags, mode_t mode = 0);

// Opens the folder that holds the checked path, entered the same way, for reading (so that it
// can be flushed) and for the *at calls that create and rename inside it; `name` receives the
// path's last part. Returns the descriptor, or none with errno set.
UniqueFd open_checked_folder(const std::filesystem::path& checked, std::string& name);

}
