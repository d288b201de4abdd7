// Engine allocation. Most of the engine allocates through the size-class
// layer (engine_*): blocks of up to 16, 24 or 40 bytes come from pools of
// equal blocks, anything larger from the client pool through the wrappers
// (mem_*). Code with large or growing buffers calls the wrappers directly.
// When the pool has no room a wrapper adds one system block to it and
// retries once; a request that still fails returns null (or 0 from
// mem_grow, the block left as it was) and is reported to the out-of-memory
// hook. Built with BRENVOX_SYSTEM_MALLOC, every call goes straight to the C
// heap so that the sanitizers see every block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/error_codes.h"

namespace brenvox {

// Size-class layer. A pointer from any of these goes back through
// engine_free or engine_realloc.
void* engine_alloc(std::size_t size);
void* engine_calloc(std::size_t count, std::size_t size);
void engine_free(void* block);
// Null when the block cannot grow; the old block is then still valid.
void* engine_realloc(void* block, std::size_t size);
std::size_t engine_block_size(const void* block);
// Releases every small-block pool at once (the engine stopped); small blocks
// handed out before are invalid afterwards.
void allocator_release_all();

// Wrappers over the client pool.
void* mem_alloc(std::size_t size);
void* mem_calloc(std::size_t count, std::size_t size);
// A null block allocates; on null the old block is untouched.
void* mem_realloc(void* block, std::size_t size);
void mem_free(void* block);
std::size_t mem_size(const void* block);
// Makes *block hold size + increment bytes with the increment zero-filled
// (a null *block gets size + increment zero bytes) and stores the possibly
// moved pointer back. 1 or 0; on 0 *block and its contents are unchanged.
int mem_grow(void** block, std::size_t size, std::size_t increment);

// Called with err::kOutOfMemory and the request's size whenever a wrapper
// finally fails, so that the session can record the error. Null for none.
using OutOfMemoryHook = void (*)(std::int32_t code, std::size_t size);
void set_out_of_memory_hook(OutOfMemoryHook hook);

// Reserves the driver memory block (environment item 154) and seeds the
// client pool with it; returns 0 at once when it already exists. 0, the
// ErrorCode -12791 for a size outside 4,096 to 536,870,912, or an ErrorWord
// with code -10112 (context -106: no block, -107: the pool refused it).
std::int32_t driver_memory_init();
// Empties the client pool and gives the driver memory block back.
void driver_memory_release();

}  // namespace brenvox
