/*
 * Decides whether the web-extension folder may be loaded. It checks the folder and each of its
 * entries with lstat, so no symbolic link is followed or accepted, and it requires the bridge's
 * file to be among them. The first check that fails ends the walk with its error.
 */
#include "platform/extension_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <system_error>

namespace qvx {
namespace {

// Owned by `owner` or root, and writable by neither the group nor others.
bool trusted_owner_and_mode(const struct stat& status, unsigned owner)
{
    bool owned = status.st_uid == owner || status.st_uid == 0;
    return owned && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}

Result<void> check_extension_folder(const std::filesystem::path& folder, unsigned owner)
{
    struct stat status {};
    // lstat reports a link itself, so a link to a real folder fails the S_ISDIR test below.
    if (::lstat(folder.c_str(), &status) != 0)
        return Error{"there is no extension folder " + folder.string()};
    if (!S_ISDIR(status.st_mode))
        return Error{folder.string() + " is not a folder of its own (a link, or no folder)"};
    if (!trusted_owner_and_mode(status, owner))
        return Error{folder.string() + " may be changed by someone other than its user or root"};

    // The unique_ptr closes the directory on every return below.
    std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries)
        return Error{folder.string() + " cannot be read"};
    bool bridge_found = false;
    while (const dirent* entry = ::readdir(entries.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::filesystem::path path = folder / name;
        // Anything but a regular file, a link included, rejects the whole folder, not just that
        // entry.
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            return Error{path.string() + " is not a regular file"};
        if (!trusted_owner_and_mode(status, owner))
            return Error{path.string() + " may be changed by someone other than its user or root"};
        bridge_found = bridge_found || name == kBridgeExtensionFile;
    }
    if (!bridge_found)
        return Error{folder.string() + " holds no " + kBridgeExtensionFile};
    return {};
}

Result<std::filesystem::path> extension_folder_of_this_executable()
{
    std::error_code error;
    // read_symlink of /proc/self/exe gives the running executable's path, and the extension folder
    // is looked up in that file's folder.
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return Error{"the executable's own path cannot be read: " + error.message()};
    return executable.parent_path() / kExtensionFolderName;
}

}
