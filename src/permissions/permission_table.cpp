/*
 * Builds the command permission table from the build-time JSON and answers, for each call, which
 * grants let a command run and which path scopes those grants bring. from_json fills the allowed
 * and denied maps, keyed by "plugin:<group>|<command>", along with the numbered and per-group
 * scopes, merging each grant's fields over one standard grant; after that the table is only read.
 * A caller first asks check_command_access for the admitting grants and then passes exactly those
 * to call_scope, so only grants that matched this window, web view and origin contribute paths.
 */
#include "permissions/permission_table.h"

#include <nlohmann/json.hpp>

#include "permissions/pattern.h"

namespace qvx {
using Json = nlohmann::json;

namespace {

// Override fields replace whole top-level keys of the standard grant, so an override that gives
// "windows" drops the standard list rather than adding to it; "origin" must be present after
// merging or at() throws.
CommandGrant grant_from_json(const Json& standard, const Json& override_fields)
{
    Json merged = standard;
    for (auto& [key, value] : override_fields.items())
        merged[key] = value;

    CommandGrant grant;
    grant.window_patterns = merged.value("windows", std::vector<std::string>{});
    grant.webview_patterns = merged.value("webviews", std::vector<std::string>{});
    const Json& origin = merged.at("origin");
    // Only the string "local" means a local origin; any other value must be an object holding
    // "remote", or at() throws and from_json reports the set as unreadable.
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

// The caller's origin kind must equal the grant's, and a remote URL must match the grant's
// pattern; after that one matching web view or window pattern is enough, and a grant with neither
// list admits nothing.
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
                // An override list replaces the standard grant: two entries give the command two
                // grants, and an empty list gives it none, so check_command_access never allows
                // that command.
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
        // A denied key whose list is empty adds no entry; any entry at all denies the whole
        // command, whatever its grants hold.
        for (auto& [key, grants] : denied.items()) {
            for (const Json& fields : grants)
                table.m_denied[key].push_back(grant_from_json(standard, fields));
        }
        // Scope keys are decimal numbers written as text; a key that stoull cannot read throws,
        // and the catch below turns that into an error.
        for (auto& [number, scope] : command_scopes.items())
            table.m_command_scopes[std::stoull(number)] = scope_from_json(scope);
        for (auto& [group, scope] : global_scopes.items())
            table.m_global_scopes[group] = scope_from_json(scope);
        table.m_application_permissions = data.value("applicationPermissions", false);

        // Only allowed grants are checked, since only they reach call_scope; a denied grant may
        // name any number.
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

std::optional<std::vector<CommandGrant>> CommandPermissionTable::check_command_access(
    const std::string& command_key, std::string_view window_label, std::string_view webview_label,
    const CallerOrigin& origin) const
{
    // Denial wins before any allowed grant is looked at.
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

// Grants without a scope are skipped, and so is a number missing from the table.
PathScope CommandPermissionTable::call_scope(const std::vector<CommandGrant>& grants) const
{
    PathScope scope;
    for (const CommandGrant& grant : grants) {
        if (!grant.scope)
            continue;
        auto found = m_command_scopes.find(*grant.scope);
        if (found != m_command_scopes.end())
            scope.append(found->second);
    }
    return scope;
}

PathScope CommandPermissionTable::global_scope(const std::string& group) const
{
    auto found = m_global_scopes.find(group);
    return found == m_global_scopes.end() ? PathScope{} : found->second;
}

}
