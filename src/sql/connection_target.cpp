/*
 * Turns a "sqlite:<name>?key=value&..." connection text into a database file inside the data
 * folder, plus the flags and path SQLite opens it with. resolve_connection_target checks the
 * scheme and splits the rest at the first "?". It accepts the path part only when
 * database_file_name finds a bare file name in it. It then starts from read-write, private-cache
 * flags and lets each query pair change them through apply_parameter. The immutable setting is
 * collected across all pairs and applied only at the end, where it switches the open path to a URI
 * form.
 */
#include "sql/connection_target.h"

#include <optional>

#include "base/text_encoding.h"

namespace qvx {
namespace {

std::string configuration_error(const std::string& detail)
{
    return "error with configuration: " + detail;
}

// Applies one "key=value" pair of the target's query to the open flags.
std::optional<std::string> apply_parameter(std::string_view key, std::string_view value, ConnectionSettings& settings,
                                           bool& immutable)
{
    int& flags = settings.open_flags;
    if (key == "mode") {
        // All four mode bits are cleared first, so a later "mode" pair replaces an earlier one
        // instead of adding to it: "mode=ro&mode=rw" ends read-write only.
        flags &= ~(SQLITE_OPEN_READONLY | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY);
        if (value == "ro")
            flags |= SQLITE_OPEN_READONLY;
        else if (value == "rw")
            flags |= SQLITE_OPEN_READWRITE;
        else if (value == "rwc")
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        else if (value == "memory")
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY;
        else
            return configuration_error("unknown value " + std::string(value) + " for `mode`");
        return std::nullopt;
    }
    if (key == "cache") {
        // Clearing both cache bits likewise makes the last "cache" pair win.
        flags &= ~(SQLITE_OPEN_SHAREDCACHE | SQLITE_OPEN_PRIVATECACHE);
        if (value == "shared")
            flags |= SQLITE_OPEN_SHAREDCACHE;
        else if (value == "private")
            flags |= SQLITE_OPEN_PRIVATECACHE;
        else
            return configuration_error("unknown value " + std::string(value) + " for `cache`");
        return std::nullopt;
    }
    if (key == "immutable") {
        // Only the out-parameter changes here; the caller turns it into a URI after every pair is
        // read, so the last "immutable" pair decides.
        if (value == "true" || value == "1")
            immutable = true;
        else if (value == "false" || value == "0")
            immutable = false;
        else
            return configuration_error("unknown value " + std::string(value) + " for `immutable`");
        return std::nullopt;
    }
    if (key == "vfs") {
        settings.vfs = std::string(value);
        return std::nullopt;
    }
    // A pair without "=" arrives with an empty value, which every key but vfs refuses; vfs takes
    // it as an empty name.
    return configuration_error("unknown query parameter `" + std::string(key) + "` while parsing connection URL");
}

// SQLite's URI form of a file name, for the one parameter that has no open flag.
std::string immutable_uri(const std::string& path)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        // Escaping '?', '#' and '%' keeps a file name containing them from being read as a query,
        // a fragment or an escape: '?' (0x3F) becomes "%3F", from digits[3] and digits[15].
        if (c == '?' || c == '#' || c == '%' || c < 0x20) {
            uri += '%';
            uri += digits[c >> 4];
            uri += digits[c & 0xF];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?immutable=1";
}

// The file the path part names in the data folder, or nothing when it names anything else: a
// database anywhere else (a parent folder, an absolute path, a subfolder) would be a file the
// page reaches past every file scope. "./" before the name is the same file, as SQLite has it.
std::optional<std::string> database_file_name(std::string_view path_text)
{
    std::string name = percent_decode_bytes(path_text);
    // Only one "./" is removed, so "././a.db" still holds a slash and is refused.
    if (name.starts_with("./"))
        name.erase(0, 2);
    // The checks run after decoding, so a slash or NUL written as a percent escape is caught too.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    return name;
}

}

bool is_sqlite_connection_text(std::string_view connection_text)
{
    std::size_t colon = connection_text.find(':');
    // The scheme must be exactly "sqlite" before the first colon: "SQLITE:a.db", "sqlite3:a.db"
    // and text without a colon all fail.
    return colon != std::string_view::npos && connection_text.substr(0, colon) == "sqlite";
}

Result<ConnectionTarget> resolve_connection_target(std::string_view connection_text,
                                                   const std::filesystem::path& folder)
{
    if (!is_sqlite_connection_text(connection_text))
        return Error{"invalid connection url: " + std::string(connection_text)};
    // The check above guarantees a colon, so find never answers npos here.
    std::string_view rest = connection_text.substr(connection_text.find(':') + 1);

    std::size_t question = rest.find('?');
    std::string_view path_text = rest.substr(0, question);
    // Without a "?", the query is empty and the default flags stand.
    std::string_view query = question == std::string_view::npos ? std::string_view() : rest.substr(question + 1);

    std::optional<std::string> name = database_file_name(path_text);
    if (!name)
        return Error{"invalid connection url: " + std::string(connection_text)};
    ConnectionTarget target;
    target.file_path = (folder / *name).string();
    // These are the defaults that any "mode" or "cache" pair replaces.
    target.settings.open_flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE;

    bool immutable = false;
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Empty pairs, from "&&" or a trailing "&", are skipped rather than refused.
        if (pair.empty())
            continue;
        std::size_t equals = pair.find('=');
        std::string key = percent_decode_bytes(pair.substr(0, equals));
        std::string value = equals == std::string_view::npos ? std::string() : percent_decode_bytes(pair.substr(equals + 1));
        if (std::optional<std::string> failure = apply_parameter(key, value, target.settings, immutable))
            return Error{*failure};
    }

    // This is set only after the loop, because an immutable pair may come after any other.
    target.settings.path = target.file_path;
    if (immutable) {
        target.settings.path = immutable_uri(target.file_path);
        target.settings.open_flags |= SQLITE_OPEN_URI;
    }
    return target;
}

}
