// The size-class layer: blocks of up to 16, 24 or 40 bytes come from pools
// of equal blocks, everything larger from the wrappers. A sorted index of the
// pools' data areas tells small blocks from client-pool blocks.
#include <cstdint>
#include <cstring>

#include "engine/memory/memory.h"

namespace brenvox {
namespace {

// A request takes the smallest class that fits it. The class's current pool serves it first from
// never-used space, then from a block freed earlier in one of the ring's pools, and failing both
// from a new pool. Freeing finds the pool by address alone, as small blocks have no header, and
// gives the pool back with its last block. Ring, index and owner pointer therefore change together
// whenever a pool comes or goes.
struct SmallBlockPool;

struct SizeClass {
  std::uint16_t block_size;
  std::uint16_t blocks_per_pool;
  SmallBlockPool* current;
};

// The pools of a class form a ring; only the class's current pool holds the
// pointer back to the class.
struct SmallBlockPool {
  SmallBlockPool* next;
  SmallBlockPool* prev;
  char* bump;  // next never-used block
  char* data_end;
  void* free_head;  // a free block's first word links to the next one
  SizeClass* owner;
  // Blocks handed out and not yet freed; at zero the pool is released.
  std::uint16_t in_use;
  std::uint16_t block_size;

  char* data() { return reinterpret_cast<char*>(this + 1); }
};

// The start repeats pool->data(), so that a search reads the index alone and not the pools.
struct IndexPair {
  char* data_start;
  SmallBlockPool* pool;
};

// engine_alloc picks by position, so the order and sizes must match its limits, and the last size
// kLargestSmall. A pool of the first class holds 512 * 16 = 8192 data bytes.
SizeClass classes[] = {{16, 512, nullptr}, {24, 1024, nullptr}, {40, 256, nullptr}};
constexpr std::size_t kLargestSmall = 40;
constexpr std::uint32_t kIndexStep = 8;

IndexPair* index_pairs = nullptr;
std::uint32_t index_count = 0;
std::uint32_t index_capacity = 0;

// Number of pairs whose data start is at or below address.
std::uint32_t index_upper(const char* address) {
  std::uint32_t lo = 0, hi = index_count;
  while (lo < hi) {
    std::uint32_t mid = (lo + hi) / 2;
    if (index_pairs[mid].data_start <= address) lo = mid + 1; else hi = mid;
  }
  return lo;
}

// Takes the last pool that starts at or below the address, then checks its end. With starts 100,
// 200 and 300, address 250 gives index_upper 2 and so pair 1; if that pool ends at 240, the block
// is not a small one.
SmallBlockPool* small_pool_of(const void* block) {
  const char* address = static_cast<const char*>(block);
  if (index_count == 0 || address < index_pairs[0].data_start) return nullptr;
  SmallBlockPool* pool = index_pairs[index_upper(address) - 1].pool;
  return address < pool->data_end ? pool : nullptr;
}

bool size_class_add_pool(SizeClass& cls) {
  if (index_count == index_capacity) {
    void* grown = index_pairs;
    // Room in the index comes before the pool, so a failure here leaves nothing to undo, and a
    // failed pool allocation leaves just spare room.
    if (!mem_grow(&grown, index_capacity * sizeof(IndexPair), kIndexStep * sizeof(IndexPair))) return false;
    index_pairs = static_cast<IndexPair*>(grown);
    index_capacity += kIndexStep;
  }
  const std::size_t data_size = std::size_t{cls.blocks_per_pool} * cls.block_size;
  auto* pool = static_cast<SmallBlockPool*>(mem_alloc(sizeof(SmallBlockPool) + data_size));
  if (!pool) return false;
  pool->bump = pool->data();
  pool->data_end = pool->data() + data_size;
  pool->in_use = 0;
  pool->free_head = nullptr;
  pool->block_size = cls.block_size;
  // The new pool goes in right after the old one. old->next is read before it is overwritten; in a
  // ring of one it is old itself, whose two links then both lead to the new pool.
  if (SmallBlockPool* old = cls.current) {
    pool->next = old->next;
    pool->prev = old;
    old->next->prev = pool;
    old->next = pool;
    old->owner = nullptr;
  } else {
    pool->next = pool->prev = pool;
  }
  cls.current = pool;
  pool->owner = &cls;

  const std::uint32_t at = index_upper(pool->data());
  std::memmove(index_pairs + at + 1, index_pairs + at, (index_count - at) * sizeof(IndexPair));
  index_pairs[at] = {pool->data(), pool};
  ++index_count;
  return true;
}

// Null means that the whole ring is full. A pool stops being current only when its never-used
// space is gone or it is released, so the walk over the other pools needs to look at their free
// lists alone.
void* take_block(SizeClass& cls) {
  SmallBlockPool* current = cls.current;
  if (current->bump < current->data_end) {
    void* block = current->bump;
    current->bump += current->block_size;
    ++current->in_use;
    return block;
  }
  SmallBlockPool* pool = current;
  do {
    if (void* block = pool->free_head) {
      std::memcpy(&pool->free_head, block, sizeof(void*));
      ++pool->in_use;
      if (pool != current) {
        // The owner is copied before it is cleared, as release_pool relies on the current pool
        // having one.
        pool->owner = current->owner;
        current->owner = nullptr;
        cls.current = pool;
      }
      return block;
    }
    pool = pool->prev;
  } while (pool != current);
  return nullptr;
}

void release_pool(SmallBlockPool* pool) {
  const std::uint32_t at = index_upper(pool->data()) - 1;
  std::memmove(index_pairs + at, index_pairs + at + 1, (index_count - at - 1) * sizeof(IndexPair));
  --index_count;
  // A pool alone in its ring is the current one, so its owner is set. The null left behind makes
  // the next engine_alloc add a pool.
  if (pool->next == pool) {
    pool->owner->current = nullptr;
  } else {
    if (SizeClass* cls = pool->owner) {
      pool->prev->owner = cls;
      cls->current = pool->prev;
    }
    pool->prev->next = pool->next;
    pool->next->prev = pool->prev;
  }
  mem_free(pool);
}

}  // namespace

void* engine_alloc(std::size_t size) {
  if (size > kLargestSmall) return mem_alloc(size);
  SizeClass& cls = size <= 16 ? classes[0] : size <= 24 ? classes[1] : classes[2];
  if (!cls.current && !size_class_add_pool(cls)) return nullptr;
  // A second pass succeeds, because a pool just added has unused space.
  for (;;) {
    if (void* block = take_block(cls)) return block;
    if (!size_class_add_pool(cls)) return nullptr;
  }
}

void* engine_calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return mem_calloc(count, size);  // refuses and reports
  void* block = engine_alloc(count * size);
  // Clears the requested bytes only: 7 * 5 = 35 of a 40-byte block, the last 5 keep what they
  // held.
  if (block) std::memset(block, 0, count * size);
  return block;
}

