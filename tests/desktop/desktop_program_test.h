// The fixture of a windowed program's test on a private X display: one
// display for the whole test program (the test's Qt stays connected to it),
// and for each test a temporary folder with its own home, data and
// temporary folders and the desktop libraries' leak suppressions, and the
// build's screenshot folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/os/tests/temp_folder.h"
#include "tests/desktop/xvfb_session.h"

namespace brenvox::testing {

class DesktopProgramTest : public ::testing::Test {
 protected:
  // Screenshots go to `artifact_dir`/screenshots.
  explicit DesktopProgramTest(const std::string& artifact_dir) : shots(artifact_dir + "/screenshots") {}

  static void SetUpTestSuite() { shared_session = new XvfbSession; }
  static void TearDownTestSuite() {
    delete shared_session;
    shared_session = nullptr;
  }
  void SetUp() override {
    std::filesystem::create_directories(tmp / "tmp");
    std::filesystem::create_directories(shots);
    std::ofstream(tmp / "leaks.supp") << kDesktopLibraryLeaks;
  }

  // The variables every run of the program gets.
  std::map<std::string, std::string> desktop_environment() const {
    return {{"HOME", tmp.path()},
            {"XDG_DATA_HOME", tmp / "data"},
            {"TMPDIR", tmp / "tmp"},
            {"LSAN_OPTIONS", "suppressions=" + (tmp / "leaks.supp")}};
  }

  static inline XvfbSession* shared_session = nullptr;
  XvfbSession& session = *shared_session;
  TempFolder tmp;
  std::string shots;
};

}  // namespace brenvox::testing
