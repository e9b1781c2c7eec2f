#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

// The page's built files, brotli-compressed into the executable, looked up by exact key
// ("/index.html", "/assets/index-1a2b3c.js", ...).
class PageAssetTable {
public:
    PageAssetTable() = default;

    // Entries whose compressed bytes live as long as the program (the generated table).
    void add_static(std::string key, std::string_view compressed);
    // Compresses and keeps `contents` (used by tests and tools); an entry the encoder fails on
    // is left out, so its key is not found.
    void add_uncompressed(std::string key, std::string_view contents);

    const std::string_view* find(const std::string& key) const;
    std::vector<std::string> keys() const;

private:
    std::map<std::string, std::string_view> m_entries;
    std::deque<std::string> m_owned;
};

// The table compiled into this program by the page build.
PageAssetTable embedded_page_assets();

}
