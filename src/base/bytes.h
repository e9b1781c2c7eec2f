#pragma once

#include <cstdint>
#include <vector>

namespace qvx {

// Raw bytes: a file's contents, a request body, a decompressed asset.
using Bytes = std::vector<std::uint8_t>;

}
