#include <algorithm>
#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/memory/global_memory.h"
#include "engine/memory/memory.h"
#include "engine/memory/pool.h"
#include "engine/memory/settings.h"

namespace brenvox {
namespace {

constexpr std::uint32_t kSmallestDriverMemory = 4096;
constexpr std::uint32_t kLargestDriverMemory = 536870912;

char* driver_memory = nullptr;

std::int32_t error_word(std::int16_t context, std::int32_t code) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(context)) << 16) |
                                   static_cast<std::uint16_t>(code));
}

}  // namespace

std::int32_t driver_memory_init() {
  if (driver_memory) return 0;
  const auto size =
      static_cast<std::uint32_t>(memory_env_number(kItemDriverMemorySize, kDefaultDriverMemorySize));
  if (size < kSmallestDriverMemory || size > kLargestDriverMemory) return err::kDriverMemorySize;
  char* block = static_cast<char*>(global_alloc(size));
  if (!block) return error_word(-106, err::kOutOfMemory);

  // The bin table sits at the front; the rest is handed over in pieces no
  // larger than the pool's largest chunk. A pool already in use (blocks
  // made before the attach) keeps its bin table and its blocks.
  const bool in_use = pool_arena_ready();
  if (!in_use) pool_reset(block);
  for (std::size_t at = in_use ? 0 : pool_bin_table_size(); at < size;) {
    const std::size_t piece = std::min<std::size_t>(size - at, pool_max_block());
    if (!pool_add_chunk(piece, block + at)) {
      // Pieces already added belong to the pool then and stay.
      if (in_use && at > 0) return error_word(-107, err::kOutOfMemory);
      if (!in_use) pool_release_all();
      global_free(block);
      return error_word(-107, err::kOutOfMemory);
    }
    at += piece;
  }
  driver_memory = block;
  return 0;
}

void driver_memory_release() {
  pool_release_all();
  global_free(driver_memory);
  driver_memory = nullptr;
}

}  // namespace brenvox
