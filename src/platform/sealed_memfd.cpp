#include "platform/sealed_memfd.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/host_call_transport.h"

namespace qvx {
namespace {

constexpr int kFixedSize = F_SEAL_GROW | F_SEAL_SHRINK;
constexpr int kRequiredSeals = F_SEAL_WRITE | kFixedSize;

Error errno_error(const std::string& what)
{
    return Error{what + ": " + std::strerror(errno)};
}

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

// Bodies from this size up are copied by several threads at once, each over whole huge pages
// of the buffer in memory: most of a copy into or out of fresh memory is spent faulting its
// pages in, and those faults run side by side on other cores.
constexpr std::size_t kPartedCopy = std::size_t(8) << 20;
constexpr std::size_t kMostParts = 4;

// How one part of a copy ended: kCopied, kFileEnded, or the errno of the failed call (errno
// itself is each thread's own).
constexpr int kCopied = 0;
constexpr int kFileEnded = -1;

// Copies [offset, offset + length) of the file and of the buffer.
using CopyPart = std::function<int(std::size_t offset, std::size_t length)>;

// Runs `copy` over [0, size) of `buffer`, in parts from kPartedCopy up, and answers how the
// first part that failed ended, or kCopied.
int copy_in_parts(const void* buffer, std::size_t size, const CopyPart& copy)
{
    std::size_t parts = std::min(kMostParts, size / kPartedCopy);
    if (parts <= 1)
        return copy(0, size);
    // Part boundaries fall on huge-page boundaries of the buffer.
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer);
    std::vector<std::size_t> bounds{0};
    for (std::size_t part = 1; part < parts; ++part) {
        std::uintptr_t bound = (begin + size * part / parts) & ~(kHugePage - 1);
        bounds.push_back(std::size_t(bound - begin));
    }
    bounds.push_back(size);
    std::vector<int> outcomes(parts, kCopied);
    auto copy_part = [&](std::size_t part) { outcomes[part] = copy(bounds[part], bounds[part + 1] - bounds[part]); };
    std::vector<std::thread> threads;
    for (std::size_t part = 1; part < parts; ++part) {
        try {
            threads.emplace_back(copy_part, part);
        } catch (const std::system_error&) {
            copy_part(part);  // no thread to spare: this one copies the part itself
        }
    }
    copy_part(0);
    for (std::thread& thread : threads)
        thread.join();
    for (int outcome : outcomes)
        if (outcome != kCopied)
            return outcome;
    return kCopied;
}

Error copy_error(const std::string& what, int outcome)
{
    return Error{what + ": " + (outcome == kFileEnded ? "it holds fewer bytes" : std::strerror(outcome))};
}

// Repeats `move` (a pread or pwrite of [offset, offset + length)) until the part is done; a
// call that moves nothing ends the part with `nothing_moved`.
template <typename Move>
int move_part(Move move, std::size_t offset, std::size_t length, int nothing_moved)
{
    while (length > 0) {
        ssize_t moved = move(offset, length);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0)
            return errno;
        if (moved == 0)
            return nothing_moved;
        offset += std::size_t(moved);
        length -= std::size_t(moved);
    }
    return kCopied;
}

int write_part(int fd, const std::uint8_t* data, std::size_t offset, std::size_t length)
{
    auto write = [fd, data](std::size_t at, std::size_t size) { return ::pwrite(fd, data + at, size, off_t(at)); };
    return move_part(write, offset, length, ENOSPC);
}

int read_part(int fd, std::uint8_t* target, std::size_t offset, std::size_t length)
{
    auto read = [fd, target](std::size_t at, std::size_t size) { return ::pread(fd, target + at, size, off_t(at)); };
    return move_part(read, offset, length, kFileEnded);
}

// The kernel refuses a write seal with EBUSY while a page of the file is still held by an
// operation in flight (a page being moved or handed back to the hypervisor), after waiting a
// while for it itself. Such a hold passes: the seal is asked again after a short pause, a few
// times, and only then is the call failed.
constexpr int kSealAttempts = 6;
constexpr std::chrono::milliseconds kFirstSealPause{2};

int add_seals_by_fcntl(int fd, int seals)
{
    return ::fcntl(fd, F_ADD_SEALS, seals);
}

}

