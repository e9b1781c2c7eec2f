#pragma once

#include <string_view>

namespace qvx {

// The two flavours of the one wildcard language used by the permission set:
// "*" matches any run of characters, "**" as a whole path component any number of components.
enum class PatternKind {
    // Window and web view labels: exact letter case; "/" and "\" are ordinary characters.
    Label,
    // File system paths: ASCII letters without regard to case; "/" and "\" both separate and
    // match each other; "*" never crosses a separator.
    Path,
};

bool pattern_matches(std::string_view pattern, std::string_view text, PatternKind kind);

}
