#include "engine/api/memory/settings.h"

namespace brenvox {

// The environment store is not linked into this library yet: every item
// reads as absent.
std::int32_t memory_env_number(int /*item*/, std::int32_t fallback) { return fallback; }

}  // namespace brenvox
