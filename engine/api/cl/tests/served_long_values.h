// What the tests of long values sent to a served database share: a session
// on the fixture's database "water" as user op1, over the transport the
// test is given, with the program driven by CLState alone (as a caller that
// keeps its window alive drives it) and long columns read back whole.
#pragma once

#include <brenvox/cl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "dataserver/server/fixture_admin.h"
#include "dataserver/tests/client_folders.h"

namespace served_long_values {

// N bytes that repeat only after many segments; STRIDE varies them
// further so that two values of one test differ.
inline std::string pattern(std::size_t n, unsigned seed, std::size_t stride) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * seed + i / stride) & 0xFF);
  return bytes;
}

class ServedLongValues : public ::testing::TestWithParam<dataserver::testing::Transport> {
 protected:
  // Serves FIXTURE as the database "water" and logs in as op1.
  void serve(const char* fixture) {
    std::string error;
    ASSERT_TRUE(dataserver::load_fixture_into(folders_.dir(), "water", fixture, "op1", &error)) << error;
    ASSERT_TRUE(folders_.serve(GetParam()));
    ASSERT_EQ(CLInit(&h_, "Acqua", "op1", "pw1", ""), 0);
  }
  void TearDown() override {
    if (h_) CLEnd(h_);
  }

  std::string message() {
    int32_t code = 0, code2 = 0;
    char t1[64] = "", t2[64] = "", text[256] = "";
    CLGetErr(h_, &code, &code2, t1, t2, text);
    return std::to_string(code) + " " + text;
  }

  // Runs a program with no output through CLState alone.
  void run_polled(const std::string& program) {
    ASSERT_EQ(CLSend(h_, program.c_str(), -1), 0);
    ASSERT_EQ(CLExec(h_), 0) << message();
    int16_t r = CL_RUNNING;
    while ((r = CLState(h_)) == CL_RUNNING) {
    }
    EXPECT_EQ(r, CL_ENDED) << message();
  }

  // A long column of row 1 of docs, read back whole (binary values as the
  // session reads them).
  std::string stored(const char* column) {
    const std::string program = std::string("select ") + column + " from docs where id = 1; printall;";
    EXPECT_EQ(CLSend(h_, program.c_str(), -1), 0);
    EXPECT_EQ(CLExec(h_), 0) << message();
    std::string bytes;
    std::vector<char> buffer(32767);
    for (;;) {
      uint16_t type = 64, length = static_cast<uint16_t>(buffer.size()), scale = 0, flags = 0;
      const int16_t r = CLGetItem(h_, -1, &type, &length, &scale, &flags, buffer.data());
      if (r != 0) {
        EXPECT_EQ(r, CL_ENDED) << message();
        return bytes;
      }
      bytes.append(buffer.data(), length);
    }
  }

  dataserver::testing::ClientFolders folders_;
  CLHandle h_ = 0;
};

}  // namespace served_long_values
