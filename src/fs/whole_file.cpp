#include "fs/whole_file.h"

#include "base/new_file.h"
#include "fs/checked_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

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

// A write under a temporary name, noted in the record for as long as it lasts.
class RecordedWrite {
public:
    RecordedWrite(UnfinishedWrites& record, std::filesystem::path folder)
        : m_record(record), m_folder(std::move(folder)), m_error(m_record.begin(m_folder))
    {
    }
    ~RecordedWrite()
    {
        if (m_error == 0)
            m_record.end(m_folder);
    }
    RecordedWrite(const RecordedWrite&) = delete;
    RecordedWrite& operator=(const RecordedWrite&) = delete;

    int error() const { return m_error; }

private:
    UnfinishedWrites& m_record;
    std::filesystem::path m_folder;
    int m_error;
};

// Whether the host may put a file of its own where a link stands: it replaces the link and
// never follows it, so no file the link leads to is touched. Still it refuses a link that
// another user made, which may have been put at the name after the user picked it, and any
// link in a sticky folder others may write to (such as /tmp), where a name that is not free
// or the user's own file stands for someone else's intent. This is the kernel's rule for
// following links in shared folders (protected_symlinks), which never meets this write since
// the host never opens the name.
Result<void> link_may_be_replaced(int folder, const struct stat& link, const CheckedFile& file)
{
    if (link.st_uid != ::geteuid())
        return Error{"failed to open file at path: " + file.named.string() +
                     " with error: it is a link that another user made, which is neither followed nor replaced; "
                     "remove it or pick another name"};
    struct stat info {};
    if (::fstat(folder, &info) != 0)
        return Error{failure("failed to open file at path: ", file.named, errno)};
    if ((info.st_mode & S_ISVTX) && (info.st_mode & (S_IWGRP | S_IWOTH)))
        return Error{"failed to open file at path: " + file.named.string() +
                     " with error: it is a link in a shared folder that others may write to, which is neither "
                     "followed nor replaced; remove it or pick another name"};
    return {};
}

// The target as it stands before it is replaced: its status when it is a file, nothing when
// the options allow creating it (or it is a link that the new file may replace), or the
// refusal the in-place open would have given. An existing file is opened for writing (and
// nothing else) to prove that the caller may change it; the rename alone would replace a
// read-only file too.
Result<std::optional<struct stat>> target_before_replace(int folder, const std::string& name,
                                                         const CheckedFile& file, const WriteOptions& options)
{
    struct stat entry {};
    if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT && (options.create || options.create_new))
            return std::optional<struct stat>();
        return Error{failure("failed to open file at path: ", file.named, errno)};
    }
    if (options.create_new)
        return Error{failure("failed to open file at path: ", file.named, EEXIST)};
    if (S_ISLNK(entry.st_mode)) {
        // Without create the write may only change a file that is there, and a link is none.
        if (!options.create)
            return Error{failure("failed to open file at path: ", file.named, ELOOP)};
        QVX_TRY(link_may_be_replaced(folder, entry, file));
        return std::optional<struct stat>();
    }
    // O_NOFOLLOW: a link swapped in since the look above is not opened. O_NONBLOCK: a FIFO
    // without a reader must not hold the worker.
    UniqueFd fd(::openat(folder, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return Error{failure("failed to open file at path: ", file.named, errno)};
    QVX_TRY_ASSIGN(struct stat status, regular_file_status(fd.get(), file.named));
    return std::optional<struct stat>(status);
}

// Writes the new content to a new file in the target's folder, flushes it to the disk and
// gives it the target's name in one step, then flushes the folder so that the name lasts too.
// The target therefore holds its old content or the new one whole, whatever fails or crashes
// on the way; writing in place would have emptied it first and left it cut short. The new
// file has no name while it is written (see NewFile), so a kill leaves nothing behind.
//
// The result is the user's own file: one that replaces a file of the user's keeps that file's
// permission bits; one that replaces a link, or a file of another user (which a folder the
// user may write lets them replace), gets the mode a created file gets, 0600 unless the
// options ask for more, and never takes another user's bits or owner.
Result<void> replace_file(const CheckedFile& file, const Bytes& bytes, const WriteOptions& options,
                          UnfinishedWrites* unfinished)
{
    std::string name;
    UniqueFd folder = open_checked_folder(file.checked, name);
    if (!folder.valid())
        return Error{failure("failed to open file at path: ", file.named, errno)};
    QVX_TRY_ASSIGN(const std::optional<struct stat> existing, target_before_replace(folder.get(), name, file, options));
    const bool keeps_mode = existing && existing->st_uid == ::geteuid();

    // Declared before the file, so that the record outlives its temporary name.
    std::optional<RecordedWrite> recorded;
    auto record_folder = [&]() -> int {
        if (!unfinished)
            return 0;
        recorded.emplace(*unfinished, file.checked.parent_path());
        return recorded->error();
    };
    NewFile temporary;
    if (int error = temporary.create(folder.get(), name, keeps_mode ? mode_t(0600) : created_mode(options),
                                     NewFile::Naming::UnnamedWhereSupported, record_folder);
        error != 0)
        return Error{failure("failed to open file at path: ", file.named, error)};
    // The replaced file keeps its permission bits, which the umask must not narrow.
    if (keeps_mode && ::fchmod(temporary.fd(), existing->st_mode & 0777) != 0)
        return Error{failure("failed to open file at path: ", file.named, errno)};

    int error = write_all(temporary.fd(), bytes);
    if (error == 0 && ::fsync(temporary.fd()) != 0)
        error = errno;
    if (error != 0)
        return Error{failure("failed to write bytes to file at path: ", file.named, error)};

    error = options.create_new ? temporary.publish_new(name) : temporary.publish_over(name);
    if (error != 0)
        return Error{failure("failed to write bytes to file at path: ", file.named, error)};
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

Result<void> write_whole_file(const CheckedFile& file, const Bytes& bytes, const WriteOptions& options,
                              UnfinishedWrites* unfinished)
{
    if (options.append)
        return append_to_file(file, bytes, options);
    return replace_file(file, bytes, options, unfinished);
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
