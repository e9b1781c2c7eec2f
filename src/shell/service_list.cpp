#include "shell/service_list.h"

#include <algorithm>

namespace qvx {

void ServiceList::register_service(HostServicePtr service)
{
    std::string_view name = service->name();
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.service->name() == name; });
    m_entries.push_back({std::move(service), false});
}

Result<void> ServiceList::set_up_pending(AppHandle& app)
{
    for (Entry& entry : m_entries) {
        if (entry.set_up)
            continue;
        entry.set_up = true;
        Result<void> result = entry.service->setup(app);
        if (!result)
            return result;
    }
    return {};
}

bool ServiceList::dispatch(std::string_view group, std::string_view command, HostCall call,
                           Responder responder, bool& handled)
{
    for (Entry& entry : m_entries) {
        if (entry.service->name() == group) {
            handled = entry.service->handle_command(command, std::move(call), std::move(responder));
            return true;
        }
    }
    return false;
}

void ServiceList::deliver(const AppEvent& event)
{
    for (Entry& entry : m_entries)
        entry.service->on_event(event);
}

std::vector<std::string> ServiceList::names() const
{
    std::vector<std::string> names;
    for (const Entry& entry : m_entries)
        names.emplace_back(entry.service->name());
    return names;
}

}
