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

// Walks to the folder of the last step without following a link, answering an O_PATH
// descriptor of it and the last step's name.
int walk_to_folder(const std::filesystem::path& checked, std::string& name)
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
    name = steps.back();
    return folder;
}

}

int open_checked_path(const std::filesystem::path& checked, int flags, mode_t mode)
{
    std::string name;
    int folder = walk_to_folder(checked, name);
    if (folder < 0)
        return -1;
    int file = ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    close_keeping_errno(folder);
    return file;
}

int open_checked_folder(const std::filesystem::path& checked, std::string& name)
{
    int walked = walk_to_folder(checked, name);
    if (walked < 0)
        return -1;
    // An O_PATH descriptor cannot be flushed; the folder it names is opened again for reading.
    int folder = ::openat(walked, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close_keeping_errno(walked);
    return folder;
}

}
