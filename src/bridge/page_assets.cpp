#include "bridge/page_assets.h"

#include <algorithm>
#include <cstring>

#include <brotli/decode.h>
#include <brotli/encode.h>

#include "shell/text_encoding.h"

namespace qvx {

void PageAssetTable::add_static(std::string key, std::string_view compressed)
{
    m_entries[std::move(key)] = compressed;
}

void PageAssetTable::add_uncompressed(std::string key, std::string_view contents)
{
    m_owned.push_back(brotli_compress(contents));
    m_entries[std::move(key)] = m_owned.back();
}

const std::string_view* PageAssetTable::find(const std::string& key) const
{
    auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &found->second;
}

std::vector<std::string> PageAssetTable::keys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, _] : m_entries)
        keys.push_back(key);
    return keys;
}

bool brotli_decompress(std::string_view compressed, std::vector<std::uint8_t>& out)
{
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state)
        return false;
    out.clear();
    const std::uint8_t* next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
    std::size_t available_in = compressed.size();
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    std::uint8_t buffer[1 << 16];
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        std::uint8_t* next_out = buffer;
        std::size_t available_out = sizeof buffer;
        result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                               &next_out, nullptr);
        out.insert(out.end(), buffer, next_out);
    }
    BrotliDecoderDestroyInstance(state);
    return result == BROTLI_DECODER_RESULT_SUCCESS;
}

std::string brotli_compress(std::string_view contents)
{
    std::size_t size = BrotliEncoderMaxCompressedSize(contents.size());
    if (size == 0)
        size = contents.size() + 1024;
    std::string out(size, '\0');
    BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                          contents.size(), reinterpret_cast<const std::uint8_t*>(contents.data()),
                          &size, reinterpret_cast<std::uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

namespace {

std::string normalise_key(std::string_view path)
{
    std::string key;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            std::string_view segment = path.substr(start, i - start);
            if (!segment.empty() && segment != ".") {
                key += '/';
                key.append(segment);
            }
            start = i + 1;
        }
    }
    return key.empty() ? "/" : key;
}

bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool starts_with_bytes(const std::vector<std::uint8_t>& bytes, std::string_view prefix,
                       std::size_t offset = 0)
{
    return bytes.size() >= offset + prefix.size() &&
           std::memcmp(bytes.data() + offset, prefix.data(), prefix.size()) == 0;
}


}

std::string percent_decode(std::string_view text)
{
    return to_valid_utf8(percent_decode_bytes(text));
}

std::string content_type_by_extension(std::string_view path)
{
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
    if (starts_with_bytes(bytes, "<?xml"))
        return "text/xml";
    if (starts_with_bytes(bytes, "#!"))
        return "text/x-shellscript";
    return "text/plain";
}

Result<PageAsset> resolve_page_asset(std::string_view requested, const PageAssetTable& table)
{
    std::string_view trimmed = requested;
    if (!trimmed.empty() && trimmed.back() == '/')
        trimmed.remove_suffix(1);
    std::string path = percent_decode(trimmed);
    if (path.empty())
        path = "index.html";
    else if (path.front() == '/')
        path.erase(0, 1);

    const std::string candidates[] = {normalise_key(path), normalise_key(path + ".html"),
                                      normalise_key(path + "/index.html"),
                                      normalise_key("index.html")};
    const std::string_view* entry = nullptr;
    const std::string* found_key = nullptr;
    for (const std::string& key : candidates) {
        if ((entry = table.find(key))) {
            found_key = &key;
            break;
        }
    }
    if (!entry)
        return Error{"asset not found: " + path};

    PageAsset asset;
    if (!brotli_decompress(*entry, asset.bytes))
        return Error{"asset not found: " + path};
    if (ends_with(*found_key, ".html")) {
        std::string text = to_valid_utf8({reinterpret_cast<const char*>(asset.bytes.data()), asset.bytes.size()});
        asset.bytes.assign(text.begin(), text.end());
    }

    if (ends_with(path, ".svg")) {
        asset.content_type = content_type_by_extension(path);
    } else {
        std::string sniffed = content_type_by_signature(asset.bytes);
        asset.content_type = sniffed != "text/plain" ? sniffed : content_type_by_extension(path);
    }
    return asset;
}

}
