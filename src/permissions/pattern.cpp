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

// "**" stands for any number of whole components, none included. Trying every split for each
// "**" in turn costs the text's length to the power of the number of "**"s (a path of a few
// hundred components against "**/a/**/a/**/a/**/b" ran for minutes); a table of which pattern
// suffix matches which text suffix keeps it at the pattern's length times the text's.
bool components_match(const std::vector<std::string_view>& pattern, const std::vector<std::string_view>& text)
{
    // later[t]: the components after the current one match the text from component t on.
    std::vector<char> later(text.size() + 1, false);
    std::vector<char> current(text.size() + 1);
    later[text.size()] = true;
    for (std::size_t p = pattern.size(); p-- > 0;) {
        bool any_components = pattern[p] == "**";
        current[text.size()] = any_components && later[text.size()];
        for (std::size_t t = text.size(); t-- > 0;) {
            current[t] = any_components ? later[t] || current[t + 1]
                                        : later[t + 1] && glob_matches(pattern[p], text[t]);
        }
        std::swap(later, current);
    }
    return later[0];
}

}

bool pattern_matches(std::string_view pattern, std::string_view text, PatternKind kind)
{
    if (kind == PatternKind::Label)
        return glob_matches(pattern, text);
    return components_match(split_components(pattern), split_components(text));
}

}
