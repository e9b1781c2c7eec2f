#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "base/result.h"
#include "base/unique_fd.h"

namespace qvx {

// Large bodies of host calls travel between the web process and the host as memory files whose
// size and contents are sealed before they are sent: the receiver checks the seals once and can
// then read the bytes with no copy of its own in between, knowing the sender can no longer
// change or shrink them under it.

// A new memory file holding `size` bytes from `data`, sealed against writing, growing and
// shrinking. A body of megabytes is written by several threads at once.
Result<UniqueFd> make_sealed_memfd(const void* data, std::size_t size);

// Checks that `fd` is a memory file sealed against writing, growing and shrinking and that it
// holds exactly `declared_size` bytes; the error says which of these it is not.
Result<void> check_sealed_memfd(int fd, std::uint64_t declared_size);

// A sealed memory file mapped for reading, unmapped with its owner.
class MappedMemfd {
public:
    MappedMemfd() = default;
    ~MappedMemfd();
    MappedMemfd(MappedMemfd&& other) noexcept;
    MappedMemfd& operator=(MappedMemfd&& other) noexcept;
    MappedMemfd(const MappedMemfd&) = delete;
    MappedMemfd& operator=(const MappedMemfd&) = delete;

    // Checks `fd` as check_sealed_memfd does, then maps it.
    static Result<MappedMemfd> map(int fd, std::uint64_t declared_size);

    const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(m_data); }
    std::size_t size() const { return m_size; }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

// Copies the first `size` bytes of the memory file `fd` into `target`, which holds at least
// that many; a body of megabytes is read by several threads at once.
Result<void> read_memfd_into(int fd, std::uint8_t* target, std::size_t size);

// Asks the kernel to back the not yet touched memory of [data, data + size) with huge pages:
// filling a fresh buffer of megabytes otherwise faults it in 4 KiB at a time, which costs more
// than the copy (8,192 faults for 32 MiB). Only a hint on the whole 2 MiB steps inside the range:
// the memory's contents and owner stay as they are, and nothing changes where it is refused.
void prefer_huge_pages(void* data, std::size_t size);

// The bytes of a sealed memory file, checked as check_sealed_memfd does. A file that declares
// more than `limit` bytes is refused before anything is allocated: its maker chose the size, and
// a memory file of many gigabytes costs the maker nothing until it is written.
Result<Bytes> read_sealed_memfd(int fd, std::uint64_t declared_size, std::size_t limit);

}
