#include "permissions/path_check.h"

#include <system_error>

#include "permissions/pattern.h"

namespace qvx {
namespace fs = std::filesystem;

void PathScope::append(const PathScope& other)
{
    allow.insert(allow.end(), other.allow.begin(), other.allow.end());
    deny.insert(deny.end(), other.deny.begin(), other.deny.end());
}

namespace {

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
        out.assign(1, '/');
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

// The checked form of a name that is written itself: its folder with every link resolved, and
// its last part as it stands, whatever that is (a link is not followed).
std::optional<std::string> name_form(const fs::path& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        return std::nullopt;
    fs::path name = absolute.filename();
    // A path ending in a separator or "." names a folder, which no write replaces; the check
    // then judges what it leads to, as for a read.
    if (name.empty() || name == "." || name == "..")
        return checked_form(path);
    fs::path folder = fs::weakly_canonical(absolute.parent_path(), error);
    if (error)
        return std::nullopt;
    return rebuild_path((folder / name).string());
}

std::optional<std::string> form_for(const fs::path& path, PathUse use)
{
    return use == PathUse::WriteName ? name_form(path) : checked_form(path);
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
                                          const PathVariables& variables, PathUse use)
{
    std::optional<std::string> checked = form_for(path, use);
    if (!checked)
        return std::nullopt;

    if (any_pattern_matches(call_scope.deny, *checked, variables) ||
        any_pattern_matches(global_scope.deny, *checked, variables))
        return std::nullopt;

    for (const fs::path& allowed : runtime_allowed) {
        std::optional<std::string> form = form_for(allowed, use);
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
