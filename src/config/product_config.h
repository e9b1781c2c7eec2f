/*
 * Declares the plain records filled from the product configuration: window settings, the semantic
 * version parts, the package description and identity, and the window icon's pixels. The flag and
 * size defaults of WindowConfig match those from_json applies when a member is absent.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace qvx {

struct WindowConfig {
    std::string label;
    bool create = true;
    // Empty here; from_json puts "index.html" when the entry names no url.
    std::string url;
    std::string title;
    double width = 800;
    double height = 600;
    bool center = false;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool fullscreen = false;
    bool maximized = false;
    bool transparent = false;
    bool focus = true;
    bool visible = true;
    bool decorations = true;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool zoom_hotkeys_enabled = false;
};

struct SemanticVersion {
    // Any value that fits in 64 bits; parse refuses leading zeros.
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    // Both empty when absent; parse stores them without their '-' and '+' separators.
    std::string pre_release;
    std::string build;

    static Result<SemanticVersion> parse(std::string_view text);
};

// The package's own description, from the configuration's "package" section.
struct PackageInfo {
    std::string authors;
    std::string description;
    std::string build_unit;  // the product name when the section names none
};

struct ProductConfig {
    std::string product_name;
    // Kept as the raw text; SemanticVersion::parse is a separate step.
    std::string version;
    std::string identifier;
    std::string dev_url;
    std::string frontend_dist;
    std::vector<std::string> package_icons;
    std::vector<WindowConfig> windows;
    PackageInfo package;

    static Result<ProductConfig> from_json(std::string_view text);
};

struct PackageIdentity {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string build_unit;
};

// The window's default icon: 32 by 32, RGBA, rows from the top.
struct IconImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

}
