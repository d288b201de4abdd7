// Driver memory set up around each test; out-of-memory reports collected.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/memory/memory.h"

namespace brenvox {

// The list of codes is static and outlives each test, so SetUp empties it before installing the
// hook that fills it.
class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver_memory_init(), 0);
    reported().clear();
    set_out_of_memory_hook([](std::int32_t code, std::size_t) { reported().push_back(code); });
  }
  void TearDown() override {
    set_out_of_memory_hook(nullptr);
    // The small pools go back through the wrappers, so this precedes the release of the driver
    // memory.
    allocator_release_all();
    driver_memory_release();
  }
  static std::vector<std::int32_t>& reported() {
    static std::vector<std::int32_t> codes;
    return codes;
  }
};

}  // namespace brenvox
