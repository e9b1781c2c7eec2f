#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/result.h"
#include "bridge/page_asset_table.h"

namespace qvx {

struct PageAsset {
    Bytes bytes;
    std::string content_type;
};

// Finds the file for a requested path, with the fallbacks of the page's routes; fails with
// "asset not found: " + the path.
Result<PageAsset> resolve_page_asset(std::string_view path, const PageAssetTable& table);

}
