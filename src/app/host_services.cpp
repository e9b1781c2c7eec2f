#include "app/host_services.h"

#include "app/schema_migrations.h"
#include "config/app_folders.h"
#include "config/product_config.h"
#include "dialog/dialog_service.h"
#include "fs/file_service.h"
#include "permissions/permission_table.h"
#include "sql/sql_service.h"

namespace qvx {

std::vector<ServiceFactory> host_service_factories()
{
    std::vector<ServiceFactory> factories;
    // A factory is called once at most: the service it makes owns the list from then on.
    factories.push_back({"sql", [migrations = declare_migrations()](const AppHandle& app) mutable {
                             Result<std::unique_ptr<SqlService>> service = SqlService::create(
                                 std::move(migrations), app.folders.app_data, app.runtime, SqlServiceOptions{},
                                 backup_shape());
                             if (!service)
                                 return Result<HostServicePtr>(service.failure());
                             return Result<HostServicePtr>(std::move(service).value());
                         }});
    // One list of picked paths for the run: the dialogs add to it, the file service reads it.
    auto picked_paths = std::make_shared<RuntimeAllowedPaths>();
    factories.push_back({"fs", [picked_paths](const AppHandle& app) {
                             return Result<HostServicePtr>(std::make_unique<FileService>(
                                 picked_paths, app.folders, app.permissions.global_scope("fs"), app.runtime));
                         }});
    factories.push_back({"dialog", [picked_paths](const AppHandle& app) {
                             return Result<HostServicePtr>(
                                 std::make_unique<DialogService>(picked_paths, app.dialogs, app.config.product_name));
                         }});
    return factories;
}

}
