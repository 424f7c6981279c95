/*
 * Allocates script heap blocks through malloc, each behind a header that holds its size. release
 * and reallocate adjust the running total from that header without being told the size, and
 * allows() decides each growth.
 */
#include "host/script/ScriptMemory.h"

#include <cstdlib>

namespace {

// Each block starts with its size, padded to keep the block aligned.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t size;
};

BlockHeader* HeaderOf(void* block)
{
    return static_cast<BlockHeader*>(block) - 1;
}

}  // namespace

void* ScriptMemory::allocate(std::size_t size)
{
    if (!allows(size)) return nullptr;
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!header) return nullptr;
    header->size = size;
    used_ += size;
    return header + 1;
}

void* ScriptMemory::reallocate(void* block, std::size_t size)
{
    if (!block) return allocate(size);
    if (size == 0) {
        release(block);
        return nullptr;
    }
    const std::size_t oldSize = HeaderOf(block)->size;
    // Only growth is checked against the limit, and shrinking always passes: going from 100 to 150
    // bytes asks allows for 50 more.
    if (size > oldSize && !allows(size - oldSize)) return nullptr;
    auto* header = static_cast<BlockHeader*>(std::realloc(HeaderOf(block), sizeof(BlockHeader) + size));
    if (!header) return nullptr;
    header->size = size;
    // The count changes only after realloc succeeded; on failure the old block and the count stay
    // as they were.
    used_ = used_ - oldSize + size;
    return header + 1;
}

void ScriptMemory::release(void* block)
{
    if (!block) return;
    used_ -= HeaderOf(block)->size;
    std::free(HeaderOf(block));
}
