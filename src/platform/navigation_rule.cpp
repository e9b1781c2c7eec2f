#include "platform/navigation_rule.h"

namespace qvx {

bool is_web_address(std::string_view uri)
{
    return uri.starts_with("http://") || uri.starts_with("https://");
}

bool GestureGate::admit(bool user_gesture)
{
    // Inputs reach the host before the navigations they lead to: the document reports a press
    // as it happens, ahead of the click it becomes, on the same ordered channel.
    if (!user_gesture || m_admitted == m_inputs)
        return false;
    m_admitted = m_inputs;
    return true;
}

std::string_view origin_of_uri(std::string_view uri)
{
    std::size_t scheme_end = uri.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0)
        return "null";
    for (char c : uri.substr(0, scheme_end)) {
        bool scheme_char = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                           c == '-' || c == '.';
        if (!scheme_char)
            return "null";
    }
    std::size_t authority_end = uri.find_first_of("/?#", scheme_end + 3);
    return uri.substr(0, authority_end);
}

NavigationVerdict decide_navigation(std::string_view uri, std::string_view page_origin)
{
    // The whole origin, to where the address's authority ends: "qvx://localhost.evil" or
    // "qvx://localhost@x" are other origins.
    if (origin_of_uri(uri) == page_origin)
        return NavigationVerdict::Stay;
    // The empty documents that frames start with (and that html2canvas-like libraries fill by
    // script): they load nothing and inherit the page's origin.
    if (uri == "about:blank" || uri == "about:srcdoc")
        return NavigationVerdict::Stay;
    if (is_web_address(uri))
        return NavigationVerdict::OpenExternally;
    return NavigationVerdict::Refuse;
}

}
