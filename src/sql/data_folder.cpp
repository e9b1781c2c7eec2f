#include "sql/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/private_folder.h"

namespace qvx {

Result<void> check_data_folder(const std::filesystem::path& folder)
{
    return check_private_folder(folder, "the data folder");
}

namespace {

// One file of the database: the database itself, or a companion SQLite keeps beside it.
Result<void> check_one_file(const std::filesystem::path& file, const std::string& named)
{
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
    if (info.st_uid != ::geteuid())
        return Error{named + " belongs to another user (uid " + std::to_string(info.st_uid) +
                     "), who could read or change the records through it; remove it, or give it to this user "
                     "(chown), and start again"};
    return {};
}

}

Result<void> check_database_file(const std::filesystem::path& file)
{
    QVX_TRY(check_one_file(file, "the database file " + file.string()));
    // SQLite opens the log and its index by name beside the database whenever a connection
    // opens: a link there would carry every write, or the shared index, elsewhere.
    const std::string log = file.string() + "-wal";
    QVX_TRY(check_one_file(log, "the database's write-ahead log " + log));
    const std::string index = file.string() + "-shm";
    return check_one_file(index, "the database's shared-memory index " + index);
}

}
