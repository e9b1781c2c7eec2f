#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/host_service.h"

namespace qvx {

// The ordered list of services. List order is the order of setup, of event delivery and of
// the exit hooks. Used on the main thread alone (the application creates its services there,
// and calls and events reach them there), so it holds no lock.
class ServiceList {
public:
    ServiceList() = default;
    ServiceList(const ServiceList&) = delete;
    ServiceList& operator=(const ServiceList&) = delete;

    // Drops every service of the same name (none of its hooks is called), then appends.
    void register_service(HostServicePtr service);

    // Registers the services of `factories`, given in registration order. The replacement rule
    // is applied to the factories' names first: a factory registered under a name already
    // present drops the earlier one, which is never called, and goes to the end. The survivors
    // are then called once each in list order, with `app`, stopping at the first failure; a
    // service must carry its factory's name, which is the group its commands are sent to.
    Result<void> create_services(std::vector<ServiceFactory> factories, const AppHandle& app);

    // Hands a call to the first service named `group`. Answers false when no service has that
    // name; `handled` tells whether the service took the command.
    bool dispatch(std::string_view group, std::string_view command, HostCall call,
                  Responder responder, bool& handled);

    void deliver(const AppEvent& event);

    std::vector<std::string> names() const;

private:
    std::vector<HostServicePtr> m_services;
};

}
