#pragma once

#include <cstdint>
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

// Lets at most one address go to the desktop's browser for each input of the user's. The web
// engine marks a navigation that a user gesture made, but every window.open and link click that
// a script makes while it handles one click carries that mark too: 25 of them opened the
// browser 25 times. The page's document reports each press and key of the user's
// (input_seen), and each of those lets one marked navigation through.
class GestureGate {
public:
    void input_seen() { ++m_inputs; }

    // Whether an address may go to the desktop now: only for a navigation that the web engine
    // marks as made by a user gesture, and only the first since the user's latest input.
    bool admit(bool user_gesture);

private:
    std::uint64_t m_inputs = 0;
    std::uint64_t m_admitted = 0;
};

// The origin of a hierarchical address ("qvx://localhost/index.html" is of "qvx://localhost"):
// its scheme and authority. An address without an authority ("about:blank", "blob:…",
// "data:…") has an opaque origin, written "null" as the web platform writes it.
std::string_view origin_of_uri(std::string_view uri);

}
