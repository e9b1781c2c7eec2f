#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qvx {

// Raw bytes: a file's contents, a request body, a decompressed asset.
using Bytes = std::vector<std::uint8_t>;

// A text's bytes, copied as one block: a copy from the text's own iterators goes a character at
// a time, which for a large answer cost more than handing it to the page.
inline Bytes bytes_of(std::string_view text)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    return Bytes(data, data + text.size());
}

}
