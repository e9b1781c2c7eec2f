#include "base/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qvx {

Result<std::optional<FolderLock>> FolderLock::acquire(const std::filesystem::path& folder, const char* name)
{
    const std::filesystem::path file = folder / name;
    // Close-on-exec: the web engine's processes, started from this one, must not inherit the
    // descriptor. An flock belongs to the open file, so a child still holding it after a kill
    // of this process would keep every later start out. No link is followed either: the lock
    // would then be taken on whatever the link names.
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (!fd.valid())
        return Error{"the lock file " + file.string() + " cannot be opened (" + std::strerror(errno) +
                     "): make the folder writable to this user and remove anything else of that name"};
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return Error{"the lock file " + file.string() +
                     " is not a file of this user's: remove it and start again"};

    int locked;
    do
        locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK)
            return std::optional<FolderLock>();
        return Error{"the lock file " + file.string() + " cannot be locked (" + std::strerror(errno) + ")"};
    }
    return std::optional<FolderLock>(FolderLock(std::move(fd)));
}

}
