#pragma once

#include <filesystem>
#include <string>

#include "permissions/path_check.h"

namespace qvx {

// The application's own folders. The identifier alone names them.
struct AppFolders {
    std::filesystem::path app_config;      // roaming data folder + identifier
    std::filesystem::path app_data;        // the same folder
    std::filesystem::path app_local_data;  // local data folder + identifier
    std::filesystem::path app_cache;       // the same folder
    std::filesystem::path home;

    static AppFolders from_known_folders(const std::filesystem::path& roaming_data,
                                         const std::filesystem::path& local_data,
                                         const std::filesystem::path& home,
                                         const std::string& identifier);

    PathVariables path_variables() const { return {app_data, app_local_data, home}; }
};

}
