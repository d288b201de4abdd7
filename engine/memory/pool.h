// The client pool: the engine's large-block allocator. Blocks are whole
// 128-byte units (an 8-byte header included) carved from chunks that the
// pool is given: caller memory, never given back, and system blocks, given
// back as soon as they are wholly free. Free blocks sit in 200 exact-size
// bins and one ascending overflow list; freed blocks of the smallest sizes
// first wait in short per-size lists for the next request of their size, and
// go into the bins whenever the free memory is looked at as a whole (the
// statistics, a request nothing else can serve, a system block that holds
// nothing else). Only the allocation wrappers call it; a refused operation
// leaves -620 in pool_error() and returns null or 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox {

constexpr std::size_t kPoolUnit = 128;
constexpr std::size_t kPoolMaxRequest = 268435448;
constexpr std::size_t kPoolMaxChunk = 268435456;
constexpr std::size_t kPoolBins = 200;
// Freed blocks of up to this many units wait for reuse before the bins.
constexpr std::uint32_t kPoolWaitingUnits = 4;

void* pool_alloc(std::size_t size);
void* pool_calloc(std::size_t size);  // the first size bytes zero-filled
void pool_free(void* block);

// 1 when the block now has the new size in place, else 0 and the block is as
// it was.
int pool_realloc(void* block, std::size_t new_size);

// Usable bytes: units * 128 - 8.
std::size_t pool_block_size(const void* block);

// Caller memory (counts one page) and system blocks (count their pages;
// freed with global_free once wholly free). 1 or 0.
int pool_add_chunk(std::size_t size, void* address);
int pool_add_chunk_paged(std::size_t size, void* address);

// Gives every chunk up and takes area (pool_bin_table_size() bytes) as the
// bin table; the pool is then empty but ready for chunks.
void pool_reset(void* area);
// Gives every chunk up and forgets the bin table.
void pool_release_all();

// Whether the pool has a bin table (it was reset and not released since).
bool pool_arena_ready();

std::uint32_t pool_pages_available();
std::uint64_t pool_page_size();

// Number of distinct free-block sizes, and the smallest and largest of them
// in bytes (units * 128); all 0 when nothing is free. Waiting blocks go into
// the bins first, so they count as the free memory they are.
std::uint32_t pool_free_stats(std::size_t* smallest, std::size_t* largest);

std::size_t pool_max_block();
std::size_t pool_bin_table_size();

// 0 after a successful operation, kPoolRefused after a refused one.
std::int32_t pool_error();

}  // namespace brenvox
