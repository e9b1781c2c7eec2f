#include "fs/checked_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace qvx {
namespace {

// A folder step that is a link fails with ENOTDIR under O_DIRECTORY; it is reported as the
// link it is.
UniqueFd enter_folder(int parent, const std::string& name)
{
    UniqueFd folder(::openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid() && errno == ENOTDIR) {
        struct stat info {};
        if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
            errno = ELOOP;
        else
            errno = ENOTDIR;
    }
    return folder;
}

// Walks to the folder of the last step without following a link, answering an O_PATH
// descriptor of it and the last step's name. The descriptors left behind close without
// touching the errno a failure reports.
UniqueFd walk_to_folder(const std::filesystem::path& checked, std::string& name)
{
    std::vector<std::string> steps;
    for (const std::filesystem::path& step : checked.relative_path()) {
        if (!step.empty())
            steps.push_back(step.string());
    }
    if (steps.empty()) {
        errno = EISDIR;
        return UniqueFd();
    }

    UniqueFd folder(::open(checked.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return folder;
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        UniqueFd next = enter_folder(folder.get(), steps[i]);
        if (!next.valid())
            return next;
        folder = std::move(next);
    }
    name = steps.back();
    return folder;
}

}

UniqueFd open_checked_path(const std::filesystem::path& checked, int flags, mode_t mode)
{
    std::string name;
    UniqueFd folder = walk_to_folder(checked, name);
    if (!folder.valid())
        return folder;
    return UniqueFd(::openat(folder.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
}

UniqueFd open_checked_folder(const std::filesystem::path& checked, std::string& name)
{
    UniqueFd walked = walk_to_folder(checked, name);
    if (!walked.valid())
        return walked;
    // An O_PATH descriptor cannot be flushed; the folder it names is opened again for reading.
    return UniqueFd(::openat(walked.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}
