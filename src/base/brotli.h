#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace qvx {

// The bytes a brotli stream stands for, in `out`; false when the stream is damaged or cut short.
bool brotli_decompress(std::string_view compressed, Bytes& out);

// `contents` compressed at the highest quality, as the page's files are compiled into the
// program; nothing when the encoder fails.
std::optional<std::string> brotli_compress(std::string_view contents);

}
