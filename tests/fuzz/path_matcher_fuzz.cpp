// Gives the permission set's matcher a pattern (the first line) and a text (the rest), and the
// path check the same text as a path, under folders made for the run: a file, a folder and a
// link that points out of the granted folder.

#include <filesystem>
#include <optional>
#include <unistd.h>

#include "permissions/pattern.h"
#include "permissions/permission_table.h"
#include "fuzz_support.h"

namespace qvx {
namespace {
namespace fs = std::filesystem;

PathVariables make_folders()
{
    fs::path root = fs::temp_directory_path() / ("qvx-path-fuzz-" + std::to_string(getpid()));
    PathVariables variables{root / "data", root / "local", root / "home"};
    for (const fs::path& folder : {variables.app_data, variables.app_local_data, variables.home})
        fs::create_directories(folder / "reports");
    std::ofstream(variables.app_data / "quelna_production.db") << "db";
    std::error_code ignored;
    fs::create_symlink(root / "local", variables.app_data / "elsewhere", ignored);
    fs::create_symlink("../../home/reports", variables.app_data / "reports" / "up", ignored);
    return variables;
}

std::string swap_separators(std::string text)
{
    for (char& c : text)
        c = c == '/' ? '\\' : c == '\\' ? '/' : c;
    return text;
}

// The text with the case of its first ASCII letter turned, or nothing when it has none.
std::optional<std::string> with_one_letter_turned(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
            return text;
        }
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
            return text;
        }
    }
    return std::nullopt;
}

std::string doubled_separators(std::string_view text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '/' || c == '\\')
            out += c;
    }
    return out;
}

void check_matcher(std::string_view pattern, const std::string& text)
{
    if (pattern.find('*') == std::string_view::npos) {
        fuzz::expect(pattern_matches(pattern, text, PatternKind::Label) == (pattern == text),
                     "a label pattern without a wildcard matches only itself");
        std::string literal(pattern);
        fuzz::expect(pattern_matches(pattern, literal, PatternKind::Path), "a path pattern without a wildcard matches itself");
        if (std::optional<std::string> turned = with_one_letter_turned(literal))
            fuzz::expect(!pattern_matches(pattern, *turned, PatternKind::Path), "paths match with their letter case");
    }

    bool path = pattern_matches(pattern, text, PatternKind::Path);
    fuzz::expect(pattern_matches(pattern, swap_separators(text), PatternKind::Path) == path,
                 "both separators match each other");
    fuzz::expect(pattern_matches(pattern, doubled_separators(text), PatternKind::Path) == path,
                 "repeated separators count as one");
}

void check_path(const std::string& pattern, const fs::path& path, const PathVariables& variables)
{
    const PathScope nothing;
    const PathScope granted{{"$APPDATA/**", pattern}, {}};
    const PathScope granted_but_denied{{"$APPDATA/**", pattern}, {pattern}};

    fuzz::expect(!is_path_allowed(path, nothing, nothing, {}, variables), "nothing granted, nothing allowed");
    bool allowed = is_path_allowed(path, granted, nothing, {}, variables);
    bool with_deny = is_path_allowed(path, granted_but_denied, nothing, {}, variables);
    fuzz::expect(!with_deny || allowed, "a deny pattern never lets more through");
    fuzz::expect(!is_path_allowed(path, nothing, granted_but_denied, {}, variables) || allowed,
                 "the group's scope is checked like the call's");

    // A path the user picked passes no deny pattern that a grant of everything would not pass.
    bool picked = is_path_allowed(path, PathScope{{}, {pattern}}, nothing, {path}, variables);
    bool everything = is_path_allowed(path, PathScope{{"**"}, {pattern}}, nothing, {}, variables);
    fuzz::expect(!picked || everything, "a deny pattern wins over a picked path");
}

}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qvx;
    static const PathVariables variables = make_folders();
    std::string_view rest = fuzz::as_text(data, size);
    std::string pattern(fuzz::take_line(rest));
    std::string text(rest);

    check_matcher(pattern, text);
    // Relative texts are taken inside the data folder, so the check meets the run's own files.
    std::filesystem::path path = text.starts_with('/') ? std::filesystem::path(text) : variables.app_data / text;
    check_path(pattern, path, variables);
    return 0;
}
