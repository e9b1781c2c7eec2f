/*
 * Maps exact keys to brotli-compressed bytes in a sorted map, so keys() lists them in key order
 * and find hands out a pointer to the stored view.
 */
#include "bridge/page_asset_table.h"

#include "base/brotli.h"

namespace qvx {

void PageAssetTable::add_static(std::string key, std::string_view compressed)
{
    m_entries[std::move(key)] = compressed;
}

void PageAssetTable::add_uncompressed(std::string key, std::string_view contents)
{
    std::optional<std::string> compressed = brotli_compress(contents);
    if (!compressed)
        return;
    // A deque's push_back leaves earlier elements in place, so views taken by earlier calls stay
    // valid.
    m_owned.push_back(std::move(*compressed));
    m_entries[std::move(key)] = m_owned.back();
}

const std::string_view* PageAssetTable::find(const std::string& key) const
{
    auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &found->second;
}

std::vector<std::string> PageAssetTable::keys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, _] : m_entries)
        keys.push_back(key);
    return keys;
}

}
