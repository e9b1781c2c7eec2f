/*
 * Decodes percent escapes and checks or repairs UTF-8: percent_decode decodes the raw bytes first,
 * then runs to_valid_utf8, which shares the per-sequence check of utf8_sequence_length with
 * is_valid_utf8.
 */
#include "base/text_encoding.h"

#include <cstdint>
#include <cstring>

namespace qvx {
namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

std::string percent_decode_bytes(std::string_view text)
{
    std::string raw;
    raw.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must lie inside the text: "a%2Fb" gives "a/b", while "%zz" or a "%4" at
        // the very end is copied unchanged, one byte at a time.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                raw += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        raw += text[i];
    }
    return raw;
}

std::size_t utf8_sequence_length(const unsigned char* bytes, std::size_t available)
{
    // The caller must supply at least one byte; continuation bytes, C0, C1 and F5 to FF as a lead
    // byte reach the last branch and give 0.
    unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // overlong forms
        if (lead == 0xED)
            high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;  // overlong forms
        if (lead == 0xF4)
            high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    // The length test comes first, so bytes[1] is read only when it exists. Example: E0 A0 80
    // gives 3, while E0 9F BF gives 0, an overlong form.
    if (length > available || bytes[1] < low || bytes[1] > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((bytes[k] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

bool is_valid_utf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // Photos and long texts are mostly ASCII: skip eight bytes at a time.
        if (i + 8 <= size) {
            std::uint64_t chunk;
            std::memcpy(&chunk, bytes + i, 8);
            // The mask keeps the top bit of each of the eight bytes, and memcpy reads them with no
            // alignment requirement; one non-ASCII byte sends this step to the per-sequence check.
            if ((chunk & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        std::size_t length = utf8_sequence_length(bytes + i, size - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string to_valid_utf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = utf8_sequence_length(bytes + i, text.size() - i);
        // Only one byte is replaced per step, so a truncated E2 82 at the end becomes two U+FFFD.
        if (length == 0) {
            out.append("\xEF\xBF\xBD");
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string percent_decode(std::string_view text)
{
    return to_valid_utf8(percent_decode_bytes(text));
}

std::string ascii_lower_case(std::string text)
{
    // Bytes from 0x80 up are left alone, so UTF-8 text stays valid.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

}
