#pragma once
// A fresh working folder per test, scripts written into it, and the stampa
// program run on them with no display (so nothing is opened).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "renderer/tests/support/pdf_probe.h"
#include "renderer/tests/support/run_program.h"
#include "platform/os/tests/beside_this_program.h"

namespace brenvox::testing {

inline std::string stampa_program() { return beside_this_program(STAMPA_PROGRAM); }

// Far more than any test script needs, even under the sanitizers.
inline constexpr std::chrono::seconds kStampaTimeLimit{60};

class StampaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    old_cwd_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "stampa-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(dir_);
  }

  // Writes the file (bytes as given) and answers its full path.
  std::string write(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  ProgramResult run_stampa(const std::string& command_line) {
    return run_program({stampa_program(), command_line}, kStampaTimeLimit);
  }

  // Renders the script and answers the PDF's path; the PDF must be valid.
  std::string render(const std::string& script, const std::string& name = "Fa.txt") {
    std::string path = write(name, script);
    EXPECT_EQ(run_stampa(path).status, 0);
    std::string pdf = path + ".pdf";
    EXPECT_TRUE(pdf_is_valid(pdf)) << script;
    return pdf;
  }

  static std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
  std::filesystem::path old_cwd_;
};

}  // namespace brenvox::testing
