/*
 * Creates a folder with mode 0700 and checks that a folder is this user's own and that no one else
 * may write to it. A failed check answers a message that names the folder and tells the user how
 * to put it right.
 */
#include "base/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace qvx {
namespace {

std::string octal_mode(mode_t mode)
{
    char text[8];
    // Keeps only the permission and special bits as four octal digits, so a folder mode of 040775
    // prints as 0775.
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

const char* kind_of(mode_t mode)
{
    if (S_ISREG(mode))
        return "a file";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "something else";
}

}

void create_private_folder(const std::filesystem::path& folder, std::error_code& error)
{
    error.clear();
    // Only the last element is made with 0700; any missing parents are made by create_directories
    // under the umask.
    std::filesystem::path parent = folder.parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, error);
        if (error)
            return;
    }
    if (::mkdir(folder.c_str(), 0700) == 0)
        return;
    // Saved at once, because is_directory may change errno. EEXIST on a folder counts as success,
    // and EEXIST on anything else becomes ENOTDIR.
    int failure = errno;
    if (failure == EEXIST && std::filesystem::is_directory(folder, error))
        return;
    // An error set by is_directory itself is kept rather than replaced.
    if (!error)
        error = std::error_code(failure == EEXIST ? ENOTDIR : failure, std::generic_category());
}

Result<void> check_private_folder(const std::filesystem::path& folder, std::string_view what)
{
    const std::string named = std::string(what) + " " + folder.string();
    struct stat info {};
    // Uses lstat so that a link is reported as a link and never followed. A folder that does not
    // exist yet passes, so the check can run before the folder is created.
    if (::lstat(folder.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return {};
        return Error{named + " cannot be examined (" + std::strerror(errno) +
                     "): make it readable to this user and start again"};
    }
    if (S_ISLNK(info.st_mode))
        return Error{named + " is a symbolic link: the institute's records are kept only in a folder of this "
                             "user's own; remove the link (and move the folder it names into its place, if that "
                             "holds the records) and start again"};
    if (!S_ISDIR(info.st_mode))
        return Error{named + " is " + kind_of(info.st_mode) + ", not a folder; move it away and start again"};
    if (info.st_uid != ::geteuid())
        return Error{named + " belongs to another user (uid " + std::to_string(info.st_uid) +
                     "): the institute's records are kept only in a folder of this user's own; remove it, or "
                     "give it to this user (chown), and start again"};
    // Only group or other write bits fail the check, so mode 0755 passes.
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return Error{named + " may be written by other users (mode " + octal_mode(info.st_mode) +
                     "): anyone who may write there can replace what it holds; make it this user's alone "
                     "(chmod 700) and start again"};
    return {};
}

}
