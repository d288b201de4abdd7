/*
 * Hands requests straight to the C heap, so blocks from either allocator go back through
 * global_free.
 */
#include "engine/memory/global_memory.h"

#include <cstdlib>

namespace brenvox {

void* global_alloc(std::size_t size) { return std::malloc(size); }

void* global_alloc_zeroed(std::size_t count, std::size_t size) { return std::calloc(count, size); }

void global_free(void* block) { std::free(block); }

}  // namespace brenvox
