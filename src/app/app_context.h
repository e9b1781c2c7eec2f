#pragma once

#include <string_view>

#include "bridge/page_asset_table.h"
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

}
