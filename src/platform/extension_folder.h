#pragma once

#include <filesystem>

#include "base/result.h"

namespace qvx {

// The folder beside the executable that holds the web-process extension, and the extension's
// file name in it.
inline constexpr char kExtensionFolderName[] = "web-extensions";
inline constexpr char kBridgeExtensionFile[] = "qvx-bridge-extension.so";

// The web engine loads every module in its extension folder into the process that runs the
// page, where each could read the invoke key and call the host as the page. So the folder is
// trusted only when nobody but its user or root can have put anything there: the folder and
// every entry in it owned by `owner` or root and writable by nobody else, no entry a link or
// anything but a regular file, and the bridge's file among them. The error says what is wrong.
Result<void> check_extension_folder(const std::filesystem::path& folder, unsigned owner);

// The extension folder beside the running executable (found through /proc/self/exe).
Result<std::filesystem::path> extension_folder_of_this_executable();

}
