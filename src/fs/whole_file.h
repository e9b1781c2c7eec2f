#pragma once

#include <filesystem>

#include <sys/types.h>

#include "base/result.h"
#include "fs/file_options.h"
#include "shell/host_call.h"

namespace qvx {

// A file the permission check let through: the path the page named, which the error texts
// show, and the canonical path the check compared, which is the one opened.
struct CheckedFile {
    std::filesystem::path named;
    std::filesystem::path checked;
};

// Reads a whole regular file. Fails with the page's texts: "failed to open file at path: ..."
// (also for a FIFO, a device or anything else that is not a regular file, which is never
// waited on) or "failed to read file as text at path: ..." (the wording covers byte reads too).
Result<Bytes> read_whole_file(const CheckedFile& file);

// The mode of a file a write creates when its options name none: the user's alone.
inline constexpr mode_t kPrivateFileMode = 0600;

// Writes every byte as the options say. Only a regular file is written; a created file gets
// the read and write bits of the options' mode, within the umask, or kPrivateFileMode. Without append the content goes
// to a temporary file beside the target that is flushed and renamed over it: a failure or a
// crash on the way leaves the old content whole, no temporary file stays behind after a
// failure, and a replaced file keeps its permission bits. The target is the checked path, so a
// link the page named is followed to the file it names. With append the bytes go onto the end
// in place, and a failure halfway leaves what it wrote.
Result<void> write_whole_file(const CheckedFile& file, const Bytes& bytes, const WriteOptions& options);

// The content of a write_file call: raw bytes as they are, or a JSON list of whole numbers from
// 0 to 255, one byte each (a list holding anything else is refused); "unexpected invoke body"
// for any other body.
Result<Bytes> write_body(Payload arguments);

}
