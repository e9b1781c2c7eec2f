/*
 * Guards host calls: admit_host_call checks the invoke key, then the permission table for the
 * command and origin, and refuses commands outside "plugin:". dispatch_admitted then splits the
 * key into group and command, hands the call to the service list and answers any failure itself.
 */
#include "bridge/dispatcher.h"

#include <cstdio>

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace qvx {

CommandDispatcher::CommandDispatcher(const CommandPermissionTable& permissions,
                                     ServiceList& services, std::string invoke_key,
                                     std::string page_origin)
    : m_permissions(permissions)
    , m_services(services)
    , m_invoke_key(std::move(invoke_key))
    , m_page_origin(std::move(page_origin))
{
}

bool CommandDispatcher::admits(std::string_view invoke_key)
{
    // The lengths are compared first; CRYPTO_memcmp then takes the same time wherever the keys
    // differ, so timing does not show how much of a key was right.
    bool key_matches = invoke_key.size() == m_invoke_key.size() &&
                       CRYPTO_memcmp(invoke_key.data(), m_invoke_key.data(), invoke_key.size()) == 0;
    if (!key_matches) {
        // A refusal is printed only when the notice yields a count, so a stream of wrong keys does
        // not flood standard error.
        if (std::optional<std::uint64_t> count = m_wrong_key_notice.note(ThrottledNotice::Clock::now()))
            std::fprintf(stderr, "host: refused %llu call(s) with a wrong invoke key\n",
                         static_cast<unsigned long long>(*count));
    }
    return key_matches;
}

std::optional<AdmittedCall> CommandDispatcher::admit_host_call(HostCall call, std::string_view invoke_key,
                                                               Responder responder)
{
    if (!admits(invoke_key))
        return std::nullopt;

    CallerOrigin origin =
        call.origin == m_page_origin ? CallerOrigin::page() : CallerOrigin::remote(call.origin);
    auto grants = m_permissions.check_command_access(call.command_key, kMainLabel, kMainLabel, origin);

    constexpr std::string_view prefix = "plugin:";
    bool is_plugin = call.command_key.starts_with(prefix);
    // A grant is required for every plugin command, for any origin that is not local, and for all
    // commands once application permissions are set; this refusal comes before "not found", so an
    // unknown command without a grant reads as not allowed.
    bool needs_grant = is_plugin || !origin.local || m_permissions.application_permissions();
    if (needs_grant && !grants) {
        responder.reject("Command " + call.command_key + " not allowed by ACL");
        return std::nullopt;
    }
    if (grants)
        call.call_scope = m_permissions.call_scope(*grants);

    if (!is_plugin) {
        // The application itself answers no command of its own.
        responder.reject("Command " + call.command_key + " not found");
        return std::nullopt;
    }
    return AdmittedCall(std::move(call), std::move(responder));
}

void CommandDispatcher::dispatch_admitted(AdmittedCall admitted)
{
    HostCall& call = admitted.m_call;
    // The responder is copied before the original goes to the service, so failures after the
    // hand-over can still be answered through the copy.
    const Responder kept = admitted.m_responder;
    constexpr std::string_view prefix = "plugin:";
    // Only admitted calls reach here, and each starts with "plugin:". Example: "plugin:notes|save"
    // gives group "notes" and command "save"; with no "|" the command is empty.
    std::string_view rest = std::string_view(call.command_key).substr(prefix.size());
    std::size_t bar = rest.find('|');
    std::string group(rest.substr(0, bar));
    std::string command(bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1));

    bool handled = false;
    bool found = false;
    try {
        found = m_services.dispatch(group, command, std::move(call), std::move(admitted.m_responder), handled);
    } catch (...) {
        kept.reject(failure_text_of(std::current_exception()));
        return;
    }
    if (!found) {
        kept.reject("plugin " + group + " not found");
        return;
    }
    if (!handled)
        kept.reject("Command " + command + " not found");
}

void CommandDispatcher::dispatch_host_call(HostCall call, std::string_view invoke_key, Responder responder)
{
    if (std::optional<AdmittedCall> admitted = admit_host_call(std::move(call), invoke_key, std::move(responder)))
        dispatch_admitted(std::move(*admitted));
}

std::string generate_invoke_key()
{
    unsigned char bytes[32];
    // Without 32 random bytes the program stops instead of going on with no key; each byte becomes
    // two lower-case hex digits, 64 characters in all.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        std::abort();
    static const char digits[] = "0123456789abcdef";
    std::string key;
    for (unsigned char byte : bytes) {
        key += digits[byte >> 4];
        key += digits[byte & 0xF];
    }
    return key;
}

}
