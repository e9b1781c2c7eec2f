/*
 * Builds the host's service list: one SQL service, made with the declared schema migrations.
 */
#include "lib/host_services.h"

#include "lib/schema_migrations.h"
#include "sql/sql_service.h"

namespace qvx {

std::vector<HostServicePtr> make_host_services()
{
    std::vector<HostServicePtr> services;
    services.push_back(std::make_unique<SqlService>(declare_migrations()));
    return services;
}

}
