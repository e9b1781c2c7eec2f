#include "permissions/permission_table.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "permissions/pattern.h"

namespace qvx {
namespace fs = std::filesystem;
using Json = nlohmann::json;

void PathScope::append(const PathScope& other)
{
    allow.insert(allow.end(), other.allow.begin(), other.allow.end());
    deny.insert(deny.end(), other.deny.begin(), other.deny.end());
}

namespace {

CommandGrant grant_from_json(const Json& standard, const Json& override_fields)
{
    Json merged = standard;
    for (auto& [key, value] : override_fields.items())
        merged[key] = value;

    CommandGrant grant;
    grant.window_patterns = merged.value("windows", std::vector<std::string>{});
    grant.webview_patterns = merged.value("webviews", std::vector<std::string>{});
    const Json& origin = merged.at("origin");
    if (origin.is_string() && origin.get<std::string>() == "local") {
        grant.local_origin = true;
    } else {
        grant.local_origin = false;
        grant.remote_url_pattern = origin.at("remote").get<std::string>();
    }
    if (merged.contains("scope"))
        grant.scope = merged.at("scope").get<std::uint64_t>();
    return grant;
}

PathScope scope_from_json(const Json& value)
{
    PathScope scope;
    const Json allow = value.value("allow", Json::array());
    const Json deny = value.value("deny", Json::array());
    for (const Json& entry : allow)
        scope.allow.push_back(entry.at("path").get<std::string>());
    for (const Json& entry : deny)
        scope.deny.push_back(entry.at("path").get<std::string>());
    return scope;
}

bool grant_admits(const CommandGrant& grant, std::string_view window_label,
                  std::string_view webview_label, const CallerOrigin& origin)
{
    if (grant.local_origin != origin.local)
        return false;
    if (!origin.local && !pattern_matches(grant.remote_url_pattern, origin.url, PatternKind::Label))
        return false;
    for (const std::string& pattern : grant.webview_patterns) {
        if (pattern_matches(pattern, webview_label, PatternKind::Label))
            return true;
    }
    for (const std::string& pattern : grant.window_patterns) {
        if (pattern_matches(pattern, window_label, PatternKind::Label))
            return true;
    }
    return false;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Rebuilds a path from its components, so that "/" and "\" both separate and repeated
// separators collapse.
std::string rebuild_path(std::string_view text)
{
    std::string out;
    bool rooted = !text.empty() && is_separator(text.front());
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || is_separator(text[i])) {
            if (i > start) {
                if (!out.empty() || rooted)
                    out += '/';
                out.append(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    if (out.empty() && rooted)
        out = "/";
    return out;
}

std::string substitute_variable(const std::string& entry, const PathVariables& variables)
{
    std::size_t end = entry.find_first_of("/\\");
    std::string first = entry.substr(0, end);
    std::string rest = end == std::string::npos ? std::string() : entry.substr(end);
    if (first == "$APPDATA")
        return variables.app_data.string() + rest;
    if (first == "$APPLOCALDATA")
        return variables.app_local_data.string() + rest;
    if (first == "$HOME")
        return variables.home.string() + rest;
    return entry;
}

// The canonical form of the longest leading part of `path` that exists, with the rest appended.
std::string canonical_prefix_form(const std::string& path)
{
    fs::path whole(path);
    fs::path existing = whole;
    fs::path rest;
    std::error_code error;
    while (!existing.empty() && !fs::exists(existing, error)) {
        rest = existing.filename() / rest;
        fs::path parent = existing.parent_path();
        if (parent == existing)
            return path;
        existing = parent;
    }
    if (existing.empty())
        return path;
    fs::path canonical = fs::canonical(existing, error);
    if (error)
        return path;
    return rebuild_path((rest.empty() ? canonical : canonical / rest).string());
}

// Step 1 to 3 of the path check: the path as the check compares it, or nothing when its link
// or canonical form cannot be read.
std::optional<std::string> checked_form(const fs::path& path)
{
    std::error_code error;
    fs::path target = path;
    if (fs::is_symlink(path, error)) {
        fs::path link = fs::read_symlink(path, error);
        if (error)
            return std::nullopt;
        target = link.is_absolute() ? link : path.parent_path() / link;
    }
    // A file not yet there is judged by where it would be made: its deepest existing folder
    // with every link resolved, so a linked folder cannot lead a new file out of the grants.
    fs::path canonical = fs::weakly_canonical(target, error);
    if (error)
        return std::nullopt;
    return rebuild_path(canonical.string());
}

bool any_pattern_matches(const std::vector<std::string>& entries, const std::string& path,
                         const PathVariables& variables)
{
    for (const std::string& entry : entries) {
        for (const std::string& pattern : expand_path_entry(entry, variables)) {
            if (pattern_matches(pattern, path, PatternKind::Path))
                return true;
        }
    }
    return false;
}

}

Result<CommandPermissionTable> CommandPermissionTable::from_json(std::string_view text)
{
    try {
        Json data = Json::parse(text);
        CommandPermissionTable table;
        const Json& standard = data.at("standardGrant");
        const Json overrides = data.value("grantOverrides", Json::object());
        for (auto& [group, commands] : data.at("commands").items()) {
            for (const Json& command : commands) {
                std::string key = "plugin:" + group + "|" + command.get<std::string>();
                std::vector<CommandGrant> grants;
                if (overrides.contains(key)) {
                    for (const Json& fields : overrides.at(key))
                        grants.push_back(grant_from_json(standard, fields));
                } else {
                    grants.push_back(grant_from_json(standard, Json::object()));
                }
                table.m_allowed[key] = std::move(grants);
            }
        }
        const Json denied = data.value("denied", Json::object());
        const Json command_scopes = data.value("commandScopes", Json::object());
        const Json global_scopes = data.value("globalScopes", Json::object());
        for (auto& [key, grants] : denied.items()) {
            for (const Json& fields : grants)
                table.m_denied[key].push_back(grant_from_json(standard, fields));
        }
        for (auto& [number, scope] : command_scopes.items())
            table.m_command_scopes[std::stoull(number)] = scope_from_json(scope);
        for (auto& [group, scope] : global_scopes.items())
            table.m_global_scopes[group] = scope_from_json(scope);
        table.m_application_permissions = data.value("applicationPermissions", false);

        for (const auto& [key, grants] : table.m_allowed) {
            for (const CommandGrant& grant : grants) {
                if (grant.scope && !table.m_command_scopes.contains(*grant.scope))
                    return Error{"permission " + key + " names the missing scope " +
                                 std::to_string(*grant.scope)};
            }
        }
        return table;
    } catch (const std::exception& error) {
        return Error{std::string("the permission set cannot be read: ") + error.what()};
    }
}

CommandPermissionTable::CommandPermissionTable(CommandPermissionTable&& other) noexcept
    : m_allowed(std::move(other.m_allowed))
    , m_denied(std::move(other.m_denied))
    , m_command_scopes(std::move(other.m_command_scopes))
    , m_global_scopes(std::move(other.m_global_scopes))
    , m_application_permissions(other.m_application_permissions)
{
}

CommandPermissionTable& CommandPermissionTable::operator=(CommandPermissionTable&& other) noexcept
{
    m_allowed = std::move(other.m_allowed);
    m_denied = std::move(other.m_denied);
    m_command_scopes = std::move(other.m_command_scopes);
    m_global_scopes = std::move(other.m_global_scopes);
    m_application_permissions = other.m_application_permissions;
    return *this;
}

std::optional<std::vector<CommandGrant>> CommandPermissionTable::check_command_access(
    const std::string& command_key, std::string_view window_label, std::string_view webview_label,
    const CallerOrigin& origin) const
{
    std::lock_guard guard(m_lock);
    if (m_denied.contains(command_key))
        return std::nullopt;
    auto found = m_allowed.find(command_key);
    if (found == m_allowed.end())
        return std::nullopt;
    std::vector<CommandGrant> passing;
    for (const CommandGrant& grant : found->second) {
        if (grant_admits(grant, window_label, webview_label, origin))
            passing.push_back(grant);
    }
    if (passing.empty())
        return std::nullopt;
    return passing;
}

PathScope CommandPermissionTable::call_scope(const std::vector<CommandGrant>& grants) const
{
    PathScope scope;
    for (const CommandGrant& grant : grants) {
        if (!grant.scope)
            continue;
        std::lock_guard guard(m_lock);
        auto found = m_command_scopes.find(*grant.scope);
        if (found != m_command_scopes.end())
            scope.append(found->second);
    }
    return scope;
}

PathScope CommandPermissionTable::global_scope(const std::string& group) const
{
    std::lock_guard guard(m_lock);
    auto found = m_global_scopes.find(group);
    return found == m_global_scopes.end() ? PathScope{} : found->second;
}

std::vector<std::string> expand_path_entry(const std::string& entry, const PathVariables& variables)
{
    std::string written = rebuild_path(substitute_variable(entry, variables));
    std::vector<std::string> patterns{written};
    std::string canonical = canonical_prefix_form(written);
    if (canonical != written)
        patterns.push_back(canonical);
    return patterns;
}

std::optional<fs::path> check_path_access(const fs::path& path, const PathScope& call_scope,
                                          const PathScope& global_scope, const std::vector<fs::path>& runtime_allowed,
                                          const PathVariables& variables)
{
    std::optional<std::string> checked = checked_form(path);
    if (!checked)
        return std::nullopt;

    if (any_pattern_matches(call_scope.deny, *checked, variables) ||
        any_pattern_matches(global_scope.deny, *checked, variables))
        return std::nullopt;

    for (const fs::path& allowed : runtime_allowed) {
        std::optional<std::string> form = checked_form(allowed);
        // A picked path is one file, not a pattern: "*" in its name means nothing.
        if ((form ? *form : rebuild_path(allowed.string())) == *checked)
            return fs::path(*checked);
    }
    if (any_pattern_matches(call_scope.allow, *checked, variables) ||
        any_pattern_matches(global_scope.allow, *checked, variables))
        return fs::path(*checked);
    return std::nullopt;
}

bool is_path_allowed(const fs::path& path, const PathScope& call_scope, const PathScope& global_scope,
                     const std::vector<fs::path>& runtime_allowed, const PathVariables& variables)
{
    return check_path_access(path, call_scope, global_scope, runtime_allowed, variables).has_value();
}

}
