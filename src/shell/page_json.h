#pragma once

#include <cstddef>
#include <string_view>

#include "base/result.h"
#include "shell/host_call.h"

namespace qvx {

// How deeply arrays and objects may nest in JSON from the page. No page sends more than a few
// levels; every recursive walk of a value (writing it, copying it, comparing it) stays within
// this many frames, far below any thread's stack.
inline constexpr std::size_t kMaxJsonDepth = 128;

// Parses JSON text that came from the page, without recursion, stopping as soon as arrays and
// objects nest deeper than kMaxJsonDepth. Object members keep the page's order; of two members
// with one key, the member stands where the first one does and takes the later value. An
// escape of half a surrogate pair with no other half is read as U+FFFD, as the page shows it. The
// error completes a sentence about the text: "is not valid JSON", or "nests arrays and objects
// more than 128 levels deep".
Result<Json> parse_page_json(std::string_view text);

// Whether arrays and objects nest deeper than `levels` in `value` (a scalar has depth 0). The
// walk goes no deeper than `levels` + 1, so it is safe on any value.
bool nests_deeper_than(const Json& value, std::size_t levels);

// "nests arrays and objects more than 128 levels deep".
std::string too_deep_text();

}
