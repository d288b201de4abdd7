// The memory items, read through the reader the environment store installs.
#include "engine/memory/settings.h"

namespace brenvox {

namespace {
MemorySettingsReader g_reader = nullptr;
}

void set_memory_settings_reader(MemorySettingsReader reader) { g_reader = reader; }

// Items read before the local store is open answer their defaults.
std::int32_t memory_env_number(int item, std::int32_t fallback) {
  if (!g_reader) return fallback;
  return static_cast<std::int32_t>(g_reader(static_cast<std::int16_t>(item), fallback));
}

}  // namespace brenvox
