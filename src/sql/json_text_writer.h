#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvx {

// Small writers for answers that are built as JSON text directly, without the JSON library's
// value tree. Each appends to `out` exactly what the JSON library's compact dump would write
// for the same value, so the page reads the same values either way.

// A JSON string of `text`: quotes, backslashes and control characters escaped (the short forms
// \b \f \n \r \t where JSON has them, \u00XX otherwise), U+2028 and U+2029 written as \u2028
// and \u2029 so that the text stays safe inside a script too, every other valid UTF-8 sequence
// passed through. Answers false, with `out` as it was, when `text` is not valid UTF-8.
bool append_json_string(std::string& out, std::string_view text);

// A finite number in the JSON library's form: the shortest text that reads back as the same
// double, with ".0" after an integral value below 10^15 (1500.0) and an exponent otherwise
// (1e+300). The caller writes null for a value that is not finite.
void append_json_number(std::string& out, double number);

void append_json_integer(std::string& out, std::int64_t number);

}
