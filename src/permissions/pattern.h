#pragma once

#include <string_view>

namespace qvx {

// The two flavours of the one wildcard language used by the permission set:
// "*" matches any run of characters, "**" as a whole path component any number of components.
enum class PatternKind {
    // Window and web view labels: exact letter case; "/" and "\" are ordinary characters.
    Label,
    // File system paths: letters with their case, since this platform's file systems tell
    // "Home" and "home" apart and folding would let a sibling folder pass for a granted one;
    // "/" and "\" both separate and match each other; "*" never crosses a separator.
    Path,
};

bool pattern_matches(std::string_view pattern, std::string_view text, PatternKind kind);

}
