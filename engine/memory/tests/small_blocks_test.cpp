// The size-class layer over the client pool.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/memory/memory.h"
#include "engine/memory/pool.h"
#include "engine/memory/tests/memory_fixture.h"

namespace brenvox {
namespace {

using MemorySmallBlocks = MemoryTest;

std::size_t largest_free() {
  std::size_t largest = 0;
  pool_free_stats(nullptr, &largest);
  return largest;
}

TEST_F(MemorySmallBlocks, RequestsUpTo40BytesComeFromTheirSizeClass) {
  struct Case { std::size_t request, block; };
  for (Case c : {Case{0, 16}, Case{1, 16}, Case{16, 16}, Case{17, 24}, Case{24, 24}, Case{25, 40},
                 Case{40, 40}, Case{41, 120}}) {
    char* a = static_cast<char*>(engine_alloc(c.request));
    char* b = static_cast<char*>(engine_alloc(c.request));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(engine_block_size(a), c.block) << c.request;
    // Small blocks lie side by side in their pool; a pool block has its
    // 8-byte header in between.
    EXPECT_EQ(b - a, static_cast<std::ptrdiff_t>(c.request > 40 ? c.block + 8 : c.block)) << c.request;
    engine_free(b);
    engine_free(a);
  }
}

TEST_F(MemorySmallBlocks, FreedPoolBlocksAreReused) {
  void* large = mem_alloc(1000);
  mem_free(large);
  EXPECT_EQ(mem_alloc(1000), large);
  mem_free(large);
}

// Freed small blocks are reused once the pools' never-used blocks are gone.
TEST_F(MemorySmallBlocks, FullPoolsGiveTheirFreedBlocksBeforeANewPoolIsMade) {
  // 512 blocks of 16 bytes fill one pool; 600 need a second.
  std::vector<void*> blocks;
  for (int k = 0; k < 600; ++k) blocks.push_back(engine_alloc(16));
  engine_free(blocks[10]);
  // The second pool still has never-used blocks: they come first.
  for (int k = 600; k < 1024; ++k) {
    blocks.push_back(engine_alloc(16));
    ASSERT_NE(blocks.back(), blocks[10]);
  }
  // Both pools are full but for the freed block of the first.
  const std::size_t largest = largest_free();
  void* again = engine_alloc(16);
  EXPECT_EQ(again, blocks[10]);
  blocks[10] = again;
  EXPECT_EQ(largest_free(), largest);  // no third pool
  for (void* block : blocks) engine_free(block);
}

TEST_F(MemorySmallBlocks, APoolGoesWithItsLastBlockAndComesBackOnDemand) {
  void* first = engine_alloc(40);
  const std::size_t while_in_use = largest_free();
  engine_free(first);
  // The pool's 256 blocks of 40 bytes went back to the client pool.
  EXPECT_GE(largest_free(), while_in_use + 256 * 40);
  void* again = engine_alloc(33);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(engine_block_size(again), 40u);
  engine_free(again);
}

TEST_F(MemorySmallBlocks, ReallocationStaysInTheClassUntilItNoLongerFits) {
  char* block = static_cast<char*>(engine_alloc(24));
  std::memcpy(block, "abcdefghijklmnopqrstuvw", 24);
  EXPECT_EQ(engine_realloc(block, 20), block);
  EXPECT_EQ(engine_realloc(block, 24), block);
  char* moved = static_cast<char*>(engine_realloc(block, 30));
  ASSERT_NE(moved, block);
  EXPECT_EQ(engine_block_size(moved), 40u);
  EXPECT_EQ(std::memcmp(moved, "abcdefghijklmnopqrstuvw", 24), 0);
  char* large = static_cast<char*>(engine_realloc(moved, 500));
  EXPECT_GE(engine_block_size(large), 500u);
  EXPECT_EQ(std::memcmp(large, "abcdefghijklmnopqrstuvw", 24), 0);
  engine_free(large);
}

TEST_F(MemorySmallBlocks, ReleasingAllPoolsLeavesTheAllocatorUsable) {
  for (int k = 0; k < 2000; ++k) engine_alloc(static_cast<std::size_t>(k % 41));
  allocator_release_all();
  void* block = engine_alloc(16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(engine_block_size(block), 16u);
  engine_free(block);
}

}  // namespace
}  // namespace brenvox
