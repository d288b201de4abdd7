// The environment items that size the engine's memory.
#pragma once

#include <cstdint>

namespace brenvox {

constexpr int kItemDriverMemorySize = 154;  // bytes of the driver memory block
constexpr int kItemPoolPageSize = 311;      // bytes of one pool page
constexpr int kItemPoolPageLimit = 312;     // pages the pool may hold in all

constexpr std::int32_t kDefaultDriverMemorySize = 262144;
constexpr std::int32_t kDefaultPoolPageSize = 4194432;
constexpr std::int32_t kDefaultPoolPageLimit = 120;

// The number stored under item, or fallback when it is absent.
std::int32_t memory_env_number(int item, std::int32_t fallback);

// Where the numbers come from: the environment store installs its reader
// while it is open. With none installed every item answers its fallback.
using MemorySettingsReader = long (*)(std::int16_t item, long fallback);
void set_memory_settings_reader(MemorySettingsReader reader);

}  // namespace brenvox
