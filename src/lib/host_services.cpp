#include "lib/host_services.h"

namespace qvx {

std::vector<HostServicePtr> make_host_services()
{
    std::vector<HostServicePtr> services;
    return services;
}

}
