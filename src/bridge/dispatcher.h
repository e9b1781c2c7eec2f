#pragma once

#include <string>
#include <string_view>

#include "bridge/throttled_notice.h"
#include "permissions/permission_table.h"
#include "shell/host_call.h"
#include "shell/service_list.h"

namespace qvx {

// The three checks every host call passes before a service sees it: the run's invoke key,
// the caller's origin and the permission set; then the hand-over to the group's service.
class CommandDispatcher {
public:
    CommandDispatcher(const CommandPermissionTable& permissions, ServiceList& services,
                      std::string invoke_key, std::string page_origin);

    // Whether `invoke_key` is this run's. A call with a wrong key is dropped unanswered; such
    // calls are counted on standard error at most once a second.
    bool admits(std::string_view invoke_key);

    // Answers through `responder` exactly once, except for a call with a wrong invoke key,
    // which is dropped unanswered (its responder released at once).
    void dispatch_host_call(HostCall call, std::string_view invoke_key, Responder responder);

    const std::string& page_origin() const { return m_page_origin; }

private:
    const CommandPermissionTable& m_permissions;
    ServiceList& m_services;
    std::string m_invoke_key;
    std::string m_page_origin;
    ThrottledNotice m_wrong_key_notice;
};

// A fresh random invoke key from the system's random source.
std::string generate_invoke_key();

// The window and web view labels of the page's calls.
inline constexpr std::string_view kMainLabel = "main";

}
