#include "app/host_services.h"

#include "app/schema_migrations.h"
#include "base/new_file.h"
#include "config/app_folders.h"
#include "config/product_config.h"
#include "dialog/dialog_service.h"
#include "fs/file_service.h"
#include "permissions/permission_table.h"
#include "sql/sql_service.h"

namespace qvx {
namespace {

// In the data folder, which the SQL service has checked by then.
constexpr const char* kUnfinishedWritesRecord = "unfinished-writes";

}

void remove_leftovers_of_earlier_runs(const AppFolders& folders)
{
    remove_leftover_temporaries(folders.app_data);
    remove_leftover_temporaries(folders.app_local_data);
    UnfinishedWrites(folders.app_data / kUnfinishedWritesRecord).remove_leftovers_of_earlier_runs();
    std::error_code failed;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(failed);
    if (!failed)
        remove_leftover_check_folders(temporary);
}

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
                             auto unfinished = std::make_shared<UnfinishedWrites>(app.folders.app_data / kUnfinishedWritesRecord);
                             return Result<HostServicePtr>(std::make_unique<FileService>(
                                 picked_paths, app.folders, app.permissions.global_scope("fs"), app.runtime,
                                 std::move(unfinished)));
                         }});
    factories.push_back({"dialog", [picked_paths](const AppHandle& app) {
                             return Result<HostServicePtr>(
                                 std::make_unique<DialogService>(picked_paths, app.dialogs, app.config.product_name));
                         }});
    return factories;
}

}
