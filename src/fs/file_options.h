#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/host_call.h"

namespace qvx {

// The permission bits a `mode` may give a created file: read and write, for anyone.
inline constexpr std::uint32_t kWritableModeBits = 0666;

// How write_file opens its target. The defaults create a missing file and replace all of an
// existing one's content.
struct WriteOptions {
    std::optional<std::int64_t> base_dir;
    bool append = false;
    bool create = true;
    bool create_new = false;
    // Permission bits for a file the write creates, read and write bits only (the parser
    // drops the rest); the user's alone (0600) when absent.
    std::optional<std::uint32_t> mode;

    bool truncate() const { return !append; }
};

struct ReadOptions {
    std::optional<std::int64_t> base_dir;
};

// Reads the `options` header. The page sends the text undefined when it has no options; that,
// a missing header, text that is not JSON and JSON that is not a valid options object all
// mean the defaults.
WriteOptions parse_write_options(const std::optional<std::string>& header);

// Reads read_file's `options` argument: missing or null means none; anything else must be an
// object whose `baseDir`, when present, is a whole number.
Result<ReadOptions> parse_read_options(const Json* options);

}
