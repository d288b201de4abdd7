// The system heap as the engine sees it: the pool's chunks, its chunk table
// and the driver memory block come from here.
#pragma once

#include <cstddef>

namespace brenvox {

void* global_alloc(std::size_t size);                       // uninitialised, or null
void* global_alloc_zeroed(std::size_t count, std::size_t size);  // null on overflow too
void global_free(void* block);

}  // namespace brenvox
