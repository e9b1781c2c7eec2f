#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"

namespace qvx {

// The content type for a path's last "."-part, compared exactly; "text/html" for any other.
std::string content_type_by_extension(std::string_view path);

// The content type that well-known file signatures at the start of `bytes` give, or
// "text/plain" when none is recognised.
std::string content_type_by_signature(const Bytes& bytes);

}
