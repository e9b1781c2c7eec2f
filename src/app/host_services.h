#pragma once

#include <vector>

#include "shell/host_service.h"

namespace qvx {

// The host's services in registration order: "sql" (with the database's migration list),
// "fs", "dialog".
std::vector<HostServicePtr> make_host_services();

}
