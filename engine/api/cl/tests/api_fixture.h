// Every test runs in a fresh working folder with a fresh system folder and
// reaches the engine through its exported API only.
#pragma once

#include <brenvox/cl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/brenvox-api-XXXXXX";
    root_ = mkdtemp(tmpl);
    std::filesystem::create_directories(root_ / "system");
    std::filesystem::create_directories(root_ / "work");
    setenv("BRENVOX_SYSTEM_DIR", (root_ / "system").c_str(), 1);
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(root_ / "work");
  }
  void TearDown() override {
    for (CLHandle h : open_) CLEnd(h);
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(root_);
  }

  CLHandle open_session(const char* user = "tester") {
    CLHandle h = 0;
    EXPECT_EQ(CLInit(&h, "", user, "", ""), 0);
    open_.push_back(h);
    return h;
  }

  // Sends and starts a program.
  void exec(CLHandle h, const std::string& text) {
    ASSERT_EQ(CLSend(h, text.c_str(), -1), 0);
    ASSERT_EQ(CLExec(h), 0) << message(h);
  }

  // The next item as text, or "<r>" for another answer.
  std::string next_text(CLHandle h) {
    char buffer[1024];
    uint16_t type = 64, length = 1000, scale = 0, flags = 0;
    const int16_t r = CLGetItem(h, -1, &type, &length, &scale, &flags, buffer);
    if (r != 0) return "<" + std::to_string(r) + ">";
    return std::string(buffer, length);
  }

  static std::string message(CLHandle h) {
    int32_t code = 0, code2 = 0;
    char t1[64], t2[64], msg[256];
    CLGetErr(h, &code, &code2, t1, t2, msg);
    return msg;
  }

  std::filesystem::path root_;
  std::filesystem::path old_cwd_;
  std::vector<CLHandle> open_;
};
