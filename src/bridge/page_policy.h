#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bridge/page_asset_table.h"

namespace qvx {

// The page's content security policy: scripts only from the page's origin, so that no script
// from elsewhere ever runs beside the bridge; styles, images and fonts from the page and the
// data: and blob: forms the page makes itself; connections only to the page's own schemes and
// `connect_sources`.
std::string page_content_security_policy(const std::vector<std::string>& connect_sources);

// The asset in which the page build names the addresses its script connects to (the student
// sync's origin), one a line.
inline constexpr std::string_view kConnectSourcesAsset = "/connect-sources.txt";

// The origins that asset names; a line that is not a plain https origin is left out, so the
// asset can never add anything but a connect source to the policy.
std::vector<std::string> page_connect_sources(const PageAssetTable& assets);

}
