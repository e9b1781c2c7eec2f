#include "fs/whole_file.h"

#include "fs/checked_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace qvx {
namespace {

std::string system_error_text(int error)
{
    return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

std::string failure(std::string_view what, const std::filesystem::path& path, int error)
{
    return std::string(what) + path.string() + " with error: " + system_error_text(error);
}

const char* file_kind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISDIR(mode))
        return "a folder";
    return "something else";
}

// The refusal for anything whole-file reads and writes do not handle: such a file may never
// end or never answer.
std::optional<std::string> not_regular(const std::filesystem::path& path, const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return std::nullopt;
    return "failed to open file at path: " + path.string() + " with error: not a regular file but " +
           file_kind(info.st_mode);
}

// The status of an opened file, or the refusal for anything that is not a regular file.
Result<struct stat> regular_file_status(int fd, const std::filesystem::path& named)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Error{failure("failed to open file at path: ", named, errno)};
    if (std::optional<std::string> refused = not_regular(named, info))
        return Error{*refused};
    return info;
}

// The file was opened without blocking only so that the open itself could not wait.
bool clear_nonblocking(int fd)
{
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// The permission bits a created file asks for. What the program writes for the user (a
// backup holding every student and the accounts' password hashes, the directory's CSV, a
// certificate) is the user's alone unless the write asks for more; no write makes a file
// executable, or set-id, or sticky. The kernel then takes away what the umask does not allow.
mode_t created_mode(const WriteOptions& options)
{
    return options.mode ? mode_t(*options.mode & kWritableModeBits) : kPrivateFileMode;
}

// Answers 0 once every byte is written, otherwise the errno of the write that failed.
int write_all(int fd, const Bytes& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += std::size_t(count);
    }
    return 0;
}

Result<void> append_to_file(const CheckedFile& file, const Bytes& bytes, const WriteOptions& options)
{
    // O_NONBLOCK keeps the open of a FIFO without a reader from waiting.
    int flags = O_WRONLY | O_NONBLOCK | O_APPEND;
    if (options.create_new)
        flags |= O_CREAT | O_EXCL;
    else if (options.create)
        flags |= O_CREAT;

    UniqueFd fd = open_checked_path(file.checked, flags, created_mode(options));
    if (!fd.valid())
        return Error{failure("failed to open file at path: ", file.named, errno)};
    QVX_TRY(regular_file_status(fd.get(), file.named));
    if (!clear_nonblocking(fd.get()))
        return Error{failure("failed to open file at path: ", file.named, errno)};

    if (int error = write_all(fd.get(), bytes); error != 0)
        return Error{failure("failed to write bytes to file at path: ", file.named, error)};
    if (fd.close_now() != 0)
        return Error{failure("failed to write bytes to file at path: ", file.named, errno)};
    return {};
}

// The target as it stands before it is replaced: its status when it exists, nothing when the
// options allow creating it, or the refusal the in-place open would have given. An existing
// file is opened for writing (and nothing else) to prove that the caller may change it; the
// rename alone would replace a read-only file too.
Result<std::optional<struct stat>> target_before_replace(int folder, const std::string& name,
                                                         const CheckedFile& file, const WriteOptions& options)
{
    if (options.create_new) {
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            return Error{failure("failed to open file at path: ", file.named, EEXIST)};
        if (errno != ENOENT)
            return Error{failure("failed to open file at path: ", file.named, errno)};
        return std::optional<struct stat>();
    }
    // O_NOFOLLOW: the checked path holds no link, so a link here was swapped in after the
    // check. O_NONBLOCK: a FIFO without a reader must not hold the worker.
    UniqueFd fd(::openat(folder, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT && options.create)
            return std::optional<struct stat>();
        return Error{failure("failed to open file at path: ", file.named, errno)};
    }
    QVX_TRY_ASSIGN(struct stat status, regular_file_status(fd.get(), file.named));
    return std::optional<struct stat>(status);
}

// A file created beside the target under a name of its own, removed again unless it was
// renamed over the target.
class TemporaryFile {
public:
    TemporaryFile(int folder, std::string name, UniqueFd fd) : m_folder(folder), m_name(std::move(name)), m_fd(std::move(fd)) {}
    ~TemporaryFile()
    {
        m_fd = UniqueFd();
        if (!m_renamed)
            ::unlinkat(m_folder, m_name.c_str(), 0);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd.get(); }
    const std::string& name() const { return m_name; }
    int close_now() { return m_fd.close_now(); }
    void renamed() { m_renamed = true; }

private:
    int m_folder;
    std::string m_name;
    UniqueFd m_fd;
    bool m_renamed = false;
};

// O_EXCL: the name is ours alone, never a file or link someone else put there. A long target
// name is shortened so that the temporary name stays within the file system's limit.
std::unique_ptr<TemporaryFile> create_temporary(int folder, const std::string& target, mode_t mode)
{
    std::random_device random;
    std::string stem = "." + target.substr(0, 200) + ".";
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x.tmp", unsigned(random()));
        std::string name = stem + suffix;
        UniqueFd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd.valid())
            return std::make_unique<TemporaryFile>(folder, std::move(name), std::move(fd));
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

