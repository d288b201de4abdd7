#include "engine/api/memory/settings.h"

#include "engine/api/envstore/env_store.h"

namespace brenvox {

// Items read before the local store is open answer their defaults.
std::int32_t memory_env_number(int item, std::int32_t fallback) {
  return static_cast<std::int32_t>(env_get_number(static_cast<std::int16_t>(item), fallback));
}

}  // namespace brenvox
