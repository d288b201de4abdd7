// The fixture of the record-form engine's tests on the real engine library:
// a headless program whose query control logs in to a demo site, made once
// for the test suite, before each test; after it, every message box the
// test expected must have been shown.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/testing/demo_site.h"
#include "app/testing/headless_program.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::records::testing {

// The real engine library, made before the program that uses it.
struct EngineApi {
  brenvox::corvinde::EngineClientApi api;
};

class EngineProgramTest : public ::testing::Test, protected EngineApi, protected HeadlessProgram {
 protected:
  EngineProgramTest() : HeadlessProgram(api) {}
  static void SetUpTestSuite() { site = std::make_unique<DemoSite>(DemoSite::demo_data()); }
  static void TearDownTestSuite() { site.reset(); }

  void SetUp() override {
    DemoSite::log_in(control);
    ASSERT_EQ(control.Connessione(), 0);
  }
  void TearDown() override {
    if (control.connected()) control.Disconnessione();
    EXPECT_EQ(driver.boxes.pending(), 0u) << "expected message boxes not shown";
  }

  inline static std::unique_ptr<DemoSite> site;
};

}  // namespace tavrel::records::testing
