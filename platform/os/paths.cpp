#include "platform/os/paths.h"

namespace brenvox::os {

std::string native_path(const char* path) {
  std::string native = path != nullptr ? path : "";
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

}  // namespace brenvox::os
