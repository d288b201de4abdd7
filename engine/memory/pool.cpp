#include "engine/memory/pool.h"

#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/memory/global_memory.h"
#include "engine/memory/settings.h"

namespace brenvox {
namespace {

constexpr std::size_t kHeader = 8;
constexpr std::size_t kSmallestChunk = 384;
constexpr std::uint32_t kInUse = 1;
constexpr std::uint8_t kCallerChunk = 1;
constexpr std::uint8_t kSystemChunk = 2;

struct Chunk;

// The first two words are the header; the links exist only while the block
// is free or waiting for reuse and lie in what is otherwise the caller's
// payload.
struct Block {
  std::uint32_t units;
  std::uint32_t link;  // predecessor's offset in units << 1, bit 0 in use
  Block* next;
  union {
    Block* prev;   // in the bins
    Chunk* chunk;  // waiting: the chunk's entry, which stays put meanwhile
  };
};
static_assert(offsetof(Block, next) == kHeader);

struct Chunk {
  char* start;
  char* end;
  std::uint8_t kind;
  std::uint32_t pages;
  std::uint32_t units;
  std::uint32_t held;  // blocks given out and not freed yet
};

// Freed blocks of one small size, most recent first, linked through next.
struct WaitingList {
  Block* head;
  std::uint32_t count;
};
constexpr std::uint32_t kWaitingDepth = 16;

struct Pool {
  Block** bins = nullptr;  // ascending by size; a head's prev is null
  std::uint32_t bins_in_use = 0;
  Block* overflow = nullptr;  // sizes above every bin, ascending
  std::uint64_t bytes_in_use = 0;
  std::uint64_t bytes_total = 0;
  bool arena_current = false;

  Chunk* chunks = nullptr;  // sorted by start
  std::uint32_t chunk_count = 0;
  std::uint32_t pages_in_use = 0;
  std::uint32_t page_limit = 0;
  std::uint64_t page_size = static_cast<std::uint32_t>(kDefaultPoolPageSize);
  std::int32_t error = 0;

