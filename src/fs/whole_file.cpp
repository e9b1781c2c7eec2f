#include "fs/whole_file.h"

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

std::optional<std::uint8_t> byte_of(const Json& element)
{
    if (element.is_number_unsigned())
        return std::uint8_t(element.get<std::uint64_t>() & 0xFF);
    if (element.is_number_integer()) {
        std::int64_t value = element.get<std::int64_t>();
        if (value < 0)
            return std::nullopt;
        return std::uint8_t(value & 0xFF);
    }
    if (element.is_number_float()) {
        double value = element.get<double>();
        if (!std::isfinite(value) || value < 0 || std::floor(value) != value)
            return std::nullopt;
        return std::uint8_t(std::fmod(value, 256.0));
    }
    return std::nullopt;
}

}

Result<Bytes> read_whole_file(const std::filesystem::path& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return Error{failure("failed to open file at path: ", path, errno)};

    Bytes bytes;
    struct stat info {};
    if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        bytes.reserve(std::size_t(info.st_size));
    std::uint8_t buffer[1 << 16];
    for (;;) {
        ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return Error{failure("failed to read file as text at path: ", path, errno)};
        }
        if (count == 0)
            return bytes;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
}

Result<void> write_whole_file(const std::filesystem::path& path, const Bytes& bytes, const WriteOptions& options)
{
    int flags = O_WRONLY | O_CLOEXEC;
    if (options.append)
        flags |= O_APPEND;
    if (options.truncate())
        flags |= O_TRUNC;
    if (options.create_new)
        flags |= O_CREAT | O_EXCL;
    else if (options.create)
        flags |= O_CREAT;
    mode_t mode = options.mode ? mode_t(*options.mode) : mode_t(0666);

    FileDescriptor file(::open(path.c_str(), flags, mode));
    if (file.get() < 0)
        return Error{failure("failed to open file at path: ", path, errno)};

    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return Error{failure("failed to write bytes to file at path: ", path, errno)};
        }
        written += std::size_t(count);
    }
    if (file.close_now() != 0)
        return Error{failure("failed to write bytes to file at path: ", path, errno)};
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
        if (std::optional<std::uint8_t> byte = byte_of(element))
            bytes.push_back(*byte);
    }
    return bytes;
}

}
