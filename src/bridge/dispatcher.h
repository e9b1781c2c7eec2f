#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bridge/throttled_notice.h"
#include "permissions/permission_table.h"
#include "shell/host_call.h"
#include "shell/service_list.h"

namespace qvx {

// A call that passed the three checks on what its headers say: its body may now be read into
// its arguments. Only the dispatcher makes one.
class AdmittedCall {
public:
    HostCall& call() { return m_call; }
    const Responder& responder() const { return m_responder; }

private:
    friend class CommandDispatcher;
    AdmittedCall(HostCall call, Responder responder) : m_call(std::move(call)), m_responder(std::move(responder)) {}

    HostCall m_call;
    Responder m_responder;
};

// The three checks every host call passes before a service sees it: the run's invoke key,
// the caller's origin and the permission set; then the hand-over to the group's service.
class CommandDispatcher {
public:
    CommandDispatcher(const CommandPermissionTable& permissions, ServiceList& services,
                      std::string invoke_key, std::string page_origin);

    // Whether `invoke_key` is this run's. A call with a wrong key is dropped unanswered; such
    // calls are counted on standard error at most once a second.
    bool admits(std::string_view invoke_key);

    // The three checks, on the command key, the origin and the invoke key alone, so that they
    // come before any of the call's body is read or allocated. A call with a wrong key is
    // dropped unanswered (its responder released at once); one the permission rule refuses, or
    // a key without the "plugin:" prefix, is answered with the refusal. Neither is returned.
    std::optional<AdmittedCall> admit_host_call(HostCall call, std::string_view invoke_key, Responder responder);

    // Hands an admitted call, its arguments read, to its group's service, which answers it (or
    // the refusal of a group or command not found does). An exception that leaves the service's
    // handler becomes the call's failure answer.
    void dispatch_admitted(AdmittedCall admitted);

    // Both of the above, for a call whose arguments are at hand: answers through `responder`
    // exactly once, except for a call with a wrong invoke key, which is dropped unanswered.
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
