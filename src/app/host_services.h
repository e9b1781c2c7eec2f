#pragma once

#include <vector>

#include "shell/host_service.h"

namespace qvx {

// The factories of the host's services in registration order: "sql" (holding the database's
// migration list, declared here), "fs", "dialog".
std::vector<ServiceFactory> host_service_factories();

}
