#pragma once

#include <filesystem>
#include <system_error>

#include "base/private_folder.h"

namespace qvx {

// The data folder and the database hold the institute's records: what the host creates there
// is its user's alone (folder 0700, files 0600), whatever the umask would leave open to others.
// What exists already keeps the mode its owner gave it.

// The folder itself: create_private_folder of base/private_folder.h.

// Creates `file` empty, unless something is there already. SQLite gives the -wal and -shm
// files it makes later the main file's mode, so making the main file this way first covers them too.
void create_private_file(const std::filesystem::path& file, std::error_code& error);

}
