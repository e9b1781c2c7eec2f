#include "app/app_context.h"

namespace qvx {

Result<AppContext> build_app_context(PageAssetTable assets, const ContextSources& sources)
{
    Result<ProductConfig> config = ProductConfig::from_json(sources.product_json);
    if (!config)
        return config.failure();
    Result<SemanticVersion> version = SemanticVersion::parse(config.value().version);
    if (!version)
        return version.failure();
    Result<CommandPermissionTable> permissions =
        CommandPermissionTable::from_json(sources.permissions_json);
    if (!permissions)
        return permissions.failure();

    const PackageInfo& info = config.value().package;
    PackageIdentity package{config.value().product_name, version.value(), info.authors, info.description,
                            info.build_unit};
    return AppContext{std::move(config).value(), std::move(package), sources.icon,
                      std::move(permissions).value(), std::move(assets)};
}

}
