#include "sql/data_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/private_folder.h"

namespace qvx {

Result<void> check_data_folder(const std::filesystem::path& folder)
{
    return check_private_folder(folder, "the data folder");
}

Result<void> check_database_file(const std::filesystem::path& file)
{
    const std::string named = "the database file " + file.string();
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return {};
        return Error{named + " cannot be examined (" + std::strerror(errno) +
                     "): make it readable to this user and start again"};
    }
    if (S_ISLNK(info.st_mode))
        return Error{named + " is a symbolic link: the database is opened only as a file of its own in the data "
                             "folder; remove the link (and move the file it names into its place, if that is the "
                             "database) and start again"};
    if (S_ISDIR(info.st_mode))
        return Error{named + " is a folder, not a file; move it away and start again"};
    if (!S_ISREG(info.st_mode))
        return Error{named + " is not a regular file; move it away and start again"};
    return {};
}

}
