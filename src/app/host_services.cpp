#include "app/host_services.h"

#include "app/schema_migrations.h"
#include "dialog/dialog_service.h"
#include "fs/file_service.h"
#include "sql/sql_service.h"

namespace qvx {

std::vector<HostServicePtr> make_host_services()
{
    std::vector<HostServicePtr> services;
    services.push_back(std::make_unique<SqlService>(declare_migrations()));
    // One list of picked paths for the run: the dialogs add to it, the file service reads it.
    auto picked_paths = std::make_shared<RuntimeAllowedPaths>();
    services.push_back(std::make_unique<FileService>(picked_paths));
    services.push_back(std::make_unique<DialogService>(picked_paths));
    return services;
}

}
