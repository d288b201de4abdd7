// The settings that value rules read (date pictures and names), taken from
// the session's environment store.
#pragma once

#include "engine/datetime/settings.h"

namespace brenvox {

class StoreSettings : public SettingsSource {
 public:
  std::optional<std::string> env_text(int item) const override;
};

}  // namespace brenvox
