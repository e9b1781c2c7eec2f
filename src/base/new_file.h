#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "base/unique_fd.h"

namespace qvx {

// A file the host writes whole before it is given its name in a folder. Where the folder's file
// system can (Linux's O_TMPFILE), the file has no name at all while it is written: a process
// killed halfway leaves nothing on the disk, as the kernel frees an unnamed file with its last
// descriptor. Elsewhere (FAT sticks and the like) it is written under a temporary name beside
// the target, which a kill leaves behind and remove_leftover_temporaries takes away later.
class NewFile {
public:
    enum class Naming {
        UnnamedWhereSupported,
        // The temporary-name form, which file systems without O_TMPFILE get anyway.
        TemporaryName,
    };

    NewFile() = default;
    ~NewFile();
    NewFile(NewFile&&) = delete;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Creates the file in `folder` (a descriptor of the folder opened for reading) for the
    // target name `target`, with the permission bits `mode` within the umask. `before_naming`,
    // when given, runs before a temporary name is made, and an errno it answers fails the
    // creation. Answers 0 or the errno of the failure.
    int create(int folder, std::string_view target, mode_t mode, Naming naming = Naming::UnnamedWhereSupported,
               const std::function<int()>& before_naming = nullptr);

    // Open until this object goes: an unnamed file closed before it is published would be gone.
    // Its bytes are therefore proven by fsync, not by close.
    int fd() const { return m_fd.get(); }
    bool unnamed() const { return m_unnamed; }

    // Gives the written file the name `name` in its folder unless something already bears it
    // (then EEXIST). Answers 0 or the errno.
    int publish_new(const std::string& name);

    // Gives the written file the name `name` in its folder in one step, replacing whatever
    // bears the name: a file, or a link, which is replaced and never followed. An unnamed file
    // is first linked under a temporary name, as only a rename replaces a name atomically.
    // Answers 0 or the errno.
    int publish_over(const std::string& name);

private:
    int link_unnamed_as(const std::string& name);
    int link_under_temporary_name();

    int m_folder = -1;
    std::string m_target;
    UniqueFd m_fd;
    bool m_unnamed = false;
    // The temporary name the file bears until it is published, removed again otherwise.
    std::string m_temporary_name;
    bool m_published = false;
};

// The temporary name of a write to `target`: "." + target (at most its first 200 bytes, so that
// the name stays within the file system's limit) + "." + 8 lowercase hex digits + ".tmp".
std::string temporary_name_for(std::string_view target);

// Whether `name` has the form temporary_name_for gives.
bool is_temporary_name(std::string_view name);

// Removes from `folder` every regular file of this user whose name is a temporary name: what an
// earlier run killed halfway through a write left there. Nothing else is touched: no link, no
// folder, no file of another user, no name of any other form. Answers how many were removed.
std::size_t remove_leftover_temporaries(const std::filesystem::path& folder);

}
