#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/result.h"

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

struct PathScope {
    std::vector<std::string> allow;  // path patterns, possibly starting with a path variable
    std::vector<std::string> deny;

    void append(const PathScope& other);
};

// The folders that the path variables "$APPDATA", "$APPLOCALDATA" and "$HOME" stand for.
struct PathVariables {
    std::filesystem::path app_data;
    std::filesystem::path app_local_data;
    std::filesystem::path home;
};

// The granted and denied host commands of the window "main", fixed at build time.
class CommandPermissionTable {
public:
    // Reads the table from its build-time JSON text.
    static Result<CommandPermissionTable> from_json(std::string_view text);

    CommandPermissionTable(CommandPermissionTable&&) noexcept;
    CommandPermissionTable& operator=(CommandPermissionTable&&) noexcept;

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

    mutable std::mutex m_lock;
    std::map<std::string, std::vector<CommandGrant>> m_allowed;
    std::map<std::string, std::vector<CommandGrant>> m_denied;
    std::map<std::uint64_t, PathScope> m_command_scopes;
    std::map<std::string, PathScope> m_global_scopes;
    bool m_application_permissions = false;
};

// Whether the file service may open `path`. A deny pattern always wins; an allow pattern of
// the run-time allowed paths, the call scope or the global scope lets it through. When it may,
// the answer is the path the patterns were compared with: `path` with every link resolved (a
// file not yet there through its deepest existing folder), which is what must then be opened.
std::optional<std::filesystem::path> check_path_access(const std::filesystem::path& path, const PathScope& call_scope,
                                                       const PathScope& global_scope,
                                                       const std::vector<std::filesystem::path>& runtime_allowed,
                                                       const PathVariables& variables);

// check_path_access when only the verdict matters.
bool is_path_allowed(const std::filesystem::path& path, const PathScope& call_scope,
                     const PathScope& global_scope,
                     const std::vector<std::filesystem::path>& runtime_allowed,
                     const PathVariables& variables);

// The patterns an entry stands for once its leading path variable is replaced: the path as
// written, and the canonical form of its longest existing leading part with the rest appended.
std::vector<std::string> expand_path_entry(const std::string& entry, const PathVariables& variables);

}
