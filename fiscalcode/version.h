// The program's version, shown in its windows.
#pragma once

#include <string>

namespace brenvox::nerbal {

inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 0;

// "1.0.0": major, minor and revision joined by ".".
inline std::string FullVersion() {
  return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
         std::to_string(kVersionRevision);
}

}  // namespace brenvox::nerbal
