// The allocation wrappers over the client pool, with one recovery each.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/memory/global_memory.h"
#include "engine/memory/memory.h"
#include "engine/memory/out_of_memory.h"
#include "engine/memory/pool.h"

namespace brenvox {
namespace {

// Grows the pool with one system block for a failed request: whole pages
// with half a page to spare, else just the request in whole pages.
void mem_recover(std::size_t size) {
  if (size > kPoolMaxRequest) return;
  // Allocation may come before the library's attach has given the pool its
  // driver memory (values made before the first session): the pool then
  // takes its bin table from the system.
  if (!pool_arena_ready()) {
    void* bins = global_alloc(pool_bin_table_size());
    if (!bins) return;
    pool_reset(bins);
  }
  const std::uint64_t page = pool_page_size();
  const std::uint64_t allowed = pool_pages_available();
  auto pages_for = [page](std::uint64_t bytes) {
    bytes = (bytes + kPoolUnit - 1) & ~std::uint64_t{kPoolUnit - 1};
    return (bytes + page - 1) / page;
  };
  void* block = nullptr;
  std::size_t bytes = 0;
  for (std::uint64_t pages : {pages_for(size + 8 + page / 2), pages_for(size + 8)}) {
    if (pages <= allowed) {
      bytes = static_cast<std::size_t>(pages * page);
      block = global_alloc(bytes);
      if (block) break;
    }
  }
  if (block && !pool_add_chunk_paged(bytes, block)) global_free(block);
}

template <typename Alloc>
void* alloc_with_recovery(std::size_t size, Alloc alloc) {
  void* p = alloc(size);
  if (!p) {
    mem_recover(size);
    p = alloc(size);
    if (!p) report_out_of_memory(size);
  }
  return p;
}

}  // namespace

void* mem_alloc(std::size_t size) { return alloc_with_recovery(size, pool_alloc); }

void* mem_calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) {
    report_out_of_memory(SIZE_MAX);
    return nullptr;
  }
  return alloc_with_recovery(count * size, pool_calloc);
}

void* mem_realloc(void* block, std::size_t size) {
  if (!block) return mem_alloc(size);
  if (pool_realloc(block, size)) return block;
  void* moved = alloc_with_recovery(size, pool_alloc);
  if (!moved) return nullptr;
  std::memcpy(moved, block, std::min(pool_block_size(block), size));
  pool_free(block);
  return moved;
}

void mem_free(void* block) {
  if (block) pool_free(block);
}

std::size_t mem_size(const void* block) { return pool_block_size(block); }

int mem_grow(void** block, std::size_t size, std::size_t increment) {
  if (size > SIZE_MAX - increment) {
    report_out_of_memory(SIZE_MAX);
    return 0;
  }
  void* grown = *block ? mem_realloc(*block, size + increment) : mem_calloc(1, size + increment);
  if (!grown) return 0;
  if (*block) std::memset(static_cast<char*>(grown) + size, 0, increment);
  *block = grown;
  return 1;
}

}  // namespace brenvox