  WaitingList waiting[kPoolWaitingUnits] = {};  // entry k: blocks of k + 1 units
  bool any_waiting = false;
};

Pool pool;

std::uint32_t units_for(std::size_t size) {
  return static_cast<std::uint32_t>((size + kHeader + kPoolUnit - 1) / kPoolUnit);
}

Block* header_of(const void* payload) {
  return reinterpret_cast<Block*>(static_cast<char*>(const_cast<void*>(payload)) - kHeader);
}
void* payload_of(Block* b) { return reinterpret_cast<char*>(b) + kHeader; }
char* end_of(Block* b) { return reinterpret_cast<char*>(b) + std::size_t{b->units} * kPoolUnit; }
bool in_use(const Block* b) { return (b->link & kInUse) != 0; }

std::uint32_t offset_in(const Chunk& c, const Block* b) {
  return static_cast<std::uint32_t>((reinterpret_cast<const char*>(b) - c.start) / kPoolUnit);
}
void set_predecessor(Block* b, std::uint32_t offset) { b->link = (offset << 1) | (b->link & kInUse); }
Block* predecessor(const Chunk& c, const Block* b) {
  return reinterpret_cast<Block*>(c.start + std::size_t{b->link >> 1} * kPoolUnit);
}

// The block that starts at address, when the address still lies in the chunk.
Block* block_at(const Chunk& c, char* address) {
  return address < c.end ? reinterpret_cast<Block*>(address) : nullptr;
}

// The last chunk whose start is at or below address.
Chunk* find_chunk(const void* address) {
  const char* a = static_cast<const char*>(address);
  std::uint32_t lo = 0, hi = pool.chunk_count;
  while (lo < hi) {
    std::uint32_t mid = (lo + hi) / 2;
    if (pool.chunks[mid].start <= a) lo = mid + 1; else hi = mid;
  }
  if (lo == 0 || a >= pool.chunks[lo - 1].end) return nullptr;
  return &pool.chunks[lo - 1];
}

// Index of the first bin whose size is at least units.
std::uint32_t bin_search(std::uint32_t units) {
  std::uint32_t lo = 0, hi = pool.bins_in_use;
  while (lo < hi) {
    std::uint32_t mid = (lo + hi) / 2;
    if (pool.bins[mid]->units < units) lo = mid + 1; else hi = mid;
  }
  return lo;
}

void overflow_insert(Block* b) {
  Block* before = nullptr;
  Block* at = pool.overflow;
  while (at && at->units < b->units) { before = at; at = at->next; }
  b->prev = before;
  b->next = at;
  if (at) at->prev = b;
  if (before) before->next = b; else pool.overflow = b;
}

void bin_insert(Block* b) {
  const std::uint32_t n = pool.bins_in_use;
  const std::uint32_t i = bin_search(b->units);
  if (i < n && pool.bins[i]->units == b->units) {
    b->next = pool.bins[i];
    b->prev = nullptr;
    pool.bins[i]->prev = b;
    pool.bins[i] = b;
    return;
  }
  if (i == n && n == kPoolBins) {
    overflow_insert(b);
    return;
  }
  if (n == kPoolBins) {
    // A new middle size: the largest bin moves to the front of the overflow
    // list, which keeps it ascending.
    Block* tail = pool.bins[n - 1];
    while (tail->next) tail = tail->next;
    tail->next = pool.overflow;
    if (pool.overflow) pool.overflow->prev = tail;
    pool.overflow = pool.bins[n - 1];
  } else {
    ++pool.bins_in_use;
  }
  for (std::uint32_t k = pool.bins_in_use - 1; k > i; --k) pool.bins[k] = pool.bins[k - 1];
  pool.bins[i] = b;
  b->next = b->prev = nullptr;
}

void bin_remove(Block* b) {
  if (b->prev) {
    b->prev->next = b->next;
    if (b->next) b->next->prev = b->prev;
    return;
  }
  if (b == pool.overflow) {
    pool.overflow = b->next;
    if (pool.overflow) pool.overflow->prev = nullptr;
    return;
  }
  const std::uint32_t i = bin_search(b->units);
  if (i >= pool.bins_in_use || pool.bins[i] != b) return;
  pool.bins[i] = b->next;
  if (b->next) {
    b->next->prev = nullptr;
    return;
  }
  for (std::uint32_t k = i; k + 1 < pool.bins_in_use; ++k) pool.bins[k] = pool.bins[k + 1];
  if (!pool.overflow) {
    --pool.bins_in_use;
    return;
  }
  // The smallest overflow size takes the freed last bin.
  Block* run_end = pool.overflow;
  while (run_end->next && run_end->next->units == pool.overflow->units) run_end = run_end->next;
  pool.bins[pool.bins_in_use - 1] = pool.overflow;
  pool.overflow = run_end->next;
  run_end->next = nullptr;
  if (pool.overflow) pool.overflow->prev = nullptr;
}

template <typename T>
T refuse(T result) {
  pool.error = err::kPoolRefused;
  return result;
}

void release_chunk_table() {
  global_free(pool.chunks);
  pool.chunks = nullptr;
  pool.chunk_count = 0;
  pool.pages_in_use = 0;
  pool.page_limit = 0;
}

void give_up_chunks() {
  for (std::uint32_t k = 0; k < pool.chunk_count; ++k) {
    if (pool.chunks[k].kind == kSystemChunk) global_free(pool.chunks[k].start);
  }
  release_chunk_table();
  for (WaitingList& list : pool.waiting) list = {};
  pool.any_waiting = false;
}

// Runs only while no block waits (a system block holding waiting blocks is
// never wholly free), so no waiting block's chunk entry moves.
void remove_chunk(Chunk* c) {
  --pool.chunk_count;
  pool.bytes_total -= std::uint64_t{c->units} * kPoolUnit;
  pool.pages_in_use -= c->pages;
  global_free(c->start);
  Chunk* last = pool.chunks + pool.chunk_count;
  std::memmove(c, c + 1, static_cast<std::size_t>(last - c) * sizeof(Chunk));
  if (pool.chunk_count == 0) release_chunk_table();
}

// A freed block of a small size waits for the next request of its size
// instead of being merged into the bins: the engine frees and makes nodes
// and values of a unit or two all the time, and a split and a merge through
// the bins for each cost more than the work they serve. A waiting block
// keeps its in-use bit, so that no neighbour merges with it.
bool waits(const Block* b) {
  return b->units <= kPoolWaitingUnits && pool.waiting[b->units - 1].count < kWaitingDepth;
}

void wait_for_reuse(Chunk* c, Block* b) {
  WaitingList& list = pool.waiting[b->units - 1];
  b->chunk = c;
  b->next = list.head;
  list.head = b;
  ++list.count;
  pool.any_waiting = true;
}

Block* take_waiting(std::uint32_t units) {
  if (units > kPoolWaitingUnits) return nullptr;
  WaitingList& list = pool.waiting[units - 1];
  Block* b = list.head;
  if (b) {
    list.head = b->next;
    --list.count;
  }
  return b;
}

// Frees the block into the bins: merges it with its free neighbours and
// gives a system block back once it is wholly free.
void free_binned(Chunk* c, Block* b) {
  b->link &= ~kInUse;
  Block* next = block_at(*c, end_of(b));
  if (next && !in_use(next)) {
    bin_remove(next);
    b->units += next->units;
    if (Block* after = block_at(*c, end_of(b))) set_predecessor(after, offset_in(*c, b));
  }
  if (reinterpret_cast<char*>(b) != c->start) {
    Block* before = predecessor(*c, b);
    if (!in_use(before)) {
      if (Block* after = block_at(*c, end_of(b))) set_predecessor(after, b->link >> 1);
      bin_remove(before);
      before->units += b->units;
      b = before;
    }
  }
  if (c->kind == kSystemChunk && reinterpret_cast<char*>(b) == c->start && b->units == c->units) {
    remove_chunk(c);
  } else {
    bin_insert(b);
  }
}

// Frees every waiting block into the bins, for whenever the free memory is
// looked at as a whole. False when none was waiting.
bool release_waiting() {
  if (!pool.any_waiting) return false;
  for (WaitingList& list : pool.waiting) {
    while (Block* b = list.head) {
      list.head = b->next;
      free_binned(b->chunk, b);
    }
    list.count = 0;
  }
  pool.any_waiting = false;
  return true;
}

void read_settings() {
  pool.page_limit = static_cast<std::uint32_t>(memory_env_number(kItemPoolPageLimit, kDefaultPoolPageLimit));
  const std::uint64_t page = static_cast<std::uint32_t>(memory_env_number(kItemPoolPageSize, kDefaultPoolPageSize));
  pool.page_size = (page + kHeader + kPoolUnit - 1) & ~std::uint64_t{kPoolUnit - 1};
}

int add_chunk_kind(std::size_t size, void* address, std::uint8_t kind) {
  if (!pool.bins || size < kSmallestChunk) return refuse(0);
  // Free blocks hold pointers, so chunks start pointer-aligned.
  const auto raw = reinterpret_cast<std::uintptr_t>(address);
  const std::uintptr_t start = (raw + alignof(Block) - 1) & ~std::uintptr_t{alignof(Block) - 1};
  size -= start - raw;
  const std::size_t units = size / kPoolUnit;
  if (size > kPoolMaxChunk || units < 2) return refuse(0);
  const std::uint64_t pages = kind == kCallerChunk ? 1 : (size + pool.page_size - 1) / pool.page_size;

  if (pool.chunk_count == 0) {
    read_settings();
    pool.chunks = static_cast<Chunk*>(global_alloc_zeroed(pool.page_limit, sizeof(Chunk)));
    if (!pool.chunks) pool.page_limit = 0;
  }
  // One chunk counts at least one page, so the table (page limit entries)
  // never overflows.
  if (pool.pages_in_use + pages > pool.page_limit) {
    if (pool.chunk_count == 0) release_chunk_table();
    return refuse(0);
  }

  // Waiting blocks point at their chunk's entry, which the insert may move.
  release_waiting();
  Chunk entry{reinterpret_cast<char*>(start), reinterpret_cast<char*>(start) + units * kPoolUnit, kind,
              static_cast<std::uint32_t>(pages), static_cast<std::uint32_t>(units), 0};
  std::uint32_t at = 0, hi = pool.chunk_count;
  while (at < hi) {
    std::uint32_t mid = (at + hi) / 2;
    if (pool.chunks[mid].start < entry.start) at = mid + 1; else hi = mid;
  }
  std::memmove(pool.chunks + at + 1, pool.chunks + at, (pool.chunk_count - at) * sizeof(Chunk));
  pool.chunks[at] = entry;
  ++pool.chunk_count;
  pool.pages_in_use += entry.pages;

  Block* b = reinterpret_cast<Block*>(entry.start);
  b->units = entry.units;
  b->link = 0;
  bin_insert(b);
  pool.bytes_total += std::uint64_t{entry.units} * kPoolUnit;
  pool.error = 0;
  return 1;
}

// Makes the free tail [b + units, b + b->units) a block of its own.
void split(const Chunk& c, Block* b, std::uint32_t units) {
  Block* rest = reinterpret_cast<Block*>(reinterpret_cast<char*>(b) + std::size_t{units} * kPoolUnit);
  rest->units = b->units - units;
  rest->link = offset_in(c, b) << 1;
  if (Block* after = block_at(c, end_of(rest))) set_predecessor(after, offset_in(c, rest));
  b->units = units;
  bin_insert(rest);
}

// Best fit among the binned blocks, taken out of the bins; null when none is
// large enough.
Block* take_binned_fit(std::uint32_t units) {
  Block* b = nullptr;
  const std::uint32_t i = bin_search(units);
  if (i < pool.bins_in_use) {
    b = pool.bins[i];
  } else {
    for (b = pool.overflow; b && b->units < units; b = b->next) {
    }
    if (!b) return nullptr;
  }
  bin_remove(b);
  return b;
}

// A block of exactly units from the bins, marked in use, and its chunk; null
// when the free memory has no room.
Block* take_binned(std::uint32_t units, Chunk** chunk) {
  Block* b = take_binned_fit(units);
  // Waiting blocks merged with their neighbours may serve what no single
  // free block could.
  if (!b && release_waiting()) b = take_binned_fit(units);
  if (!b) return nullptr;
  Chunk* c = find_chunk(b);
  b->link |= kInUse;
  if (b->units > units) split(*c, b, units);
  *chunk = c;
  return b;
}

}  // namespace

void* pool_alloc(std::size_t size) {
  if (size > kPoolMaxRequest || !pool.bins) return refuse(nullptr);
  const std::uint32_t units = units_for(size);
  Block* b = take_waiting(units);
  Chunk* c = b ? b->chunk : nullptr;
  if (!b && !(b = take_binned(units, &c))) return refuse(nullptr);
  ++c->held;
  pool.bytes_in_use += std::uint64_t{units} * kPoolUnit;
  pool.error = 0;
  return payload_of(b);
}

void* pool_calloc(std::size_t size) {
  void* p = pool_alloc(size);
  if (p) std::memset(p, 0, size);
  return p;
}

void pool_free(void* block) {
  Chunk* c = block ? find_chunk(block) : nullptr;
  if (!c) {
    pool.error = err::kPoolRefused;
    return;
  }
  Block* b = header_of(block);
  pool.bytes_in_use -= std::uint64_t{b->units} * kPoolUnit;
  --c->held;
  if (c->kind == kSystemChunk && c->held == 0) {
    // Blocks waiting in this system block would keep it from going back.
    release_waiting();
    free_binned(c, b);
  } else if (waits(b)) {
    wait_for_reuse(c, b);
  } else {
    free_binned(c, b);
  }
  pool.error = 0;
}

int pool_realloc(void* block, std::size_t new_size) {
  if (new_size > kPoolMaxRequest || !block) return refuse(0);
  Chunk* c = find_chunk(block);
  if (!c) return refuse(0);
  Block* b = header_of(block);
  const std::uint32_t old_units = b->units;
  const std::uint32_t new_units = units_for(new_size);

  if (new_units < old_units) {
    Block* tail = reinterpret_cast<Block*>(reinterpret_cast<char*>(b) + std::size_t{new_units} * kPoolUnit);
    tail->units = old_units - new_units;
    tail->link = offset_in(*c, b) << 1;
    b->units = new_units;
    pool.bytes_in_use -= std::uint64_t{tail->units} * kPoolUnit;
    if (Block* next = block_at(*c, end_of(tail))) {
      if (in_use(next)) {
        set_predecessor(next, offset_in(*c, tail));
      } else {
        bin_remove(next);
        tail->units += next->units;
        if (Block* after = block_at(*c, end_of(tail))) set_predecessor(after, offset_in(*c, tail));
      }
    }
    bin_insert(tail);
  } else if (new_units > old_units) {
    Block* next = block_at(*c, end_of(b));
    if (!next || in_use(next) || old_units + next->units < new_units) return refuse(0);
    bin_remove(next);
    pool.bytes_in_use += std::uint64_t{new_units - old_units} * kPoolUnit;
    b->units += next->units;
    if (b->units == new_units) {
      if (Block* after = block_at(*c, end_of(b))) set_predecessor(after, offset_in(*c, b));
    } else {
      split(*c, b, new_units);
    }
  }
  pool.error = 0;
  return 1;
}

std::size_t pool_block_size(const void* block) {
  pool.error = 0;
  return std::size_t{header_of(block)->units} * kPoolUnit - kHeader;
}

int pool_add_chunk(std::size_t size, void* address) {
  if (size == 0 || !address) return refuse(0);
  return add_chunk_kind(size, address, kCallerChunk);
}

int pool_add_chunk_paged(std::size_t size, void* address) {
  if (size == 0 || !address) return refuse(0);
  return add_chunk_kind(size, address, kSystemChunk);
}

void pool_reset(void* area) {
  give_up_chunks();
  pool.bins = static_cast<Block**>(area);
  std::memset(area, 0, pool_bin_table_size());
  pool.bins_in_use = 0;
  pool.overflow = nullptr;
  pool.bytes_in_use = pool.bytes_total = pool_bin_table_size();
  pool.arena_current = true;
}

void pool_release_all() {
  pool.arena_current = false;
  give_up_chunks();
  pool.bins = nullptr;
  pool.bins_in_use = 0;
  pool.overflow = nullptr;
  pool.bytes_in_use = pool.bytes_total = 0;
}

bool pool_arena_ready() { return pool.bins != nullptr; }

std::uint32_t pool_pages_available() {
  // An empty pool has not read its settings yet; they stand all the same.
  if (pool.chunk_count == 0) read_settings();
  return pool.page_limit - pool.pages_in_use;
}

std::uint64_t pool_page_size() { return pool.page_size; }

std::uint32_t pool_free_stats(std::size_t* smallest, std::size_t* largest) {
  release_waiting();
  std::uint32_t sizes = 0;
  std::size_t low = 0, high = 0;
  if (pool.arena_current && pool.bins_in_use > 0) {
    sizes = pool.bins_in_use;
    low = pool.bins[0]->units;
    high = pool.bins[pool.bins_in_use - 1]->units;
    for (Block* b = pool.overflow; b; b = b->next) {
      if (b->units != high) ++sizes;
      high = b->units;
    }
  }
  if (smallest) *smallest = low * kPoolUnit;
  if (largest) *largest = high * kPoolUnit;
  return sizes;
}

std::size_t pool_max_block() { return kPoolMaxChunk; }

std::size_t pool_bin_table_size() { return kPoolBins * sizeof(Block*); }

std::int32_t pool_error() { return pool.error; }

}  // namespace brenvox
