// Long values that an INSERT or UPDATE sends go up one segment per run of
// the statement, the program driven by CLState alone as a caller that keeps
// its window alive drives it: values of many segments, two in one
// statement, arrive whole, in-process and over TCP.
#include <brenvox/cl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dataserver/server/fixture_admin.h"
#include "dataserver/tests/client_folders.h"

namespace {

using dataserver::testing::Transport;

constexpr const char* kFixture =
    "table docs\n"
    "column id integer not null\ncolumn body longbin\ncolumn note longchar\nkey id\n"
    "row 1|\\N|\\N\n";
// Seventy-five segments of the wire's largest, and part of one more.
constexpr std::size_t kLargeValue = 75 * 40000 + 123;

std::string pattern(std::size_t n, unsigned seed) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * seed + i / 997) & 0xFF);
  return bytes;
}

class LongUpload : public ::testing::TestWithParam<Transport> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(dataserver::load_fixture_into(folders_.dir(), "water", kFixture, "op1", &error)) << error;
    ASSERT_TRUE(folders_.serve(GetParam()));
    ASSERT_EQ(CLInit(&h_, "Acqua", "op1", "pw1", ""), 0);
    run_polled("open database water;");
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

  // The long column of row 1, read back whole.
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

TEST_P(LongUpload, InsertAndUpdateSendLargeOperandsWhole) {
  const std::string first = pattern(kLargeValue, 131), second = pattern(kLargeValue + 12345, 7);
  const std::string small = pattern(50000, 3);  // two segments
  std::ofstream("first.bin", std::ios::binary) << first;
  std::ofstream("second.bin", std::ios::binary) << second;
  std::ofstream("small.bin", std::ios::binary) << small;

  run_polled("delete from docs; insert into docs values (1, $map('first.bin'), 'a note');");
  EXPECT_TRUE(stored("body") == first);
  EXPECT_EQ(stored("note"), "a note");

  // Two long operands, each sent in its turn.
  run_polled("longchar c = $map('small.bin'); update docs set body = $map('second.bin'), note = c where id = 1;");
  EXPECT_TRUE(stored("body") == second);
  EXPECT_TRUE(stored("note") == small);
}

INSTANTIATE_TEST_SUITE_P(Transports, LongUpload, ::testing::Values(Transport::inprocess, Transport::tcp),
                         dataserver::testing::transport_test_name);

}  // namespace
