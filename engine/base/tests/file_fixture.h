// A fresh working folder and a fresh system directory for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/os/tests/temp_folder.h"

namespace brenvox::testing {

// Changes state of the whole process, the working folder and an environment variable, so tests
// built on it must not run side by side in threads. A derived fixture with its own SetUp or
// TearDown has to call these as well.
class FileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    cwd_ = root_ / "cwd";
    sys_ = root_ / "sys";
    // Only the working folder is made here; the system directory stays absent until a test or the
    // code it calls creates it.
    std::filesystem::create_directories(cwd_);
    ::setenv("BRENVOX_SYSTEM_DIR", sys_.c_str(), 1);
    std::filesystem::current_path(cwd_);
  }
  void TearDown() override {
    // Steps out of the folder under root_ before root_ is destroyed with the fixture.
    std::filesystem::current_path(old_cwd_);
    ::unsetenv("BRENVOX_SYSTEM_DIR");
  }

  static void write_file(const std::string& path, const std::string& text) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }

  TempFolder root_;
  std::string cwd_, sys_;
  std::filesystem::path old_cwd_;
};

}  // namespace brenvox::testing
