#pragma once

#include <filesystem>
#include <optional>

#include "base/result.h"
#include "base/unique_fd.h"

namespace qvx {

// An exclusive lock on a file in a folder, held for as long as this owner lives: one program
// per folder. It is an flock on an open file, so the kernel lets go of it the moment the
// process ends, however it ends: a program that was killed leaves a lock file behind, never a
// lock, and the next start takes it.
class FolderLock {
public:
    // Takes the lock on `folder` / `name`, creating the file (mode 0600) if it is not there.
    // Answers nothing when another process holds it; an error when the file cannot be opened
    // or locked, or is something other than a regular file of this user's.
    static Result<std::optional<FolderLock>> acquire(const std::filesystem::path& folder, const char* name);

    FolderLock(FolderLock&&) noexcept = default;
    FolderLock& operator=(FolderLock&&) noexcept = default;

private:
    explicit FolderLock(UniqueFd fd) : m_fd(std::move(fd)) {}

    UniqueFd m_fd;
};

}
