#include "fs/whole_file.h"

#include "fs/checked_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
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

// Closes the descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now and reports the error, for writes whose last bytes only reach the disk here.
    int close_now()
    {
        int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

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

// The file was opened without blocking only so that the open itself could not wait.
bool clear_nonblocking(int fd)
{
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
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
    FileDescriptor fd(open_checked_path(file.checked, O_RDONLY | O_NONBLOCK));
    if (fd.get() < 0)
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
    // Emptying waits until the target is known to be a regular file; O_NONBLOCK keeps the open
    // of a FIFO without a reader from waiting.
    int flags = O_WRONLY | O_NONBLOCK;
    if (options.append)
        flags |= O_APPEND;
    if (options.create_new)
        flags |= O_CREAT | O_EXCL;
    else if (options.create)
        flags |= O_CREAT;
    // The permission bits only: set-id and sticky bits are no page's to give. The kernel then
    // takes away what the umask does not allow.
    mode_t mode = options.mode ? mode_t(*options.mode & 0777) : mode_t(0666);

    FileDescriptor fd(open_checked_path(file.checked, flags, mode));
    if (fd.get() < 0)
        return Error{failure("failed to open file at path: ", file.named, errno)};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return Error{failure("failed to open file at path: ", file.named, errno)};
    if (std::optional<std::string> refused = not_regular(file.named, info))
        return Error{*refused};
    if (!clear_nonblocking(fd.get()) || (options.truncate() && ::ftruncate(fd.get(), 0) != 0))
        return Error{failure("failed to open file at path: ", file.named, errno)};

    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return Error{failure("failed to write bytes to file at path: ", file.named, errno)};
        }
        written += std::size_t(count);
    }
    if (fd.close_now() != 0)
        return Error{failure("failed to write bytes to file at path: ", file.named, errno)};
    return {};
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
