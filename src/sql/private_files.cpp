#include "sql/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qvx {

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
