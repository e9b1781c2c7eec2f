#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qvx {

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
