#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace qvx {

// The page's built files, brotli-compressed into the executable, looked up by exact key
// ("/index.html", "/assets/index-1a2b3c.js", ...).
class PageAssetTable {
public:
    PageAssetTable() = default;

    // Entries whose compressed bytes live as long as the program (the generated table).
    void add_static(std::string key, std::string_view compressed);
    // Compresses and keeps `contents` (used by tests and tools).
    void add_uncompressed(std::string key, std::string_view contents);

    const std::string_view* find(const std::string& key) const;
    std::vector<std::string> keys() const;

private:
    std::map<std::string, std::string_view> m_entries;
    std::deque<std::string> m_owned;
};

// The table compiled into this program by the page build.
PageAssetTable embedded_page_assets();

struct PageAsset {
    std::vector<std::uint8_t> bytes;
    std::string content_type;
};

// Finds the file for a requested path, with the fallbacks of the page's routes; fails with
// "asset not found: " + the path.
Result<PageAsset> resolve_page_asset(std::string_view path, const PageAssetTable& table);

// The content type for a path's last "."-part, compared exactly; "text/html" for any other.
std::string content_type_by_extension(std::string_view path);

// The content type that well-known file signatures at the start of `bytes` give, or
// "text/plain" when none is recognised.
std::string content_type_by_signature(const std::vector<std::uint8_t>& bytes);

std::string percent_decode(std::string_view text);

bool brotli_decompress(std::string_view compressed, std::vector<std::uint8_t>& out);
std::string brotli_compress(std::string_view contents);

}
