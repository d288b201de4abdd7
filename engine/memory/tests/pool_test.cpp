#include "engine/memory/pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/base/error_codes.h"

namespace brenvox {
namespace {

constexpr std::uint64_t kDefaultPage = 4194560;  // item 311's default, rounded

class MemoryPool : public ::testing::Test {
 protected:
  void SetUp() override { pool_reset(table_.data()); }
  void TearDown() override { pool_release_all(); }

  // Adds caller memory of the given whole units; returns its first byte.
  char* add_chunk(std::size_t units) {
    auto& buffer = buffers_.emplace_back(new std::uint64_t[units * kPoolUnit / 8]);
    char* start = reinterpret_cast<char*>(buffer.get());
    EXPECT_EQ(pool_add_chunk(units * kPoolUnit, start), 1);
    return start;
  }

  static void* alloc_units(std::size_t units) { return pool_alloc(units * kPoolUnit - 8); }

  // Frees a block into the bins at once; a small one would otherwise wait
  // for the next request of its size.
  static void free_now(void* block) {
    pool_free(block);
    pool_free_stats(nullptr, nullptr);
  }

  static std::size_t free_sizes(std::size_t* smallest = nullptr, std::size_t* largest = nullptr) {
    return pool_free_stats(smallest, largest);
  }