void engine_free(void* block) {
  SmallBlockPool* pool = block ? small_pool_of(block) : nullptr;
  if (!pool) return mem_free(block);
  std::memcpy(block, &pool->free_head, sizeof(void*));
  pool->free_head = block;
  if (--pool->in_use == 0) release_pool(pool);
}

void* engine_realloc(void* block, std::size_t size) {
  SmallBlockPool* pool = block ? small_pool_of(block) : nullptr;
  if (!pool) return mem_realloc(block, size);
  // Shrinking stays in place, even to a smaller class. Past this line size exceeds block_size, so
  // copying the whole old block fits the new one.
  if (pool->block_size >= size) return block;
  void* moved = engine_alloc(size);
  if (!moved) return nullptr;
  std::memcpy(moved, block, pool->block_size);
  engine_free(block);
  return moved;
}

std::size_t engine_block_size(const void* block) {
  if (SmallBlockPool* pool = small_pool_of(block)) return pool->block_size;
  return mem_size(block);
}

// Frees the pools whatever is still in use, so small blocks handed out earlier become invalid.
// Zero capacity makes the next pool start a new index.
void allocator_release_all() {
  for (std::uint32_t k = 0; k < index_count; ++k) mem_free(index_pairs[k].pool);
  mem_free(index_pairs);
  index_pairs = nullptr;
  index_count = index_capacity = 0;
  for (SizeClass& cls : classes) cls.current = nullptr;
}

}  // namespace brenvox
