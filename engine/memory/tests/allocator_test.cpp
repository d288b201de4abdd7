// What every caller may rely on, whether the engine's own allocators or the
// C heap serve the blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/memory/memory.h"
#include "engine/memory/pool.h"
#include "engine/memory/tests/memory_fixture.h"

namespace brenvox {
namespace {

using MemoryAllocator = MemoryTest;

// Checks from up to but not including to; an empty range passes.
bool all_bytes(const void* block, std::size_t from, std::size_t to, unsigned char value) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (std::size_t k = from; k < to; ++k) {
    if (bytes[k] != value) return false;
  }
  return true;
}

TEST_F(MemoryAllocator, DriverMemoryIsSetUpOnce) {
  // The fixture has already made this call once, so a repeated one must succeed too.
  EXPECT_EQ(driver_memory_init(), 0);
  void* p = mem_alloc(1000);
  ASSERT_NE(p, nullptr);
  EXPECT_GE(mem_size(p), 1000u);
  mem_free(p);
}

TEST_F(MemoryAllocator, GrowthZeroFillsTheIncrement) {
  // Dirty memory first, so that reused blocks would show stale bytes.
  void* dirty = mem_alloc(4000);
  std::memset(dirty, 0xAB, 4000);
  mem_free(dirty);

  void* block = nullptr;
  // Growing from null has no old bytes to keep, so all 10 + 6 must be zero, not just the
  // increment.
  ASSERT_EQ(mem_grow(&block, 10, 6), 1);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(all_bytes(block, 0, 16, 0));

  std::memset(block, 'x', 16);
  void* neighbour = mem_alloc(2000);  // dirty bytes right after the block
  std::memset(neighbour, 0xCD, 2000);
  mem_free(neighbour);
  // Each pass counts the block as 16 bytes again, whatever it grew to before: the second asks for
  // 16 + 1000 = 1016 bytes, not 1116.
  for (std::size_t increment : {100, 1000, 50000}) {
    const std::size_t size = 16;
    ASSERT_EQ(mem_grow(&block, size, increment), 1);
    EXPECT_TRUE(all_bytes(block, 0, size, 'x'));
    EXPECT_TRUE(all_bytes(block, size, size + increment, 0)) << increment;
    EXPECT_GE(mem_size(block), size + increment);
  }
  mem_free(block);

  // 35 bytes fit the largest small class, while the 3000 below go to the wrappers.
  void* cleared = engine_calloc(7, 5);
  EXPECT_TRUE(all_bytes(cleared, 0, 35, 0));
  engine_free(cleared);
  cleared = mem_calloc(300, 10);
  EXPECT_TRUE(all_bytes(cleared, 0, 3000, 0));
  mem_free(cleared);
  EXPECT_TRUE(reported().empty());
}

TEST_F(MemoryAllocator, FailedReallocationLeavesTheOldBlockIntact) {
  // 20 bytes make a small block and 1000 a wrapper block, so both paths of engine_realloc are
  // refused once and then move or grow the contents.
  for (std::size_t size : {20, 1000}) {
    char* block = static_cast<char*>(engine_alloc(size));
    std::memset(block, 'k', size);
    EXPECT_EQ(engine_realloc(block, kPoolMaxRequest + 1), nullptr);
    EXPECT_TRUE(all_bytes(block, 0, size, 'k'));
    char* moved = static_cast<char*>(engine_realloc(block, 5000));
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(all_bytes(moved, 0, size, 'k'));
    engine_free(moved);
  }

  void* block = mem_alloc(1000);
  std::memset(block, 'm', 1000);
  EXPECT_EQ(mem_realloc(block, kPoolMaxRequest + 1), nullptr);
  void* grown = block;
  // The sum passes the request limit without overflowing. The caller's pointer must stay as it
  // was, since the old block is still its to free.
  EXPECT_EQ(mem_grow(&grown, 1000, kPoolMaxRequest), 0);
  EXPECT_EQ(grown, block);
  EXPECT_TRUE(all_bytes(block, 0, 1000, 'm'));
  mem_free(block);
  // Two refusals from the loop, one from mem_realloc and one from mem_grow.
  EXPECT_EQ(reported(), std::vector<std::int32_t>(4, err::kOutOfMemory));
}

TEST_F(MemoryAllocator, RequestsPastTheLimitsAreOutOfMemory) {
  void* large = mem_alloc(kPoolMaxRequest / 4);
  EXPECT_NE(large, nullptr);
  EXPECT_TRUE(reported().empty());
  mem_free(large);

  EXPECT_EQ(mem_alloc(kPoolMaxRequest + 1), nullptr);
  EXPECT_EQ(engine_alloc(SIZE_MAX), nullptr);
  EXPECT_EQ(mem_calloc(SIZE_MAX / 2, 4), nullptr);  // count * size overflows
  // 2^20 * 2^12 = 2^32 bytes: the product fits a 64-bit size but is past the request limit, unlike
  // the overflowing one above.
  EXPECT_EQ(engine_calloc(1u << 20, 1u << 12), nullptr);
  void* block = nullptr;
  // SIZE_MAX + 2 would wrap to 1, so the sum has to be checked before anything is allocated.
  EXPECT_EQ(mem_grow(&block, SIZE_MAX, 2), 0);
  EXPECT_EQ(block, nullptr);
  // One report for each of the five refused calls; a refusal passed down through several layers
  // must not be reported twice.
  EXPECT_EQ(reported(), std::vector<std::int32_t>(5, err::kOutOfMemory));
}

}  // namespace
}  // namespace brenvox
