// The host process's allocation of large blocks: a file's contents, a host call's body or
// answer, a backup. Each such block gets a mapping of its own and huge pages where the kernel
// allows them. A fresh buffer of megabytes is otherwise faulted in 4 KiB at a time, and on a
// virtual machine those faults cost more than filling and copying the bytes (32 MiB: about
// 100 ms in 4 KiB pages against 10 ms in 2 MiB ones).
//
// Linked into the program's executables only: the host's tests keep the standard allocator,
// which the sanitizer builds replace with their own.

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/sealed_memfd.h"

namespace {

// Blocks from this size up are mapped on their own, with no dynamic threshold that would move
// them into the shared heap after the first large one is freed: only a mapping of the block's
// own may take the huge-page hint.
constexpr std::size_t kLargeBlock = std::size_t(4) << 20;

// Fixing the threshold also fixes the heap's trim threshold, at 128 KiB: the heap would then
// give back its top after every block of a megabyte or so and fault it in again for the next.
// It keeps twice the largest block it serves, as the dynamic thresholds would.
constexpr std::size_t kKeptHeapTop = 2 * kLargeBlock;

const bool large_blocks_mapped_alone = [] {
    return mallopt(M_MMAP_THRESHOLD, int(kLargeBlock)) == 1 && mallopt(M_TRIM_THRESHOLD, int(kKeptHeapTop)) == 1;
}();

// The last large block freed, kept for the next large allocation it fits: a call of megabytes
// is mostly followed by another of about its size (a body read, then the answer written), and
// memory already faulted in spares faulting in the same amount again. Blocks up to this size
// are kept, and given to an allocation of at least half their size.
constexpr std::size_t kLargestKeptBlock = std::size_t(64) << 20;
std::atomic<void*> kept_block{nullptr};

// Keeps `block` for the next large allocation, freeing the one kept before.
void keep(void* block) noexcept
{
    if (void* earlier = kept_block.exchange(block))
        std::free(earlier);
}

// The kept block when it fits `size`; a block that does not fit stays kept.
void* take_kept(std::size_t size) noexcept
{
    void* block = kept_block.exchange(nullptr);
    if (!block)
        return nullptr;
    std::size_t room = malloc_usable_size(block);
    if (room >= size && room / 2 <= size)
        return block;
    void* expected = nullptr;
    if (!kept_block.compare_exchange_strong(expected, block))
        std::free(block);
    return nullptr;
}

void* try_allocate(std::size_t size) noexcept
{
    if (size >= kLargeBlock && large_blocks_mapped_alone) {
        if (void* kept = take_kept(size))
            return kept;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block && size >= kLargeBlock && large_blocks_mapped_alone)
        qvx::prefer_huge_pages(block, size);
    return block;
}

void release(void* block) noexcept
{
    if (block && large_blocks_mapped_alone) {
        std::size_t room = malloc_usable_size(block);
        if (room >= kLargeBlock && room <= kLargestKeptBlock) {
            keep(block);
            return;
        }
    }
    std::free(block);
}

void* allocate(std::size_t size)
{
    for (;;) {
        if (void* block = try_allocate(size))
            return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

}

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return try_allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return try_allocate(size);
}

void operator delete(void* block) noexcept
{
    release(block);
}

void operator delete[](void* block) noexcept
{
    release(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    release(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    release(block);
}
