#pragma once

#include <filesystem>

#include "fs/file_options.h"
#include "shell/host_call.h"
#include "shell/result.h"

namespace qvx {

// Reads a whole file. Fails with the page's texts: "failed to open file at path: ..." or
// "failed to read file as text at path: ..." (the wording covers byte reads too).
Result<Bytes> read_whole_file(const std::filesystem::path& path);

// Opens `path` as the options say and writes every byte. A write that fails halfway leaves
// what it wrote; nothing is undone.
Result<void> write_whole_file(const std::filesystem::path& path, const Bytes& bytes, const WriteOptions& options);

// The content of a write_file call: raw bytes as they are, or a JSON list of numbers, each
// non-negative whole number giving its lowest eight bits; "unexpected invoke body" otherwise.
Result<Bytes> write_body(Payload arguments);

}
