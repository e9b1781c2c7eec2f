#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/host_service.h"

namespace qvx {

// The ordered list of services. List order is the order of setup, of event delivery and of
// the exit hooks. Used on the main thread alone (the application registers and sets up its
// services there, and calls and events reach them there), so it holds no lock.
class ServiceList {
public:
    ServiceList() = default;
    ServiceList(const ServiceList&) = delete;
    ServiceList& operator=(const ServiceList&) = delete;

    // Drops every service of the same name (none of its hooks is called), then appends.
    void register_service(HostServicePtr service);

    // Runs the setup hook of every service not yet set up, in list order, stopping at the
    // first failure.
    Result<void> set_up_pending(AppHandle& app);

    // Hands a call to the first service named `group`. Answers false when no service has that
    // name; `handled` tells whether the service took the command.
    bool dispatch(std::string_view group, std::string_view command, HostCall call,
                  Responder responder, bool& handled);

    void deliver(const AppEvent& event);

    std::vector<std::string> names() const;

private:
    struct Entry {
        HostServicePtr service;
        bool set_up = false;
    };

    std::vector<Entry> m_entries;
};

}
