#include "platform/download_rule.h"

#include <system_error>

namespace qvx {

namespace {

// A folder that holds this many copies of one name (or cannot be read, so every name looks
// taken) gets no more: the search must end.
constexpr unsigned max_numbered_copies = 9999;

// Room under the 255 bytes a file name may take, for " (9999)" and more.
constexpr std::size_t max_name_bytes = 200;

bool is_unsafe_in_name(unsigned char c)
{
    switch (c) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return c < 0x20 || c == 0x7f;
    }
}

bool is_utf8_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Cuts text to at most `bytes` bytes, never inside a UTF-8 sequence.
std::string cut_at(std::string_view text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return std::string(text);
    std::size_t end = bytes;
    while (end > 0 && is_utf8_continuation(static_cast<unsigned char>(text[end])))
        --end;
    return std::string(text.substr(0, end));
}

// "name.pdf" -> {"name", ".pdf"}; a name without a dot past its first character has no
// extension.
std::pair<std::string, std::string> split_extension(const std::string& name)
{
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {name, ""};
    return {name.substr(0, dot), name.substr(dot)};
}

bool within_origin(std::string_view address, std::string_view page_origin)
{
    if (page_origin.empty() || !address.starts_with(page_origin))
        return false;
    std::string_view rest = address.substr(page_origin.size());
    // "qvx://localhost.evil" or "qvx://localhost@x" are other origins.
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}

bool is_page_made_file(std::string_view uri, std::string_view page_origin)
{
    if (page_origin.empty())
        return false;
    if (uri.starts_with("blob:"))
        return within_origin(uri.substr(5), page_origin);
    return uri.starts_with("data:");
}

ResponseVerdict decide_response(std::string_view uri, std::string_view page_origin, bool main_frame, bool can_show)
{
    if (!is_page_made_file(uri, page_origin) && can_show)
        return ResponseVerdict::Show;
    return main_frame ? ResponseVerdict::Download : ResponseVerdict::Refuse;
}

bool is_page_download(std::string_view uri, std::string_view page_origin)
{
    return is_page_made_file(uri, page_origin) || within_origin(uri, page_origin);
}

std::string safe_download_name(std::string_view suggested)
{
    std::string name;
    name.reserve(suggested.size());
    for (char c : suggested)
        name += is_unsafe_in_name(static_cast<unsigned char>(c)) ? '_' : c;
    if (!name.empty() && name.front() == '.')
        name.front() = '_';
    if (name.empty())
        return "download";
    if (name.size() > max_name_bytes) {
        auto [stem, extension] = split_extension(name);
        // A long "extension" is no extension: the whole name is cut instead.
        if (extension.size() > 16)
            return cut_at(name, max_name_bytes);
        return cut_at(stem, max_name_bytes - extension.size()) + extension;
    }
    return name;
}

std::filesystem::path free_download_path(const std::filesystem::path& folder, const std::string& name)
{
    auto taken = [](const std::filesystem::path& path) {
        std::error_code error;
        // A dangling symbolic link is taken too: writing through it would land elsewhere.
        return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
    };
    std::filesystem::path path = folder / name;
    if (!taken(path))
        return path;
    auto [stem, extension] = split_extension(name);
    for (unsigned number = 1; number <= max_numbered_copies; ++number) {
        path = folder / (stem + " (" + std::to_string(number) + ")" + extension);
        if (!taken(path))
            return path;
    }
    return {};
}

}
