#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qvx {

// The bytes a percent-encoded text stands for; a "%" not followed by two hex digits stays as
// it is. The result may be any bytes: callers decide what invalid UTF-8 means for them.
std::string percent_decode_bytes(std::string_view text);

// The text a percent-encoded text stands for, each byte that starts no valid UTF-8 sequence
// replaced by U+FFFD: for names that must be text, such as a requested path or a command.
std::string percent_decode(std::string_view text);

// The length of the valid UTF-8 sequence that starts at bytes[0], or 0 when none starts there
// (overlong forms, surrogates and values past U+10FFFF are not UTF-8).
std::size_t utf8_sequence_length(const unsigned char* bytes, std::size_t available);

bool is_valid_utf8(std::string_view text);

// The text with each byte that starts no valid UTF-8 sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// The text with A to Z in lower case and every other byte as it is: for names compared without
// regard to case, such as header names.
std::string ascii_lower_case(std::string text);

}
