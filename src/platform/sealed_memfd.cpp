#include "platform/sealed_memfd.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qvx {
namespace {

constexpr int kRequiredSeals = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK;

Error system_error(const std::string& what)
{
    return Error{what + ": " + std::strerror(errno)};
}

Result<void> write_all(int fd, const void* data, std::size_t size)
{
    const auto* next = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        ssize_t written = ::write(fd, next, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return system_error("the memory file could not be written");
        next += written;
        size -= std::size_t(written);
    }
    return {};
}

}

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

int UniqueFd::release()
{
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

Result<UniqueFd> make_sealed_memfd(const void* data, std::size_t size)
{
    UniqueFd fd(::memfd_create("qvx-host-call", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid())
        return system_error("no memory file could be made");
    if (::ftruncate(fd.get(), off_t(size)) != 0)
        return system_error("the memory file could not be sized");
    if (Result<void> written = write_all(fd.get(), data, size); !written)
        return written.failure();
    if (::fcntl(fd.get(), F_ADD_SEALS, kRequiredSeals | F_SEAL_SEAL) != 0)
        return system_error("the memory file could not be sealed");
    return fd;
}

void prefer_huge_pages(void* data, std::size_t size)
{
    constexpr std::uintptr_t huge_page = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t last = (begin + size) & ~(huge_page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

Result<void> check_sealed_memfd(int fd, std::uint64_t declared_size)
{
    int seals = ::fcntl(fd, F_GET_SEALS);
    if (seals < 0)
        return Error{"the body is not in a memory file"};
    if ((seals & kRequiredSeals) != kRequiredSeals)
        return Error{"the body's memory file is not sealed against changes"};
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return Error{"the body's memory file cannot be examined"};
    if (std::uint64_t(status.st_size) != declared_size)
        return Error{"the body's memory file holds " + std::to_string(status.st_size) + " bytes, not the " +
                     std::to_string(declared_size) + " the call names"};
    return {};
}

MappedMemfd::~MappedMemfd()
{
    if (m_data)
        ::munmap(m_data, m_size);
}

MappedMemfd::MappedMemfd(MappedMemfd&& other) noexcept : m_data(other.m_data), m_size(other.m_size)
{
    other.m_data = nullptr;
    other.m_size = 0;
}

MappedMemfd& MappedMemfd::operator=(MappedMemfd&& other) noexcept
{
    if (this != &other) {
        if (m_data)
            ::munmap(m_data, m_size);
        m_data = other.m_data;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_size = 0;
    }
    return *this;
}

Result<MappedMemfd> MappedMemfd::map(int fd, std::uint64_t declared_size)
{
    if (Result<void> checked = check_sealed_memfd(fd, declared_size); !checked)
        return checked.failure();
    MappedMemfd mapped;
    if (declared_size == 0)
        return mapped;
    // Every reader goes through the whole file: its page table is filled in one call rather than
    // one fault a page.
    void* data = ::mmap(nullptr, std::size_t(declared_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (data == MAP_FAILED)
        return system_error("the body's memory file could not be mapped");
    mapped.m_data = data;
    mapped.m_size = std::size_t(declared_size);
    return mapped;
}

Result<Bytes> read_sealed_memfd(int fd, std::uint64_t declared_size)
{
    Result<MappedMemfd> mapped = MappedMemfd::map(fd, declared_size);
    if (!mapped)
        return mapped.failure();
    const MappedMemfd& memory = mapped.value();
    // Reserved first, so that huge pages can back the copy before it touches the memory.
    Bytes bytes;
    bytes.reserve(memory.size());
    prefer_huge_pages(bytes.data(), memory.size());
    bytes.assign(memory.data(), memory.data() + memory.size());
    return bytes;
}

}
