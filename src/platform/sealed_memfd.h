#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// Adds `seals` to the memory file `fd` through `add` (fcntl's F_ADD_SEALS when empty, which
// answers as fcntl does: 0, or -1 with errno). A refusal for pages still in flight (EBUSY) is
// asked again after a short pause, a bounded number of times.
using AddSeals = std::function<int(int fd, int seals)>;
Result<void> add_seals_patiently(int fd, int seals, const AddSeals& add = {});

// Checks that `fd` is a memory file sealed against writing, growing and shrinking and that it
// holds exactly `declared_size` bytes; the error says which of these it is not.
Result<void> check_sealed_memfd(int fd, std::uint64_t declared_size);

// The body of a call from the web process travels in a sealed memory file, or in a reused one:
// a file its maker keeps for the bodies of later calls, sealed against growing and shrinking
// but still written by its maker, holding this call's body at its start and possibly an
// earlier call's bytes after it. Its reader copies the body before anything reads it and never
// maps it: the copy is the body, whatever the maker writes meanwhile.
// Checks that `fd` is a sealed memory file of exactly `declared_size` bytes, or a reused one
// of at least that many; answers whether it is a reused one.
Result<bool> check_call_memfd(int fd, std::uint64_t declared_size);

// Writes `size` bytes of `data` at the start of `fd`, a reused memory file (check_call_memfd)
// with room for them, which the other side lent for a call's answer.
Result<void> write_into_reused_memfd(int fd, const void* data, std::size_t size);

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

// The first `declared_size` bytes of a call's memory file, checked as check_call_memfd does,
// refused as read_sealed_memfd refuses a body longer than `limit`.
Result<Bytes> read_call_memfd(int fd, std::uint64_t declared_size, std::size_t limit);

// The bytes of a sealed memory file, checked as check_sealed_memfd does. A file that declares
// more than `limit` bytes is refused before anything is allocated: its maker chose the size, and
// a memory file of many gigabytes costs the maker nothing until it is written.
Result<Bytes> read_sealed_memfd(int fd, std::uint64_t declared_size, std::size_t limit);

// The memory files a sender keeps for the large bodies of its calls. A fresh memory file of
// megabytes costs more to fault in than to fill (on a virtual machine its freed pages go back to
// the hypervisor and come back zeroed one by one): a file kept from an earlier call is already
// in memory. A file is lent to one call at a time and comes back when that call's answer has
// arrived, by which time its reader has copied the body. Used from one thread.
class ReusedMemfds {
public:
    // The largest file kept, and how many are kept at most: larger bodies, and bodies while
    // every kept file is lent, travel in a fresh sealed file as before.
    static constexpr std::size_t kLargestKept = std::size_t(64) << 20;
    static constexpr std::size_t kMostKept = 2;

    struct Lent {
        UniqueFd fd;         // the call's own descriptor of the file
        std::uint64_t loan;  // names the loan to give_back; 0 for a fresh sealed file or none
    };

    // A file holding `size` bytes of `data` at its start: a kept one free and large enough, a
    // new one kept from now on when there is room, or else a fresh sealed file.
    Result<Lent> lend(const void* data, std::size_t size);
    // A free kept file of the largest size kept, holding nothing of this call yet, for the other
    // side to write the call's answer into; no file (and loan 0) when every one is lent.
    Result<Lent> lend_room();
    // Takes a file back once its call has been answered (or dropped); 0 is ignored.
    void give_back(std::uint64_t loan);

private:
    struct Kept {
        UniqueFd fd;
        std::size_t capacity = 0;
        std::uint64_t loan = 0;  // the loan it is out on, or 0 while free
    };
    Result<Kept> make_kept(std::size_t capacity);
    // The smallest free file of at least `size` bytes, or a new one in the room left or in
    // place of a free one too small; null when every file is lent and no more are kept.
    Result<Kept*> free_file(std::size_t size);
    Result<Lent> lent(Kept& file);
    std::vector<Kept> m_kept;
    std::uint64_t m_last_loan = 0;
};

}