// Takes the target's name without replacing a file that appeared there meanwhile. A file
// system without RENAME_NOREPLACE gets the same answer from a hard link.
int rename_without_replacing(int folder, const std::string& from, const std::string& to)
{
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return -1;
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0)
        return -1;
    ::unlinkat(folder, from.c_str(), 0);
    return 0;
}

// Writes the new content to a temporary file beside the target, flushes it to the disk and
// renames it over the target, then flushes the folder so that the rename lasts too. The
// target therefore holds its old content or the new one whole, whatever fails or crashes on
// the way; writing in place would have emptied it first and left it cut short.
Result<void> replace_file(const CheckedFile& file, const Bytes& bytes, const WriteOptions& options)
{
    std::string name;
    UniqueFd folder = open_checked_folder(file.checked, name);
    if (!folder.valid())
        return Error{failure("failed to open file at path: ", file.named, errno)};
    QVX_TRY_ASSIGN(const std::optional<struct stat> existing, target_before_replace(folder.get(), name, file, options));

    std::unique_ptr<TemporaryFile> temporary =
        create_temporary(folder.get(), name, existing ? mode_t(0600) : created_mode(options));
    if (!temporary)
        return Error{failure("failed to open file at path: ", file.named, errno)};
    if (existing) {
        // The replaced file keeps its permission bits, which the umask must not narrow, and,
        // where the caller may give them, its owner and group.
        if (::fchmod(temporary->fd(), existing->st_mode & 0777) != 0)
            return Error{failure("failed to open file at path: ", file.named, errno)};
        if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())
            (void)::fchown(temporary->fd(), existing->st_uid, existing->st_gid);
    }

    int error = write_all(temporary->fd(), bytes);
    if (error == 0 && ::fsync(temporary->fd()) != 0)
        error = errno;
    if (error == 0 && temporary->close_now() != 0)
        error = errno;
    if (error != 0)
        return Error{failure("failed to write bytes to file at path: ", file.named, error)};

    int renamed = options.create_new ? rename_without_replacing(folder.get(), temporary->name(), name)
                                     : ::renameat(folder.get(), temporary->name().c_str(), folder.get(), name.c_str());
    if (renamed != 0)
        return Error{failure("failed to write bytes to file at path: ", file.named, errno)};
    temporary->renamed();
    if (::fsync(folder.get()) != 0)
        return Error{failure("failed to write bytes to file at path: ", file.named, errno)};
    return {};
}

std::optional<std::uint8_t> byte_of(const Json& element)
{
    if (element.is_number_unsigned() && element.get<std::uint64_t>() <= 255)
        return std::uint8_t(element.get<std::uint64_t>());
    if (element.is_number_integer() && element.get<std::int64_t>() >= 0 && element.get<std::int64_t>() <= 255)
        return std::uint8_t(element.get<std::int64_t>());
    if (element.is_number_float()) {
        double value = element.get<double>();
        if (value >= 0 && value <= 255 && std::floor(value) == value)
            return std::uint8_t(value);
    }
    return std::nullopt;
}

}

Result<Bytes> read_whole_file(const CheckedFile& file)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come, holding a
    // worker for good.
    UniqueFd fd = open_checked_path(file.checked, O_RDONLY | O_NONBLOCK);
    if (!fd.valid())
        return Error{failure("failed to open file at path: ", file.named, errno)};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return Error{failure("failed to open file at path: ", file.named, errno)};
    // A folder opens like a file here; reading it is what fails.
    if (S_ISDIR(info.st_mode))
        return Error{failure("failed to read file as text at path: ", file.named, EISDIR)};
    if (std::optional<std::string> refused = not_regular(file.named, info))
        return Error{*refused};
    if (!clear_nonblocking(fd.get()))
        return Error{failure("failed to open file at path: ", file.named, errno)};

    Bytes bytes;
    if (info.st_size > 0)
        bytes.reserve(std::size_t(info.st_size));
    std::uint8_t buffer[1 << 16];
    for (;;) {
        ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return Error{failure("failed to read file as text at path: ", file.named, errno)};
        }
        if (count == 0)
            return bytes;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
}

Result<void> write_whole_file(const CheckedFile& file, const Bytes& bytes, const WriteOptions& options)
{
    if (options.append)
        return append_to_file(file, bytes, options);
    return replace_file(file, bytes, options);
}

Result<Bytes> write_body(Payload arguments)
{
    if (Bytes* raw = std::get_if<Bytes>(&arguments))
        return std::move(*raw);
    const Json& json = std::get<Json>(arguments);
    if (!json.is_array())
        return Error{"unexpected invoke body"};
    Bytes bytes;
    bytes.reserve(json.size());
    for (const Json& element : json) {
        // Writing the other bytes without it would leave a file that is not what the page meant.
        std::optional<std::uint8_t> byte = byte_of(element);
        if (!byte)
            return Error{"the body's list of bytes holds " + element.dump() + ", which is not a whole number from 0 to 255"};
        bytes.push_back(*byte);
    }
    return bytes;
}

}
