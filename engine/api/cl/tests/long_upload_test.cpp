// Long values that an INSERT or UPDATE sends go up one segment per run of
// the statement, the program driven by CLState alone as a caller that keeps
// its window alive drives it: values of many segments, two in one
// statement, arrive whole, in-process and over TCP.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/api/cl/tests/served_long_values.h"

namespace {

using dataserver::testing::Transport;
using served_long_values::pattern;

constexpr const char* kFixture =
    "table docs\n"
    "column id integer not null\ncolumn body longbin\ncolumn note longchar\nkey id\n"
    "row 1|\\N|\\N\n";
// Seventy-five segments of the wire's largest, and part of one more.
constexpr std::size_t kLargeValue = 75 * 40000 + 123;
constexpr std::size_t kStride = 997;

class LongUpload : public served_long_values::ServedLongValues {
 protected:
  void SetUp() override {
    serve(kFixture);
    run_polled("open database water;");
  }
};

TEST_P(LongUpload, InsertAndUpdateSendLargeOperandsWhole) {
  const std::string first = pattern(kLargeValue, 131, kStride), second = pattern(kLargeValue + 12345, 7, kStride);
  const std::string small = pattern(50000, 3, kStride);  // two segments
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
