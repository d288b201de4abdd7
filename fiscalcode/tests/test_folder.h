// Test folders and whole-file reads and writes for the nerbal tests.
#pragma once

#include "platform/os/tests/temp_folder.h"

#include <fstream>
#include <string>

namespace brenvox::nerbal::testing {

using TestFolder = brenvox::testing::TempFolder;

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace brenvox::nerbal::testing
