#pragma once

#include <filesystem>

#include <sys/types.h>

#include "base/result.h"
#include "fs/file_options.h"
#include "fs/unfinished_writes.h"
#include "shell/host_call.h"

namespace qvx {

// A file the permission check let through: the path the page named, which the error texts
// show, and the path the check compared, which is the one opened: a read's with every link
// resolved, a write's with every link but the last part's (PathUse).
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
// the read and write bits of the options' mode, within the umask, or kPrivateFileMode. Without
// append the content goes to a new file in the target's folder (unnamed while it is written
// where the file system allows) that is flushed and renamed over the target: a failure, a
// crash or a kill on the way leaves the old content whole and no temporary file behind, and a
// replaced file of the user's keeps its permission bits. The checked path names the target
// itself: a link standing there is replaced by the new file, never followed, unless it is one
// that another user made or it sits in a shared sticky folder, which is refused. With append
// the bytes go onto the end in place of a file that is no link, and a failure halfway leaves
// what it wrote.
// `unfinished`, when given, records the folder of a write that goes under a temporary name
// while it is under way.
Result<void> write_whole_file(const CheckedFile& file, const Bytes& bytes, const WriteOptions& options,
                              UnfinishedWrites* unfinished = nullptr);

// The content of a write_file call: raw bytes as they are, or a JSON list of whole numbers from
// 0 to 255, one byte each (a list holding anything else is refused); "unexpected invoke body"
// for any other body.
Result<Bytes> write_body(Payload arguments);

}
