#include "permissions/pattern.h"

#include <vector>

namespace qvx {
namespace {

// "*" matches any run of characters; the text given here never holds a separator for paths.
// Both kinds compare characters exactly.
bool glob_matches(std::string_view pattern, std::string_view text)
{
    std::size_t p = 0, t = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::vector<std::string_view> split_components(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || is_separator(path[i])) {
            // Repeated separators collapse; a leading separator leaves one empty root component.
            if (i > start || parts.empty())
                parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool components_match(const std::vector<std::string_view>& pattern, std::size_t p,
                      const std::vector<std::string_view>& text, std::size_t t)
{
    while (p < pattern.size()) {
        if (pattern[p] == "**") {
            // Collapse runs of "**" and try every number of skipped components.
            while (p < pattern.size() && pattern[p] == "**")
                ++p;
            if (p == pattern.size())
                return true;
            for (std::size_t skip = t; skip < text.size(); ++skip) {
                if (components_match(pattern, p, text, skip))
                    return true;
            }
            return false;
        }
        if (t == text.size() || !glob_matches(pattern[p], text[t]))
            return false;
        ++p;
        ++t;
    }
    return t == text.size();
}

}

bool pattern_matches(std::string_view pattern, std::string_view text, PatternKind kind)
{
    if (kind == PatternKind::Label)
        return glob_matches(pattern, text);
    return components_match(split_components(pattern), 0, split_components(text), 0);
}

}
