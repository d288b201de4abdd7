// The wrappers grow the client pool with system blocks when it has no room.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/memory/memory.h"
#include "engine/memory/pool.h"
#include "engine/memory/tests/memory_fixture.h"

namespace brenvox {
namespace {

constexpr std::size_t kPage = 4194560;  // item 311's default, rounded
constexpr std::uint32_t kPages = 120;   // item 312's default

class MemoryRecovery : public MemoryTest {
 protected:
  // Takes what is left of the driver memory block.
  void fill_driver_memory() {
    std::size_t largest = 0;
    pool_free_stats(nullptr, &largest);
    filler_ = mem_alloc(largest - 8);
    ASSERT_NE(filler_, nullptr);
    pool_free_stats(nullptr, &largest);
    ASSERT_EQ(largest, 0u);
    ASSERT_EQ(pool_pages_available(), kPages - 1);
  }
  void TearDown() override {
    mem_free(filler_);
    MemoryTest::TearDown();
  }
  void* filler_ = nullptr;
};

TEST_F(MemoryRecovery, AddsWholePagesWithHalfAPageToSpare) {
  fill_driver_memory();
  struct Case { std::size_t request; std::uint32_t pages; };
  for (Case c : {Case{100, 1}, Case{kPage / 2 - 200, 1}, Case{kPage / 2, 2}, Case{3 * kPage - 1000, 4}}) {
    char* block = static_cast<char*>(mem_alloc(c.request));
    ASSERT_NE(block, nullptr) << c.request;
    EXPECT_EQ(pool_pages_available(), kPages - 1 - c.pages) << c.request;
    block[0] = block[c.request - 1] = 'x';
    // A small request is served from the new page's spare room.
    void* more = mem_alloc(1000);
    EXPECT_EQ(pool_pages_available(), kPages - 1 - c.pages);
    mem_free(more);
    mem_free(block);  // the system block goes back at once
    EXPECT_EQ(pool_pages_available(), kPages - 1);
  }
  EXPECT_TRUE(reported().empty());
}

TEST_F(MemoryRecovery, TakesJustTheRequestWhenPagesRunShortThenRunsOutOfMemory) {
  engine_free(engine_alloc(16));  // the small-pool index stays in driver memory
  fill_driver_memory();
  // Caller memory counts a page per piece: leave two pages.
  static char pieces[117][400];
  for (auto& piece : pieces) ASSERT_EQ(pool_add_chunk(sizeof piece, piece), 1);
  ASSERT_EQ(pool_pages_available(), 2u);
  std::vector<void*> fillers;
  while (void* p = pool_alloc(0)) fillers.push_back(p);

  // With half a page to spare this needs three pages; the request alone two.
  const std::size_t request = 2 * kPage - 1000;
  char* block = static_cast<char*>(mem_alloc(request));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(pool_pages_available(), 0u);
  std::memset(block, 'b', request);
  EXPECT_TRUE(reported().empty());

  // No pages left: every further request fails once and is reported.
  EXPECT_EQ(mem_realloc(block, request + 1000), nullptr);
  EXPECT_EQ(block[0], 'b');
  EXPECT_EQ(block[request - 1], 'b');
  EXPECT_EQ(engine_alloc(16), nullptr);  // no room for a new small pool
  void* grown = block;
  EXPECT_EQ(mem_grow(&grown, request, 1000), 0);
  EXPECT_EQ(grown, block);
  EXPECT_EQ(reported(), std::vector<std::int32_t>(3, err::kOutOfMemory));

  mem_free(block);
  EXPECT_EQ(pool_pages_available(), 2u);
  void* small = engine_alloc(16);
  EXPECT_NE(small, nullptr);
  engine_free(small);
  for (void* p : fillers) pool_free(p);
}

}  // namespace
}  // namespace brenvox
