// A long value that an INSERT makes by converting a long operand (with
// binary values as hexadecimal text: a LONGBIN into LONGCHAR digits, digits
// into a LONGBIN) goes up one segment per run of the statement, and an
// operand that the statement only converts does not go up at all. The
// engine's INSERT is wrapped here to count its runs that sent a segment
// and asked to run again: one per segment of what the row takes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/api/cl/tests/served_long_values.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/interp.h"
#include "engine/session/engine_state.h"
#include "engine/session/session.h"
#include "engine/wire/long_value_request.h"

namespace {

using dataserver::testing::Transport;
using served_long_values::pattern;

constexpr const char* kFixture =
    "table docs\n"
    "column id integer not null\ncolumn body longbin\ncolumn note longchar\ncolumn other longchar\nkey id\n";

constexpr std::size_t kStride = 251;

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

int segments(std::size_t length) {
  return static_cast<int>((length + brenvox::wire::kLongSegmentMax - 1) / brenvox::wire::kLongSegmentMax);
}

// The engine's INSERT, counted: a run that returns 2 runs again.
brenvox::OpcodeHandler engine_insert = nullptr;
int insert_runs_again = 0;
std::uintptr_t counted_insert() {
  const std::uintptr_t r = engine_insert();
  if (r == 2) ++insert_runs_again;
  return r;
}

class ConvertedUpload : public served_long_values::ServedLongValues {
 protected:
  void SetUp() override {
    serve(kFixture);
    // The engine's tables are filled by its first session.
    engine_insert = brenvox::g_opcodes[brenvox::op::kInsert];
    brenvox::g_opcodes[brenvox::op::kInsert] = counted_insert;
    run_polled("open database water;");
  }
  void TearDown() override {
    brenvox::g_opcodes[brenvox::op::kInsert] = engine_insert;
    ServedLongValues::TearDown();
  }

  // Runs a program; the count of the INSERT's runs that sent a segment
  // and asked to run again.
  int runs_again(const std::string& program) {
    insert_runs_again = 0;
    run_polled(program);
    return insert_runs_again;
  }

  // The same, the program run one slice at a time, each slice as short as
  // can be: a statement run ends it.
  int runs_again_sliced(const std::string& program) {
    insert_runs_again = 0;
    EXPECT_EQ(CLSend(h_, program.c_str(), -1), 0);
    EXPECT_EQ(CLExec(h_), 0) << message();
    brenvox::SessionRecord* s = brenvox::current_session();
    for (int guard = 0; guard < 100000 && s->state != brenvox::kStateIdle; ++guard) {
      brenvox::set_current_session(s);
      s->run_flags |= brenvox::kRunOneBudget;
      brenvox::run_program(0);
    }
    EXPECT_EQ(CLState(h_), CL_ENDED) << message();
    return insert_runs_again;
  }
};

TEST_P(ConvertedUpload, ValuesMadeByConversionGoUpOneSegmentPerRun) {
  const std::string first = pattern(45000, 131, kStride), second = pattern(20001, 7, kStride);
  const std::string third = pattern(30000, 3, kStride);
  std::ofstream("first.bin", std::ios::binary) << first;
  std::ofstream("second.bin", std::ios::binary) << second;
  std::ofstream("third.bin", std::ios::binary) << third;
  std::ofstream("digits.txt", std::ios::binary) << hex(first);
  const std::string text = hex(first).substr(7, 50000);
  std::ofstream("text.txt", std::ios::binary) << text;
  run_polled(
      "longbin b1 = $map('first.bin'); longbin b2 = $map('second.bin'); longbin b3 = $map('third.bin');"
      "longchar digits = $map('digits.txt'); longchar long_text = $map('text.txt'); varchar short_text = long_text;"
      "vardunectl 10 = 1;");

  struct Case {
    const char* insert;
    int runs;  // the segments of what the row takes
    const char* column;
    std::string body;  // as stored, read back as bytes
  };
  const Case cases[] = {
      // Digits of 45,000 bytes (90,000 of them, three segments) into LONGCHAR.
      {"insert into docs values (1, NULL, b1, NULL);", segments(2 * first.size()), "note", hex(first)},
      // Digits into LONGBIN: the 45,000 bytes go, not the 90,000 digits.
      {"insert into docs values (1, digits, NULL, NULL);", segments(first.size()), "body", first},
      // Two values made in one row, one just over a segment.
      {"insert into docs values (1, NULL, b2, b3);", segments(2 * second.size()) + segments(2 * third.size()),
       "other", hex(third)},
      // A text made a long value: its first segment goes up once.
      {"insert into docs values (1, NULL, short_text, NULL);", segments(text.size()), "note", text},
      // The same operand as it is and converted: both go up.
      {"insert into docs values (1, b1, b1, NULL);", segments(first.size()) + segments(2 * first.size()), "note",
       hex(first)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insert);
    run_polled("delete from docs;");
    EXPECT_EQ(runs_again(c.insert), c.runs);
    run_polled("vardunectl 10 = 0;");
    EXPECT_TRUE(stored(c.column) == c.body);
    run_polled("vardunectl 10 = 1;");
  }
  // Slices that end between the runs do not make the values again.
  run_polled("delete from docs;");
  EXPECT_EQ(runs_again_sliced("insert into docs values (1, NULL, b1, short_text);"),
            segments(2 * first.size()) + segments(text.size()));
  run_polled("vardunectl 10 = 0;");
  EXPECT_TRUE(stored("note") == hex(first));
  EXPECT_TRUE(stored("other") == text);
  run_polled("vardunectl 10 = 1;");

  run_polled("delete from docs; insert into docs values (1, NULL, b2, b3);");
  run_polled("vardunectl 10 = 0;");
  EXPECT_TRUE(stored("note") == hex(second));

  // Without the parameter a LONGBIN goes into LONGCHAR as it is: the
  // operand itself goes up, and its bytes are stored.
  run_polled("delete from docs;");
  EXPECT_EQ(runs_again("insert into docs values (1, NULL, b1, NULL);"), segments(first.size()));
  EXPECT_TRUE(stored("note") == first);
}

INSTANTIATE_TEST_SUITE_P(Transports, ConvertedUpload, ::testing::Values(Transport::inprocess, Transport::tcp),
                         dataserver::testing::transport_test_name);

}  // namespace
