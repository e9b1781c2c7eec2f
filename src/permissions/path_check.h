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

// What the file service is about to do with a path, which decides how a link at its last part
// is judged.
enum class PathUse {
    // A read opens what the name leads to: a link there is judged by its target.
    Read,
    // A whole-file write gives the name itself a new file (and an append writes only a file
    // that is no link): the name is judged where it stands, in its folder with every link of the
    // folder resolved, and a link there is never followed.
    WriteName,
};

// Whether the file service may open `path` for `use`. A deny pattern always wins; an allow
// pattern of the run-time allowed paths, the call scope or the global scope lets it through.
// When it may, the answer is the path the patterns were compared with: `path` with every link
// resolved (a file not yet there through its deepest existing folder; for WriteName every link
// but the last part), which is what must then be opened. A picked path is compared in the same
// form, so the name picked in a save dialog stays the name written, whatever is put there after.
std::optional<std::filesystem::path> check_path_access(const std::filesystem::path& path, const PathScope& call_scope,
                                                       const PathScope& global_scope,
                                                       const std::vector<std::filesystem::path>& runtime_allowed,
                                                       const PathVariables& variables,
                                                       PathUse use = PathUse::Read);

// check_path_access when only the verdict matters.
bool is_path_allowed(const std::filesystem::path& path, const PathScope& call_scope,
                     const PathScope& global_scope,
                     const std::vector<std::filesystem::path>& runtime_allowed,
                     const PathVariables& variables);

// The patterns an entry stands for once its leading path variable is replaced: the path as
// written, and the canonical form of its longest existing leading part with the rest appended.
std::vector<std::string> expand_path_entry(const std::string& entry, const PathVariables& variables);

}
