#include "base/new_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace qvx {
namespace {

constexpr std::size_t kLongestStem = 200;
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kHexDigits = 8;
constexpr int kNameAttempts = 16;

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The path through which an unnamed file can be linked into its folder. linkat's own way to
// name a descriptor (AT_EMPTY_PATH) needs a capability an office user does not have.
std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Takes `to` without replacing a file that bears it. A file system without RENAME_NOREPLACE
// gets the same answer from a hard link.
int rename_without_replacing(int folder, const std::string& from, const std::string& to)
{
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0)
        return errno;
    ::unlinkat(folder, from.c_str(), 0);
    return 0;
}

}

std::string temporary_name_for(std::string_view target)
{
    std::random_device random;
    char suffix[kHexDigits + 1];
    std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
    return "." + std::string(target.substr(0, kLongestStem)) + "." + suffix + std::string(kSuffix);
}

bool is_temporary_name(std::string_view name)
{
    // "." stem "." hex digits ".tmp", the stem at least one byte long.
    constexpr std::size_t kFixed = 1 + 1 + kHexDigits + kSuffix.size();
    if (name.size() <= kFixed || name.size() > kFixed + kLongestStem)
        return false;
    if (name.front() != '.' || !name.ends_with(kSuffix))
        return false;
    std::string_view digits = name.substr(name.size() - kSuffix.size() - kHexDigits, kHexDigits);
    for (char c : digits)
        if (!is_lower_hex(c))
            return false;
    return name[name.size() - kSuffix.size() - kHexDigits - 1] == '.';
}

NewFile::~NewFile()
{
    m_fd = UniqueFd();
    if (!m_temporary_name.empty() && !m_published)
        ::unlinkat(m_folder, m_temporary_name.c_str(), 0);
}

int NewFile::create(int folder, std::string_view target, mode_t mode, Naming naming,
                    const std::function<int()>& before_naming)
{
    m_folder = folder;
    m_target = std::string(target);
    if (naming == Naming::UnnamedWhereSupported) {
        UniqueFd fd(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (fd.valid()) {
            // Without /proc the file could not be linked later; it is then written named.
            if (::faccessat(AT_FDCWD, descriptor_path(fd.get()).c_str(), F_OK, 0) == 0) {
                m_fd = std::move(fd);
                m_unnamed = true;
                return 0;
            }
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            // EOPNOTSUPP: the file system has no unnamed files; EISDIR, EINVAL: the kernel does
            // not know the flag. Anything else (no room, no right) the named form meets too.
            return errno;
        }
    }
    if (before_naming) {
        if (int error = before_naming(); error != 0)
            return error;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = temporary_name_for(m_target);
        // O_EXCL: the name is ours alone, never a file or link someone else put there.
        UniqueFd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd.valid()) {
            m_fd = std::move(fd);
            m_temporary_name = std::move(name);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int NewFile::link_unnamed_as(const std::string& name)
{
    if (::linkat(AT_FDCWD, descriptor_path(m_fd.get()).c_str(), m_folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return errno;
    return 0;
}

int NewFile::link_under_temporary_name()
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = temporary_name_for(m_target);
        int error = link_unnamed_as(name);
        if (error == 0) {
            m_temporary_name = std::move(name);
            return 0;
        }
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

int NewFile::publish_new(const std::string& name)
{
    int error = m_unnamed ? link_unnamed_as(name) : rename_without_replacing(m_folder, m_temporary_name, name);
    if (error == 0)
        m_published = true;
    return error;
}

int NewFile::publish_over(const std::string& name)
{
    // The file bears the temporary name only from here to the rename, with no write between:
    // the one moment in which a kill can leave a name behind.
    if (m_unnamed) {
        if (int error = link_under_temporary_name(); error != 0)
            return error;
    }
    if (::renameat(m_folder, m_temporary_name.c_str(), m_folder, name.c_str()) != 0)
        return errno;
    m_published = true;
    return 0;
}

std::size_t remove_leftover_temporaries(const std::filesystem::path& folder)
{
    UniqueFd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.valid())
        return 0;
    // The listing owns a descriptor of its own; `opened` stays for the *at calls.
    DIR* listing = ::fdopendir(::dup(opened.get()));
    if (!listing)
        return 0;
    std::size_t removed = 0;
    uid_t self = ::geteuid();
    while (struct dirent* entry = ::readdir(listing)) {
        if (!is_temporary_name(entry->d_name))
            continue;
        struct stat info {};
        if (::fstatat(opened.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != self)
            continue;
        if (::unlinkat(opened.get(), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

}
