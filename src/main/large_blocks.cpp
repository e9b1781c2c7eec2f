// The host process's allocation of large blocks: a file's contents, a host call's body or
// answer, a backup. Each such block gets a mapping of its own and huge pages where the kernel
// allows them. A fresh buffer of megabytes is otherwise faulted in 4 KiB at a time, and on a
// virtual machine those faults cost more than filling and copying the bytes (32 MiB: about
// 100 ms in 4 KiB pages against 10 ms in 2 MiB ones).
//
// Linked into the program's executables only: the host's tests keep the standard allocator,
// which the sanitizer builds replace with their own.

#include <malloc.h>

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

void* try_allocate(std::size_t size) noexcept
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block && size >= kLargeBlock && large_blocks_mapped_alone)
        qvx::prefer_huge_pages(block, size);
    return block;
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
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
