/*
 * Keeps the application's services one per name, builds them from their factories, and routes
 * calls and events to them. create_services first keeps only the last factory of each name, then
 * calls them in order. A factory's error, or a service naming itself other than its factory, stops
 * the build; services made before it stay registered.
 */
#include "shell/service_list.h"

#include <algorithm>

namespace qvx {
namespace {

// Registering a name already present drops the earlier entry and appends the new one, for
// services and their factories alike.
template<typename Entry, typename Name>
void replace_or_append(std::vector<Entry>& entries, Entry entry, Name name_of)
{
    std::string_view name = name_of(entry);
    // For entries named a, b, a in that order the list ends as b, a: the later a replaces the
    // first and moves to the end.
    std::erase_if(entries, [&](const Entry& present) { return name_of(present) == name; });
    entries.push_back(std::move(entry));
}

std::string_view service_name(const HostServicePtr& service)
{
    return service->name();
}

std::string_view factory_name(const ServiceFactory& factory)
{
    return factory.name;
}

}

void ServiceList::register_service(HostServicePtr service)
{
    replace_or_append(m_services, std::move(service), service_name);
}

Result<void> ServiceList::create_services(std::vector<ServiceFactory> factories, const AppHandle& app)
{
    std::vector<ServiceFactory> surviving;
    for (ServiceFactory& factory : factories)
        replace_or_append(surviving, std::move(factory), factory_name);
    for (const ServiceFactory& factory : surviving) {
        QVX_TRY_ASSIGN(HostServicePtr service, factory.create(app));
        if (service->name() != factory.name)
            return Error{"the service registered as \"" + factory.name + "\" calls itself \"" +
                         std::string(service->name()) + "\""};
        register_service(std::move(service));
    }
    return {};
}

bool ServiceList::dispatch(std::string_view group, std::string_view command, HostCall call,
                           Responder responder, bool& handled)
{
    for (HostServicePtr& service : m_services) {
        if (service->name() == group) {
            // True is returned once a service of the group exists, whatever it answers; handled
            // carries whether that service knew the command.
            handled = service->handle_command(command, std::move(call), std::move(responder));
            return true;
        }
    }
    return false;
}

void ServiceList::deliver(const AppEvent& event)
{
    for (HostServicePtr& service : m_services)
        service->on_event(event);
}

std::vector<std::string> ServiceList::names() const
{
    std::vector<std::string> names;
    for (const HostServicePtr& service : m_services)
        names.emplace_back(service->name());
    return names;
}

}
