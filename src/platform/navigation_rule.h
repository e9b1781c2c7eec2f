#pragma once

#include <string_view>

namespace qvx {

enum class NavigationVerdict {
    Stay,            // a document of the page's own origin, or an empty frame document
    OpenExternally,  // a web address: the desktop's browser opens it, the window stays
    Refuse,          // anything else (file:, data:, other schemes): not loaded at all
};

// Where the window may go: only within the page's own origin, so that no document of another
// origin ever runs where the page's bridge and grants are.
NavigationVerdict decide_navigation(std::string_view uri, std::string_view page_origin);

// http: and https: addresses, the only ones handed to the desktop's browser.
bool is_web_address(std::string_view uri);

// The origin of a hierarchical address ("qvx://localhost/index.html" is of "qvx://localhost"):
// its scheme and authority. An address without an authority ("about:blank", "blob:…",
// "data:…") has an opaque origin, written "null" as the web platform writes it.
std::string_view origin_of_uri(std::string_view uri);

}
