#include "platform/navigation_rule.h"

namespace qvx {

bool is_web_address(std::string_view uri)
{
    return uri.starts_with("http://") || uri.starts_with("https://");
}

NavigationVerdict decide_navigation(std::string_view uri, std::string_view page_origin)
{
    // The origin must end where the address's authority ends: "qvx://localhost.evil" or
    // "qvx://localhost@x" are other origins.
    if (uri.starts_with(page_origin)) {
        std::string_view rest = uri.substr(page_origin.size());
        if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#')
            return NavigationVerdict::Stay;
    }
    // The empty documents that frames start with (and that html2canvas-like libraries fill by
    // script): they load nothing and inherit the page's origin.
    if (uri == "about:blank" || uri == "about:srcdoc")
        return NavigationVerdict::Stay;
    if (is_web_address(uri))
        return NavigationVerdict::OpenExternally;
    return NavigationVerdict::Refuse;
}

}
