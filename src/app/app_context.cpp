/*
 * Parses the embedded product and permission JSON and the version, returning the first failure,
 * and gathers them with the icon and page assets into one context.
 */
#include "app/app_context.h"

namespace qvx {

Result<AppContext> build_app_context(PageAssetTable assets, const ContextSources& sources)
{
    QVX_TRY_ASSIGN(ProductConfig config, ProductConfig::from_json(sources.product_json));
    QVX_TRY_ASSIGN(SemanticVersion version, SemanticVersion::parse(config.version));
    QVX_TRY_ASSIGN(CommandPermissionTable permissions, CommandPermissionTable::from_json(sources.permissions_json));

    const PackageInfo& info = config.package;
    // Built before config is moved into the result, since info refers into config.
    PackageIdentity package{config.product_name, version, info.authors, info.description, info.build_unit};
    return AppContext{std::move(config), std::move(package), sources.icon, std::move(permissions), std::move(assets)};
}

}
