/*
 * Answers value-rule settings from the environment store, giving no value for an item it cannot
 * read.
 */
#include "engine/api/cl/store_settings.h"

#include "engine/envstore/env_store.h"

namespace brenvox {

std::optional<std::string> StoreSettings::env_text(int item) const {
  char buf[256];
  if (env_get_text(static_cast<std::int16_t>(item), buf, sizeof buf) != 0) return std::nullopt;
  return std::string(buf);
}

}  // namespace brenvox
