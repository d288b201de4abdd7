#pragma once
// The build tree's programs and folders, as the tests and benchmarks name
// them: compiled in relative to the running program's own folder (so that
// every clone compiles the same text) and made whole here.
#include <filesystem>
#include <string>
#include <system_error>

namespace brenvox::testing {

inline std::string beside_this_program(const char* relative) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return relative;
  return (self.parent_path() / relative).lexically_normal().string();
}

}  // namespace brenvox::testing
