#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace qvx {

struct AppFolders;

// The text the page names a file with: a file URL, or a path (a drive-letter path such as
// C:\... is a path, not a URL). Refused: a URL of any other scheme, and any ".." step, so that
// a path can never climb out of the folder it is joined to.
Result<std::filesystem::path> parse_file_path_argument(std::string_view text);

// The folder a base-folder number stands for. Only the application's own folders are offered.
Result<std::filesystem::path> base_folder_path(std::int64_t number, const AppFolders& folders);

// Joins a relative path to its base folder; an absolute path stands on its own and a relative
// path without a base folder is left as it is.
Result<std::filesystem::path> resolve_file_path(const std::filesystem::path& path,
                                                std::optional<std::int64_t> base_folder,
                                                const AppFolders& folders);

// Percent-decodes the path header. Fails when the decoded bytes are not UTF-8.
Result<std::string> percent_decode_utf8(std::string_view text);

}
