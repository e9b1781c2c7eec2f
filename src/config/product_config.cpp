/*
 * Reads the product's JSON configuration and parses semantic version texts. from_json fills a
 * ProductConfig member by member, taking required members with at() and optional ones with value()
 * and a default. Every exception the JSON library throws becomes an error result.
 * SemanticVersion::parse cuts off the build part after '+', then the pre-release part after '-',
 * and splits the rest into three numbers.
 */
#include "config/product_config.h"

#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

namespace qvx {
using Json = nlohmann::json;

namespace {

// Accepts only a whole decimal number that fits in 64 bits with no leading zero: "0" and "12"
// pass, while "012", "", "1x" and a value above the 64-bit maximum fail.
bool parse_number(std::string_view text, std::uint64_t& out)
{
    if (text.empty() || (text.size() > 1 && text.front() == '0'))
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Needs dot-separated identifiers of letters, digits and '-', none empty: "rc.1" passes, while
// "rc..1", ".rc" and "rc." fail.
bool is_identifier_list(std::string_view text)
{
    if (text.empty())
        return false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            if (i == start)
                return false;
            start = i + 1;
        } else if (!std::isalnum(static_cast<unsigned char>(text[i])) && text[i] != '-') {
            return false;
        }
    }
    return true;
}

// The "url" may be a plain page name of the embedded page or an absolute address.
bool looks_like_url(std::string_view text)
{
    std::size_t colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return false;
    for (char c : text.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return text.size() > colon + 3;
}

}

Result<SemanticVersion> SemanticVersion::parse(std::string_view text)
{
    SemanticVersion version;
    std::string_view rest = text;
    // The build part is cut first because it may itself hold '-': "1.2.3-rc.1+b-7" gives build
    // "b-7", pre-release "rc.1" and "1.2.3" left to split.
    if (std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
        version.build = std::string(rest.substr(plus + 1));
        if (!is_identifier_list(version.build))
            return Error{"invalid version \"" + std::string(text) + "\""};
        rest = rest.substr(0, plus);
    }
    if (std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(rest.substr(dash + 1));
        if (!is_identifier_list(version.pre_release))
            return Error{"invalid version \"" + std::string(text) + "\""};
        rest = rest.substr(0, dash);
    }
    std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
    for (int i = 0; i < 3; ++i) {
        std::size_t dot = rest.find('.');
        if ((i < 2) != (dot != std::string_view::npos))
            return Error{"invalid version \"" + std::string(text) + "\": expected major.minor.patch"};
        if (!parse_number(rest.substr(0, dot), *parts[i]))
            return Error{"invalid version \"" + std::string(text) + "\""};
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    return version;
}

Result<ProductConfig> ProductConfig::from_json(std::string_view text)
{
    try {
        Json data = Json::parse(text);
        ProductConfig config;
        config.product_name = data.at("productName").get<std::string>();
        config.version = data.at("version").get<std::string>();
        config.identifier = data.at("identifier").get<std::string>();
        config.dev_url = data.at("build").at("devUrl").get<std::string>();
        config.frontend_dist = data.at("build").at("frontendDist").get<std::string>();
        if (!looks_like_url(config.dev_url))
            return Error{"the development server address \"" + config.dev_url + "\" is not a URL"};
        // The section is optional, but when present it must be an object: reading members of
        // anything else would throw past the caller's error path.
        const Json package = data.value("package", Json::object());
        if (!package.is_object())
            return Error{"the product configuration's \"package\" is not an object"};
        config.package.authors = package.value("authors", "");
        config.package.description = package.value("description", "");
        // build_unit and each window title fall back to the product name read above, so that name
        // has to be read first.
        config.package.build_unit = package.value("buildUnit", config.product_name);
        config.package_icons = data.at("bundle").at("icon").get<std::vector<std::string>>();
        // "windows" is required; each entry needs a "label", and every other member falls back to
        // the default written beside it.
        for (const Json& entry : data.at("windows")) {
            WindowConfig window;
            window.label = entry.at("label").get<std::string>();
            window.create = entry.value("create", true);
            window.url = entry.value("url", "index.html");
            window.title = entry.value("title", config.product_name);
            window.width = entry.value("width", 800.0);
            window.height = entry.value("height", 600.0);
            window.center = entry.value("center", false);
            window.resizable = entry.value("resizable", true);
            window.maximizable = entry.value("maximizable", true);
            window.minimizable = entry.value("minimizable", true);
            window.closable = entry.value("closable", true);
            window.fullscreen = entry.value("fullscreen", false);
            window.maximized = entry.value("maximized", false);
            window.transparent = entry.value("transparent", false);
            window.focus = entry.value("focus", true);
            window.visible = entry.value("visible", true);
            window.decorations = entry.value("decorations", true);
            window.always_on_top = entry.value("alwaysOnTop", false);
            window.skip_taskbar = entry.value("skipTaskbar", false);
            window.zoom_hotkeys_enabled = entry.value("zoomHotkeysEnabled", false);
            config.windows.push_back(std::move(window));
        }
        return config;
    } catch (const std::exception& error) {
        return Error{std::string("the product configuration cannot be read: ") + error.what()};
    }
}

}
