#include "sql/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qvx {

void create_private_folder(const std::filesystem::path& folder, std::error_code& error)
{
    error.clear();
    std::filesystem::path parent = folder.parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, error);
        if (error)
            return;
    }
    if (::mkdir(folder.c_str(), 0700) == 0)
        return;
    int failure = errno;
    if (failure == EEXIST && std::filesystem::is_directory(folder, error))
        return;
    if (!error)
        error = std::error_code(failure == EEXIST ? ENOTDIR : failure, std::generic_category());
}

void create_private_file(const std::filesystem::path& file, std::error_code& error)
{
    error.clear();
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // Another load made it meanwhile: it is there, which is all this asks.
    if (errno != EEXIST)
        error = std::error_code(errno, std::generic_category());
}

}
