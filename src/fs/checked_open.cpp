#include "fs/checked_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace qvx {
namespace {

// Closes a descriptor without letting close() overwrite the errno the caller reports.
void close_keeping_errno(int fd)
{
    int saved = errno;
    ::close(fd);
    errno = saved;
}

// A folder step that is a link fails with ENOTDIR under O_DIRECTORY; it is reported as the
// link it is.
int enter_folder(int parent, const std::string& name)
{
    int folder = ::openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0 && errno == ENOTDIR) {
        struct stat info {};
        if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
            errno = ELOOP;
        else
            errno = ENOTDIR;
    }
    return folder;
}

}

int open_checked_path(const std::filesystem::path& checked, int flags, mode_t mode)
{
    std::vector<std::string> steps;
    for (const std::filesystem::path& step : checked.relative_path()) {
        if (!step.empty())
            steps.push_back(step.string());
    }
    if (steps.empty()) {
        errno = EISDIR;
        return -1;
    }

    int folder = ::open(checked.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return -1;
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        int next = enter_folder(folder, steps[i]);
        close_keeping_errno(folder);
        if (next < 0)
            return -1;
        folder = next;
    }
    int file = ::openat(folder, steps.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    close_keeping_errno(folder);
    return file;
}

}
