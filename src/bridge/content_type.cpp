/*
 * Picks a content type from a path's extension or from a body's leading bytes; the signature check
 * tries its table in order, then the RIFF forms, then exact text beginnings, and falls back to
 * text/plain.
 */
#include "bridge/content_type.h"

#include <cstring>

namespace qvx {
namespace {

bool starts_with_bytes(const std::vector<std::uint8_t>& bytes, std::string_view prefix,
                       std::size_t offset = 0)
{
    // A body shorter than the offset plus the prefix never matches, so memcmp never reads past its
    // end.
    return bytes.size() >= offset + prefix.size() &&
           std::memcmp(bytes.data() + offset, prefix.data(), prefix.size()) == 0;
}

}

std::string content_type_by_extension(std::string_view path)
{
    // The last dot anywhere in the path counts, and case matters: "a.b/c" gives the part "b/c" and
    // "x.CSS" the part "CSS", and both end as text/html, as does a path with no dot.
    std::size_t dot = path.rfind('.');
    std::string_view last = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    if (dot == std::string_view::npos)
        return "text/html";
    if (last == "css")
        return "text/css";
    if (last == "html")
        return "text/html";
    if (last == "js" || last == "mjs")
        return "text/javascript";
    if (last == "json")
        return "application/json";
    if (last == "svg")
        return "image/svg+xml";
    if (last == "csv")
        return "text/csv";
    if (last == "ico")
        return "image/vnd.microsoft.icon";
    if (last == "mp4")
        return "video/mp4";
    if (last == "rtf")
        return "application/rtf";
    if (last == "bin")
        return "application/octet-stream";
    return "text/html";
}

std::string content_type_by_signature(const std::vector<std::uint8_t>& bytes)
{
    struct Signature {
        std::string_view magic;
        std::size_t offset;
        const char* type;
    };
    // Entries are tried in order and the first match wins; "ftyp" is looked for at offset 4 and
    // the rest at the start. Entries that contain a zero byte are given explicit lengths so that
    // the zero does not end the string.
    static const Signature binary[] = {
        {"\x89PNG\r\n\x1a\n", 0, "image/png"},
        {"\xFF\xD8\xFF", 0, "image/jpeg"},
        {"GIF87a", 0, "image/gif"},
        {"GIF89a", 0, "image/gif"},
        {"BM", 0, "image/bmp"},
        {std::string_view("\x00\x00\x01\x00", 4), 0, "image/x-icon"},
        {"wOFF", 0, "font/woff"},
        {"wOF2", 0, "font/woff2"},
        {std::string_view("\x00\x01\x00\x00\x00", 5), 0, "font/ttf"},
        {"OTTO", 0, "font/otf"},
        {"%PDF-", 0, "application/pdf"},
        {"PK\x03\x04", 0, "application/zip"},
        {"\x1F\x8B", 0, "application/gzip"},
        {"7z\xBC\xAF\x27\x1C", 0, "application/x-7z-compressed"},
        {"\x7F" "ELF", 0, "application/x-executable"},
        {"MZ", 0, "application/vnd.microsoft.portable-executable"},
        {std::string_view("\x00" "asm", 4), 0, "application/wasm"},
        {"ftyp", 4, "video/mp4"},
        {"OggS", 0, "audio/ogg"},
        {"fLaC", 0, "audio/x-flac"},
        {"ID3", 0, "audio/mpeg"},
        {"\x1A\x45\xDF\xA3", 0, "video/webm"},
    };
    for (const Signature& signature : binary) {
        if (starts_with_bytes(bytes, signature.magic, signature.offset))
            return signature.type;
    }
    // A RIFF body needs a second tag at offset 8 to tell WEBP from WAVE; any other RIFF body falls
    // through.
    if (starts_with_bytes(bytes, "RIFF") && starts_with_bytes(bytes, "WEBP", 8))
        return "image/webp";
    if (starts_with_bytes(bytes, "RIFF") && starts_with_bytes(bytes, "WAVE", 8))
        return "audio/wav";
    // Exact beginnings only: the page's own start document ("<!doctype html>") is typed by
    // the requested name, so a missing script falls back to it as "text/javascript".
    for (std::string_view start : {"<!DOCTYPE html", "<!DOCTYPE HTML", "<html", "<HTML"}) {
        if (starts_with_bytes(bytes, start))
            return "text/html";
    }
    // These beginnings are compared byte for byte with case, so "<?XML" or a body that starts with
    // whitespace gets text/plain.
    if (starts_with_bytes(bytes, "<?xml"))
        return "text/xml";
    if (starts_with_bytes(bytes, "#!"))
        return "text/x-shellscript";
    return "text/plain";
}

}
