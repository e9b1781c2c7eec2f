#pragma once

#include <string>
#include <string_view>

namespace qvx {

// The script installed before the page's own, holding this run's invoke key.
std::string bridge_script(const std::string& invoke_key);

// The script as it stands in bridge_script.js, with its placeholders; compiled into the
// program at build time.
std::string_view bridge_script_source();

}
