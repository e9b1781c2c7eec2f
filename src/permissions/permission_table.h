#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "permissions/path_check.h"

namespace qvx {

struct CallerOrigin {
    bool local = true;
    std::string url;  // the caller's URL when remote

    static CallerOrigin page() { return {true, {}}; }
    static CallerOrigin remote(std::string url) { return {false, std::move(url)}; }
};

struct CommandGrant {
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
    bool local_origin = true;
    std::string remote_url_pattern;  // when not local
    std::optional<std::uint64_t> scope;
};

// The granted and denied host commands of the window "main", fixed at build time. Read-only
// once built, so every thread reads it without a lock.
class CommandPermissionTable {
public:
    // Reads the table from its build-time JSON text.
    static Result<CommandPermissionTable> from_json(std::string_view text);

    // The grants that allow this call, or nothing when it is not permitted.
    std::optional<std::vector<CommandGrant>> check_command_access(
        const std::string& command_key, std::string_view window_label,
        std::string_view webview_label, const CallerOrigin& origin) const;

    // The path scope formed from the scope numbers of a call's grants, in grant order.
    PathScope call_scope(const std::vector<CommandGrant>& grants) const;

    // The scope that applies to every command of a group; empty when the group has none.
    PathScope global_scope(const std::string& group) const;

    bool application_permissions() const { return m_application_permissions; }
    std::size_t granted_key_count() const { return m_allowed.size(); }

private:
    CommandPermissionTable() = default;

    std::map<std::string, std::vector<CommandGrant>> m_allowed;
    std::map<std::string, std::vector<CommandGrant>> m_denied;
    std::map<std::uint64_t, PathScope> m_command_scopes;
    std::map<std::string, PathScope> m_global_scopes;
    bool m_application_permissions = false;
};

}