Result<void> add_seals_patiently(int fd, int seals, const AddSeals& add)
{
    const AddSeals& call = add ? add : AddSeals(add_seals_by_fcntl);
    std::chrono::milliseconds pause = kFirstSealPause;
    for (int attempt = 1;; ++attempt) {
        if (call(fd, seals) == 0)
            return {};
        if (errno == EINTR)
            continue;
        if (errno != EBUSY || attempt == kSealAttempts)
            return errno_error("the memory file could not be sealed");
        std::this_thread::sleep_for(pause);
        pause *= 2;
    }
}

Result<UniqueFd> make_sealed_memfd(const void* data, std::size_t size)
{
    UniqueFd fd(::memfd_create("qvx-host-call", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid())
        return errno_error("no memory file could be made");
    if (::ftruncate(fd.get(), off_t(size)) != 0)
        return errno_error("the memory file could not be sized");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    int written = copy_in_parts(data, size, [&fd, bytes](std::size_t offset, std::size_t length) {
        return write_part(fd.get(), bytes, offset, length);
    });
    if (written != kCopied)
        return copy_error("the memory file could not be written", written);
    QVX_TRY(add_seals_patiently(fd.get(), kRequiredSeals | F_SEAL_SEAL));
    return fd;
}

Result<void> read_memfd_into(int fd, std::uint8_t* target, std::size_t size)
{
    int read = copy_in_parts(target, size, [fd, target](std::size_t offset, std::size_t length) {
        return read_part(fd, target, offset, length);
    });
    if (read != kCopied)
        return copy_error("the memory file could not be read", read);
    return {};
}

void prefer_huge_pages(void* data, std::size_t size)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

namespace {

// The seals of `fd` once it is known to be a regular memory file, and its size.
struct MemfdState {
    int seals = 0;
    std::uint64_t size = 0;
};

Result<MemfdState> memfd_state(int fd)
{
    int seals = ::fcntl(fd, F_GET_SEALS);
    if (seals < 0)
        return Error{"the body is not in a memory file"};
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return Error{"the body's memory file cannot be examined"};
    return MemfdState{seals, std::uint64_t(status.st_size)};
}

Error size_error(std::uint64_t size, std::uint64_t declared_size, const char* relation)
{
    return Error{"the body's memory file holds " + std::to_string(size) + " bytes, " + relation + " the " +
                 std::to_string(declared_size) + " the call names"};
}

}

Result<void> check_sealed_memfd(int fd, std::uint64_t declared_size)
{
    QVX_TRY_ASSIGN(MemfdState state, memfd_state(fd));
    if ((state.seals & kRequiredSeals) != kRequiredSeals)
        return Error{"the body's memory file is not sealed against changes"};
    if (state.size != declared_size)
        return size_error(state.size, declared_size, "not");
    return {};
}

Result<bool> check_call_memfd(int fd, std::uint64_t declared_size)
{
    QVX_TRY_ASSIGN(MemfdState state, memfd_state(fd));
    if ((state.seals & kFixedSize) != kFixedSize)
        return Error{"the body's memory file is not sealed against changes"};
    if (state.seals & F_SEAL_WRITE) {
        if (state.size != declared_size)
            return size_error(state.size, declared_size, "not");
        return false;
    }
    if (state.size < declared_size)
        return size_error(state.size, declared_size, "fewer than");
    return true;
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
    QVX_TRY(check_sealed_memfd(fd, declared_size));
    MappedMemfd mapped;
    if (declared_size == 0)
        return mapped;
    // Every reader goes through the whole file: its page table is filled in one call rather than
    // one fault a page.
    void* data = ::mmap(nullptr, std::size_t(declared_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (data == MAP_FAILED)
        return errno_error("the body's memory file could not be mapped");
    mapped.m_data = data;
    mapped.m_size = std::size_t(declared_size);
    return mapped;
}

Result<Bytes> read_sealed_memfd(int fd, std::uint64_t declared_size, std::size_t limit)
{
    if (declared_size > limit)
        return Error{too_long_body_text(limit)};
    QVX_TRY(check_sealed_memfd(fd, declared_size));
    Bytes bytes(static_cast<std::size_t>(declared_size));
    QVX_TRY(read_memfd_into(fd, bytes.data(), bytes.size()));
    return bytes;
}

Result<Bytes> read_call_memfd(int fd, std::uint64_t declared_size, std::size_t limit)
{
    if (declared_size > limit)
        return Error{too_long_body_text(limit)};
    QVX_TRY(check_call_memfd(fd, declared_size));
    Bytes bytes(static_cast<std::size_t>(declared_size));
    QVX_TRY(read_memfd_into(fd, bytes.data(), bytes.size()));
    return bytes;
}

Result<void> write_into_reused_memfd(int fd, const void* data, std::size_t size)
{
    QVX_TRY_ASSIGN(bool reused, check_call_memfd(fd, size));
    if (!reused)
        return Error{"the memory file is sealed against writing"};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    int written = copy_in_parts(data, size, [fd, bytes](std::size_t offset, std::size_t length) {
        return write_part(fd, bytes, offset, length);
    });
    if (written != kCopied)
        return copy_error("the memory file could not be written", written);
    return {};
}

namespace {

// Kept files are made at least this large, and otherwise at the power of two that holds the
// body: bodies of similar sizes then share a file. Pages past a body are never touched, so a
// file's room costs nothing until a body fills it.
constexpr std::size_t kSmallestKept = std::size_t(1) << 20;

std::size_t kept_capacity(std::size_t size)
{
    return std::min(ReusedMemfds::kLargestKept, std::max(kSmallestKept, std::bit_ceil(size)));
}

}

Result<ReusedMemfds::Kept> ReusedMemfds::make_kept(std::size_t capacity)
{
    Kept kept;
    kept.fd = UniqueFd(::memfd_create("qvx-host-call-kept", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!kept.fd.valid())
        return errno_error("no memory file could be made");
    if (::ftruncate(kept.fd.get(), off_t(capacity)) != 0)
        return errno_error("the memory file could not be sized");
    // Sealed against further seals too, so that no reader can seal it against its maker's writes.
    QVX_TRY(add_seals_patiently(kept.fd.get(), kFixedSize | F_SEAL_SEAL));
    kept.capacity = capacity;
    return kept;
}

Result<ReusedMemfds::Kept*> ReusedMemfds::free_file(std::size_t size)
{
    Kept* chosen = nullptr;
    Kept* too_small = nullptr;
    for (Kept& kept : m_kept) {
        if (kept.loan != 0)
            continue;
        if (kept.capacity >= size && (!chosen || kept.capacity < chosen->capacity))
            chosen = &kept;
        else if (kept.capacity < size)
            too_small = &kept;
    }
    if (chosen || (m_kept.size() >= kMostKept && !too_small))
        return chosen;
    QVX_TRY_ASSIGN(Kept made, make_kept(kept_capacity(size)));
    if (too_small) {
        *too_small = std::move(made);
        return too_small;
    }
    return &m_kept.emplace_back(std::move(made));
}

Result<ReusedMemfds::Lent> ReusedMemfds::lent(Kept& file)
{
    UniqueFd fd(::fcntl(file.fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!fd.valid())
        return errno_error("the memory file could not be lent");
    file.loan = ++m_last_loan;
    return Lent{std::move(fd), file.loan};
}

Result<ReusedMemfds::Lent> ReusedMemfds::lend(const void* data, std::size_t size)
{
    auto fresh = [&]() -> Result<Lent> {
        QVX_TRY_ASSIGN(UniqueFd fd, make_sealed_memfd(data, size));
        return Lent{std::move(fd), 0};
    };
    if (size > kLargestKept)
        return fresh();
    QVX_TRY_ASSIGN(Kept * chosen, free_file(size));
    if (!chosen)
        return fresh();
    QVX_TRY(write_into_reused_memfd(chosen->fd.get(), data, size));
    return lent(*chosen);
}

Result<ReusedMemfds::Lent> ReusedMemfds::lend_room()
{
    QVX_TRY_ASSIGN(Kept * chosen, free_file(kLargestKept));
    if (!chosen)
        return Lent{UniqueFd(), 0};
    return lent(*chosen);
}

void ReusedMemfds::give_back(std::uint64_t loan)
{
    if (loan == 0)
        return;
    for (Kept& kept : m_kept)
        if (kept.loan == loan)
            kept.loan = 0;
}

}
