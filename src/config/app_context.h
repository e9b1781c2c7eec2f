#pragma once

#include <filesystem>
#include <string_view>

#include "bridge/page_assets.h"
#include "config/product_config.h"
#include "permissions/permission_table.h"

namespace qvx {

// Everything start-up gathers once; read-only afterwards and shared by every thread.
struct AppContext {
    ProductConfig config;
    PackageIdentity package;
    IconImage icon;
    CommandPermissionTable permissions;
    PageAssetTable assets;
};

// The build-time inputs of the context, as they are compiled into the program.
struct ContextSources {
    std::string_view product_json;
    std::string_view permissions_json;
    IconImage icon;
};

// The sources compiled into this program.
ContextSources embedded_context_sources();

Result<AppContext> build_app_context(PageAssetTable assets, const ContextSources& sources);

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
