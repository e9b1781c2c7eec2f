#include "fs/file_path_argument.h"

#include "base/text_encoding.h"
#include "config/app_folders.h"

namespace qvx {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTraversalError =
    "cannot traverse directory, rewrite the path without the use of `../`";
constexpr std::string_view kNotAPathError = "URL is not a valid path";

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The URL scheme at the front of `text` (a letter, then letters, digits, "+", "-" or ".",
// then ":"), in lower case; empty when the text does not start like a URL.
std::string url_scheme(std::string_view text)
{
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_ascii_letter(text.front()))
        return {};
    std::string scheme;
    for (char c : text.substr(0, colon)) {
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.')
            return {};
        scheme += lower(c);
    }
    return scheme;
}

bool has_parent_step(std::string_view path)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            if (path.substr(start, i - start) == "..")
                return true;
            start = i + 1;
        }
    }
    return false;
}

// The local path of a file URL: "file:///tmp/a%20b" is "/tmp/a b". Only this machine's files
// have one, so a URL naming another host is refused.
Result<fs::path> file_url_path(std::string_view url)
{
    std::string_view rest = url.substr(url.find(':') + 1);
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (!rest.starts_with("//"))
        return Error{std::string(kNotAPathError)};
    rest.remove_prefix(2);
    std::size_t slash = rest.find('/');
    std::string host(rest.substr(0, slash));
    for (char& c : host)
        c = lower(c);
    if (!host.empty() && host != "localhost")
        return Error{std::string(kNotAPathError)};
    std::string_view encoded = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);

    // Each step is decoded on its own: an encoded "/" or a NUL would change what the path names.
    std::string path;
    std::size_t start = 1;
    for (std::size_t i = 1; i <= encoded.size(); ++i) {
        if (i == encoded.size() || encoded[i] == '/') {
            std::string step = percent_decode_bytes(encoded.substr(start, i - start));
            if (step.find('/') != std::string::npos || step.find('\0') != std::string::npos)
                return Error{std::string(kNotAPathError)};
            if (step == "..")
                return Error{std::string(kTraversalError)};
            path += '/';
            path += step;
            start = i + 1;
        }
    }
    return fs::path(path);
}

}

Result<std::string> percent_decode_utf8(std::string_view text)
{
    std::string decoded = percent_decode_bytes(text);
    if (!is_valid_utf8(decoded))
        return Error{"path is not a valid UTF-8"};
    return decoded;
}

Result<fs::path> parse_file_path_argument(std::string_view text)
{
    std::string scheme = url_scheme(text);
    // A one-letter scheme is a drive letter: C:\data is a path.
    if (scheme.size() > 1) {
        if (scheme != "file")
            return Error{std::string(kNotAPathError)};
        return file_url_path(text);
    }
    if (has_parent_step(text))
        return Error{std::string(kTraversalError)};
    return fs::path(std::string(text));
}

Result<fs::path> base_folder_path(std::int64_t number, const AppFolders& folders)
{
    switch (number) {
    case 13:
        return folders.app_config;
    case 14:
        return folders.app_data;
    case 15:
        return folders.app_local_data;
    case 16:
        return folders.app_cache;
    default:
        return Error{"base folder " + std::to_string(number) + " is not available to the page"};
    }
}

Result<fs::path> resolve_file_path(const fs::path& path, std::optional<std::int64_t> base_folder,
                                   const AppFolders& folders)
{
    if (!base_folder || path.is_absolute())
        return path;
    Result<fs::path> folder = base_folder_path(*base_folder, folders);
    if (!folder)
        return folder;
    return folder.value() / path;
}

}