  std::vector<void*> table_ = std::vector<void*>(pool_bin_table_size() / sizeof(void*));
  std::vector<std::unique_ptr<std::uint64_t[]>> buffers_;
};

TEST_F(MemoryPool, RequestsTakeWhole128ByteUnitsWithAnEightByteHeader) {
  char* chunk = add_chunk(64);
  char* one = static_cast<char*>(pool_alloc(120));
  char* two = static_cast<char*>(pool_alloc(121));
  char* three = static_cast<char*>(pool_alloc(1));
  EXPECT_EQ(one, chunk + 8);
  EXPECT_EQ(two - one, 128);
  EXPECT_EQ(three - two, 256);
  for (void* p : {one, two, three}) free_now(p);

  struct Case { std::size_t request, usable; };
  for (Case c : {Case{0, 120}, Case{1, 120}, Case{120, 120}, Case{121, 248}, Case{1000, 1016}}) {
    void* p = pool_alloc(c.request);
    ASSERT_NE(p, nullptr) << c.request;
    EXPECT_EQ(pool_block_size(p), c.usable) << c.request;
    pool_free(p);
  }
}

TEST_F(MemoryPool, FreedSmallBlocksWaitForTheirSizeUntilTheBinsNeedThem) {
  constexpr std::size_t kUnits = 64;
  char* chunk = add_chunk(kUnits);
  // The most recently freed block of a waiting size comes back first, and a
  // request of another size does not take it.
  void* a = alloc_units(1);
  void* b = alloc_units(1);
  pool_free(a);
  pool_free(b);
  EXPECT_EQ(alloc_units(2), chunk + 2 * kPoolUnit + 8);
  EXPECT_EQ(alloc_units(1), b);
  EXPECT_EQ(alloc_units(1), a);

  // A chunk full of freed single units still serves one request for all of
  // it: the waiting blocks merge back into the bins first.
  pool_release_all();
  pool_reset(table_.data());
  chunk = add_chunk(kUnits);
  std::vector<void*> units;
  while (void* p = alloc_units(1)) units.push_back(p);
  ASSERT_EQ(units.size(), kUnits);
  for (void* p : units) pool_free(p);
  void* whole = alloc_units(kUnits);
  EXPECT_EQ(whole, chunk + 8);
  EXPECT_EQ(pool_error(), 0);
}

TEST_F(MemoryPool, LargestRequestIsServedAndOneByteMoreIsRefused) {
  void* memory = std::malloc(kPoolMaxChunk);
  ASSERT_NE(memory, nullptr);
  ASSERT_EQ(pool_add_chunk(kPoolMaxChunk, memory), 1);

  EXPECT_EQ(pool_alloc(kPoolMaxRequest + 1), nullptr);
  EXPECT_EQ(pool_error(), err::kPoolRefused);
  void* p = pool_alloc(kPoolMaxRequest);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pool_error(), 0);
  EXPECT_EQ(pool_block_size(p), kPoolMaxRequest);
  EXPECT_EQ(pool_alloc(0), nullptr);  // nothing left
  EXPECT_EQ(pool_realloc(p, kPoolMaxRequest + 1), 0);
  pool_release_all();  // caller memory is never freed by the pool
  std::free(memory);
}

TEST_F(MemoryPool, FreeingAdjacentBlocksInAnyOrderMergesThem) {
  char* chunk = add_chunk(16);
  int order[] = {0, 1, 2};
  do {
    void* blocks[] = {alloc_units(1), alloc_units(2), alloc_units(3)};
    void* guard = alloc_units(10);  // the rest of the chunk, kept in use
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(free_sizes(), 0u);
    for (int k : order) pool_free(blocks[k]);
    std::size_t smallest = 0, largest = 0;
    EXPECT_EQ(free_sizes(&smallest, &largest), 1u);
    EXPECT_EQ(smallest, 6 * kPoolUnit);
    EXPECT_EQ(largest, 6 * kPoolUnit);
    pool_free(guard);
    EXPECT_EQ(free_sizes(&smallest, &largest), 1u);
    EXPECT_EQ(largest, 16 * kPoolUnit);
    EXPECT_EQ(alloc_units(16), chunk + 8);
    pool_free(chunk + 8);
  } while (std::next_permutation(order, order + 3));
}

// Blocks of 1 to 202 units, each followed by an in-use guard unit, fill a
// chunk exactly; freeing them gives two more distinct sizes than there are
// bins.
TEST_F(MemoryPool, SizesBeyondTheBinsGoToTheOverflowListAndComeBack) {
  constexpr std::size_t kSizes = kPoolBins + 2;
  std::size_t units = 0;
  for (std::size_t k = 1; k <= kSizes; ++k) units += k + 1;
  add_chunk(units);
  std::vector<void*> blocks(kSizes + 1);
  for (std::size_t k = 1; k <= kSizes; ++k) {
    blocks[k] = alloc_units(k);
    ASSERT_NE(alloc_units(1), nullptr);
  }
  EXPECT_EQ(free_sizes(), 0u);

  // 1..201 without 100 fill the 200 bins; 202 is larger than all of them and
  // goes to the overflow list; 100 comes between and pushes 201 out in front
  // of it.
  for (std::size_t k = 1; k <= kSizes; ++k) {
    if (k != 100) free_now(blocks[k]);
  }
  pool_free(blocks[100]);
  std::size_t smallest = 0, largest = 0;
  EXPECT_EQ(free_sizes(&smallest, &largest), kSizes);
  EXPECT_EQ(smallest, kPoolUnit);
  EXPECT_EQ(largest, kSizes * kPoolUnit);

  // Every request takes the exact size (best fit): 202 from the overflow
  // list, 150 empties a bin so that 201 comes back into the last one.
  for (std::size_t k : {202, 150, 201, 200, 100, 1, 199}) {
    EXPECT_EQ(alloc_units(k), blocks[k]) << k;
  }
  EXPECT_EQ(free_sizes(&smallest, &largest), kSizes - 7);
  EXPECT_EQ(smallest, 2 * kPoolUnit);
  EXPECT_EQ(largest, 198 * kPoolUnit);
  EXPECT_EQ(alloc_units(199), nullptr);
  EXPECT_EQ(pool_error(), err::kPoolRefused);
}

TEST_F(MemoryPool, ResizesInPlaceOnlyIntoAFreeNeighbour) {
  add_chunk(32);
  char* a = static_cast<char*>(alloc_units(4));
  std::memset(a, 'a', 4 * kPoolUnit - 8);

  // Shrinking leaves a free tail that the next block can grow into again.
  ASSERT_EQ(pool_realloc(a, 100), 1);
  EXPECT_EQ(pool_block_size(a), 120u);
  EXPECT_EQ(pool_alloc(100), a + 128);  // the freed tail is reused
  free_now(a + 128);
  ASSERT_EQ(pool_realloc(a, 3 * kPoolUnit - 8), 1);
  EXPECT_EQ(pool_block_size(a), 3 * kPoolUnit - 8);
  EXPECT_EQ(a[0], 'a');

  // Growing takes the whole neighbour or just part of it.
  void* b = alloc_units(2);
  EXPECT_EQ(b, a + 3 * kPoolUnit);
  void* c = alloc_units(1);
  free_now(b);
  ASSERT_EQ(pool_realloc(a, 5 * kPoolUnit - 8), 1);
  EXPECT_EQ(pool_block_size(a), 5 * kPoolUnit - 8);
  EXPECT_EQ(pool_realloc(a, 6 * kPoolUnit - 8), 0);  // c is in use
  EXPECT_EQ(pool_error(), err::kPoolRefused);
  EXPECT_EQ(pool_block_size(a), 5 * kPoolUnit - 8);

  free_now(c);
  ASSERT_EQ(pool_realloc(a, 7 * kPoolUnit - 8), 1);
  EXPECT_EQ(alloc_units(1), a + 7 * kPoolUnit);  // the rest after the grown block
  EXPECT_EQ(pool_realloc(a, 64 * kPoolUnit), 0);
  EXPECT_EQ(a[0], 'a');
  EXPECT_EQ(a[119], 'a');
}

TEST_F(MemoryPool, SystemBlocksCountPagesAndGoBackWhenWhollyFree) {
  add_chunk(8);
  EXPECT_EQ(pool_page_size(), kDefaultPage);
  EXPECT_EQ(pool_pages_available(), 119u);
  void* filler = alloc_units(8);
  ASSERT_NE(filler, nullptr);

  // Two pages' worth plus one byte counts three pages. A small block waits
  // for reuse when freed, a larger one goes into the bins; in either order
  // the system block goes back with its last block.
  const std::size_t size = 2 * kDefaultPage + 1;
  for (bool small_first : {true, false}) {
    void* system = std::malloc(size);
    ASSERT_EQ(pool_add_chunk_paged(size, system), 1);
    EXPECT_EQ(pool_pages_available(), 116u);
    void* small = pool_alloc(100);
    void* large = pool_alloc(1000);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    pool_free(small_first ? small : large);
    EXPECT_EQ(pool_pages_available(), 116u);
    pool_free(small_first ? large : small);  // wholly free: given back (the sanitizers see the free)
    EXPECT_EQ(pool_pages_available(), 119u);
  }
  EXPECT_EQ(pool_alloc(0), nullptr);
  pool_free(filler);
}

// A waiting block keeps to its own system block when a chunk that comes
// before it in address order is added meanwhile.
TEST_F(MemoryPool, AChunkAddedWhileBlocksWaitLeavesThemTheirOwnSystemBlock) {
  const std::size_t size = kDefaultPage / 2;  // one page each
  void* higher = std::malloc(size);
  void* lower = std::malloc(size);
  if (higher < lower) std::swap(higher, lower);
  ASSERT_EQ(pool_add_chunk_paged(size, higher), 1);
  void* kept = pool_alloc(100);
  void* freed = pool_alloc(100);
  pool_free(freed);
  ASSERT_EQ(pool_add_chunk_paged(size, lower), 1);
  EXPECT_EQ(pool_pages_available(), 118u);
  EXPECT_EQ(pool_alloc(100), freed);
  pool_free(freed);
  pool_free(kept);  // the higher system block is wholly free and goes back
  EXPECT_EQ(pool_pages_available(), 119u);
}

TEST_F(MemoryPool, ChunksAreCheckedForSizeAndThePageLimit) {
  alignas(8) static char small[400];
  EXPECT_EQ(pool_add_chunk(0, small), 0);
  EXPECT_EQ(pool_add_chunk(400, nullptr), 0);
  EXPECT_EQ(pool_add_chunk(383, small), 0);
  EXPECT_EQ(pool_error(), err::kPoolRefused);
  EXPECT_EQ(pool_add_chunk(kPoolMaxChunk + 1, small), 0);  // refused before any write
  EXPECT_EQ(pool_add_chunk_paged(kPoolMaxChunk + 8, small), 0);

  // Each piece of caller memory counts one page of the 120 allowed.
  for (int k = 0; k < 120; ++k) add_chunk(3);
  EXPECT_EQ(pool_pages_available(), 0u);
  EXPECT_EQ(pool_add_chunk(400, small), 0);
  EXPECT_EQ(pool_error(), err::kPoolRefused);

  std::size_t smallest = 0, largest = 0;
  EXPECT_EQ(free_sizes(&smallest, &largest), 1u);
  EXPECT_EQ(largest, 3 * kPoolUnit);
  pool_release_all();
  EXPECT_EQ(free_sizes(&smallest, &largest), 0u);
  EXPECT_EQ(largest, 0u);
  EXPECT_EQ(pool_alloc(1), nullptr);
}

// Random allocations, frees and resizes: every live block keeps its bytes,
// and once all are freed the chunk is one free block again.
TEST_F(MemoryPool, RandomWorkloadKeepsContentsAndMergesBackIntoOneBlock) {
  constexpr std::size_t kUnits = 4096;
  add_chunk(kUnits);
  struct Live { char* p; std::size_t size; char fill; };
  std::vector<Live> live;
  std::mt19937 random(7);
  auto check = [](const Live& b) {
    for (std::size_t k = 0; k < b.size; ++k) {
      if (b.p[k] != b.fill) return false;
    }
    return true;
  };
  for (int step = 0; step < 20000; ++step) {
    const unsigned action = random() % 3;
    const std::size_t size = random() % 3000;
    if (action == 0 || live.empty()) {
      if (char* p = static_cast<char*>(pool_alloc(size))) {
        live.push_back({p, size, static_cast<char>(step)});
        std::memset(p, live.back().fill, size);
      }
    } else {
      const std::size_t at = random() % live.size();
      Live& b = live[at];
      ASSERT_TRUE(check(b)) << step;
      if (action == 1) {
        pool_free(b.p);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
      } else if (pool_realloc(b.p, size)) {
        b.size = std::min(b.size, size);
        ASSERT_GE(pool_block_size(b.p), size);
      }
    }
  }
  for (const Live& b : live) {
    ASSERT_TRUE(check(b));
    pool_free(b.p);
  }
  std::size_t smallest = 0, largest = 0;
  EXPECT_EQ(free_sizes(&smallest, &largest), 1u);
  EXPECT_EQ(largest, kUnits * kPoolUnit);
}

}  // namespace
}  // namespace brenvox
