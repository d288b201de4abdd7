// Every engine allocation straight from the C heap, so that the sanitizers
// see each block. The pool's request limit still holds, so that callers meet
// the same refusals as with the pool.
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/memory/memory.h"
#include "engine/memory/out_of_memory.h"
#include "engine/memory/pool.h"

namespace brenvox {
namespace {

// malloc(0) and realloc(p, 0) may answer null or free the block.
std::size_t at_least_one(std::size_t size) { return size ? size : 1; }

void* refuse_allocation(std::size_t size) {
  report_out_of_memory(size);
  return nullptr;
}

}  // namespace

void* mem_alloc(std::size_t size) {
  if (size > kPoolMaxRequest) return refuse_allocation(size);
  void* p = std::malloc(at_least_one(size));
  return p ? p : refuse_allocation(size);
}

void* mem_calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return refuse_allocation(SIZE_MAX);
  if (count * size > kPoolMaxRequest) return refuse_allocation(count * size);
  void* p = std::calloc(at_least_one(count * size), 1);
  return p ? p : refuse_allocation(count * size);
}

void* mem_realloc(void* block, std::size_t size) {
  if (size > kPoolMaxRequest) return refuse_allocation(size);
  void* p = std::realloc(block, at_least_one(size));
  return p ? p : refuse_allocation(size);
}

void mem_free(void* block) { std::free(block); }

std::size_t mem_size(const void* block) { return malloc_usable_size(const_cast<void*>(block)); }

int mem_grow(void** block, std::size_t size, std::size_t increment) {
  if (size > SIZE_MAX - increment) {
    refuse_allocation(SIZE_MAX);
    return 0;
  }
  void* grown = *block ? mem_realloc(*block, size + increment) : mem_calloc(1, size + increment);
  if (!grown) return 0;
  if (*block) std::memset(static_cast<char*>(grown) + size, 0, increment);
  *block = grown;
  return 1;
}

void* engine_alloc(std::size_t size) { return mem_alloc(size); }

void* engine_calloc(std::size_t count, std::size_t size) { return mem_calloc(count, size); }

void engine_free(void* block) { mem_free(block); }

void* engine_realloc(void* block, std::size_t size) { return mem_realloc(block, size); }

std::size_t engine_block_size(const void* block) { return mem_size(block); }

// Small blocks are ordinary heap blocks here; each is freed on its own.
void allocator_release_all() {}

}  // namespace brenvox
