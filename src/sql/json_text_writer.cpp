#include "sql/json_text_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "base/text_encoding.h"

namespace qvx {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// True when some byte of `chunk` is below 0x20, a quote, a backslash or not ASCII: the bytes
// that need a closer look. Long texts (photos as data URLs) are mostly free of them, so they
// are passed eight bytes at a time.
bool needs_a_look(std::uint64_t chunk)
{
    auto has_zero_byte = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighBits; };
    std::uint64_t below_space = (chunk - kOnes * 0x20) & ~chunk & kHighBits;
    return (below_space | has_zero_byte(chunk ^ (kOnes * '"')) | has_zero_byte(chunk ^ (kOnes * '\\')) |
            (chunk & kHighBits)) != 0;
}

void append_control_escape(std::string& out, unsigned char c)
{
    static constexpr char hex[] = "0123456789abcdef";
    switch (c) {
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
    out.append(escape, sizeof escape);
}

}

bool append_json_string(std::string& out, std::string_view text)
{
    const std::size_t rollback = out.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    out.reserve(out.size() + size + 2);
    out += '"';
    std::size_t run = 0;  // start of the bytes not yet copied
    std::size_t i = 0;
    while (i < size) {
        if (i + 8 <= size) {
            std::uint64_t chunk;
            std::memcpy(&chunk, bytes + i, 8);
            if (!needs_a_look(chunk)) {
                i += 8;
                continue;
            }
        }
        unsigned char c = bytes[i];
        if (c >= 0x80) {
            std::size_t length = utf8_sequence_length(bytes + i, size - i);
            if (length == 0) {
                out.resize(rollback);
                return false;
            }
            // U+2028 and U+2029 (E2 80 A8, E2 80 A9) end a line in a script.
            bool line_separator = length == 3 && c == 0xE2 && bytes[i + 1] == 0x80 &&
                                  (bytes[i + 2] == 0xA8 || bytes[i + 2] == 0xA9);
            if (line_separator) {
                out.append(text.data() + run, i - run);
                out += bytes[i + 2] == 0xA8 ? "\\u2028" : "\\u2029";
                run = i + length;
            }
            i += length;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        out.append(text.data() + run, i - run);
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else
            append_control_escape(out, c);
        run = ++i;
    }
    out.append(text.data() + run, size - run);
    out += '"';
    return true;
}

void append_json_number(std::string& out, double number)
{
    // The JSON library's own number writer, so that a real reads exactly as the library wrote
    // it before answers were written as text (1500.0, 0.1, 1e+300).
    char buffer[64];
    char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, end);
}

void append_json_integer(std::string& out, std::int64_t number)
{
    char buffer[24];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    out.append(buffer, end);
}

}
