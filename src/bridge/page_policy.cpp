#include "bridge/page_policy.h"

#include <cctype>

#include "base/brotli.h"
#include "bridge/endpoints.h"

namespace qvx {

std::string page_content_security_policy(const std::vector<std::string>& connect_sources)
{
    const std::string self(kPageOrigin);
    std::string connect = "'self' " + std::string(kCommandEndpoint.substr(0, kCommandEndpoint.size() - 1));
    for (const std::string& source : connect_sources)
        connect += " " + source;
    // 'self' is spelled out beside the origin: custom schemes are matched by 'self' only in
    // newer engines. Inline styles are allowed because style attributes and the styles that
    // print and PDF libraries write cannot run code; inline scripts are not.
    return "default-src 'self' " + self + "; script-src 'self' " + self + "; style-src 'self' " + self +
           " 'unsafe-inline'; img-src 'self' " + self + " data: blob:; font-src 'self' " + self +
           " data:; connect-src " + connect + "; frame-src 'self' " + self + " blob: data:; worker-src 'self' " +
           self + " blob:; object-src 'none'; base-uri 'self'; form-action 'self'";
}

std::vector<std::string> page_connect_sources(const PageAssetTable& assets)
{
    std::vector<std::string> sources;
    const std::string_view* compressed = assets.find(std::string(kConnectSourcesAsset));
    Bytes text;
    if (!compressed || !brotli_decompress(*compressed, text))
        return sources;
    std::string_view rest(reinterpret_cast<const char*>(text.data()), text.size());
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        constexpr std::string_view scheme = "https://";
        if (!line.starts_with(scheme) || line.size() == scheme.size())
            continue;
        bool plain_origin = true;
        for (char c : line.substr(scheme.size()))
            plain_origin = plain_origin && (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':');
        if (plain_origin)
            sources.emplace_back(line);
    }
    return sources;
}

}
