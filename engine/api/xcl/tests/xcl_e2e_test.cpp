// The cursor API end to end through the shared library's exports, against
// a served data folder (in-process and "dataserver serve" over loopback
// TCP): cursor ids of a program's cursors, their descriptions, bindings
// with conversions and indicators, array fetches, positions, stale ids,
// the caller's conversion routines (written in C), the rows of an open
// statement brought page by page, and printed cursors.
#include <brenvox/cl.h>
#include <brenvox/xcl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "dataserver/server/fixture_admin.h"
#include "dataserver/tests/client_folders.h"
#include "engine/api/xcl/tests/user_routines.h"
#include "engine/base/error_codes.h"

namespace {

constexpr int kInvalidCursorId = XCL_ERR_INVALID_CURSOR;
constexpr int kNotInTime = -5;
constexpr int kDalInteger = 3, kDalTimestamp = 8, kDalChar = 9, kDalDecimal = 10, kDalVarchar = 12;
constexpr int16_t kTagType = 200, kRefusedType = 201, kEngineType = 202;  // caller-defined target codes
constexpr int16_t kUnknownType = 199;  // no routine and no conversion reach it

constexpr const char* kFixture =
    "table meters\n"
    "column id integer not null\ncolumn reading decimal(10,2)\ncolumn town char(10)\n"
    "column note varchar(20)\ncolumn seen timestamp\nkey id\n"
    "row 1|12.50|Milano|first|2024-03-31 13:05:00\n"
    "row 2|-3.25|Roma|\\N|2024-01-01 00:00:00\n"
    "row 3|\\N|Napoli|third|\\N\n"
    "row 4|100.75|Torino|fourth|2024-12-31 23:59:59\n";

constexpr const char* kSelectAll =
    "open database demo; select id, reading, town, note, seen from meters order by id into c for extract;";

// The same cursor again, in a session whose database is open already.
constexpr const char* kSelectIds = "select id from meters order by id into c for extract;";

using dataserver::testing::Transport;

class XclEndToEnd : public ::testing::TestWithParam<Transport> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(dataserver::load_fixture_into(folders_.dir(), "demo", kFixture, "op1", &error)) << error;
    ASSERT_TRUE(folders_.serve(GetParam(), true)) << "the server did not start";
    ASSERT_EQ(CLInit(&h_, "Acqua", "op1", "pw1", ""), 0);
  }
  void TearDown() override {
    if (h_) CLEnd(h_);
  }

  // Starts a program; the cursor calls run it to its end themselves.
  void start(const std::string& text) {
    ASSERT_EQ(CLSend(h_, text.c_str(), -1), 0);
    ASSERT_EQ(CLExec(h_), 0) << message();
  }

  // Runs a program to its end, its output unread.
  void run(const std::string& text) {
    start(text);
    uint16_t type = 65535, length = 0, scale = 0, flags = 0;
    int16_t r = 0;
    while ((r = CLGetItem(h_, -1, &type, &length, &scale, &flags, nullptr)) == 0 || r == 1) {
    }
    ASSERT_EQ(r, CL_ENDED) << message();
  }

  std::string message() {
    int32_t code = 0, code2 = 0;
    char t1[64], t2[64], msg[256];
    CLGetErr(h_, &code, &code2, t1, t2, msg);
    return msg;
  }

  XclCursorId cursor(const std::string& program, const char* name = "c") {
    start(program);
    XclCursorId id = 0;
    EXPECT_EQ(XCLGetCursorID(h_, name, &id, XCL_NO_LIMIT), 0) << codes().first;
    return id;
  }

  std::pair<int, int> codes() {
    int32_t code = 0, code2 = 0;
    char t1[64], t2[64], msg[256];
    CLGetErr(h_, &code, &code2, t1, t2, msg);
    return {code, code2};
  }

  dataserver::testing::ClientFolders folders_;
  CLHandle h_ = 0;
};

TEST_P(XclEndToEnd, CursorAndColumnDescriptions) {
  const XclCursorId id = cursor(kSelectAll);
  XclCursorDescription d{};
  ASSERT_EQ(XCLCursorInfo(h_, id, &d), 0);
  EXPECT_STREQ(d.name, "c");
  EXPECT_EQ(d.rows, 4);
  EXPECT_EQ(d.columns, 5);
  EXPECT_EQ(d.mode, XCL_MODE_SCROLLING);

  struct Case {
    int column;
    const char* name;
    uint16_t type;
    uint32_t length;
    uint16_t scale;
  } cases[] = {
      {1, "id", kDalInteger, 4, 0},
      {2, "reading", kDalDecimal, 5, 2},
      {3, "town", kDalChar, 10, 0},
      {4, "note", kDalVarchar, 20, 0},
      {5, "seen", kDalTimestamp, 8, 0},
  };
  for (const Case& c : cases) {
    XclColumnType type{};
    XclColumnDescription description;
    std::memset(&description, 0x55, sizeof description);
    ASSERT_EQ(XCLColumnInfo(h_, id, c.column, &type, &description), 0) << c.name;
    EXPECT_STREQ(description.name, c.name);
    EXPECT_EQ(type.type, c.type) << c.name;
    EXPECT_EQ(type.length, c.length) << c.name;
    EXPECT_EQ(type.scale, c.scale) << c.name;
    EXPECT_GT(description.display_width, 0) << c.name;
    EXPECT_EQ(description.reserved[0], 0xFF);
    EXPECT_EQ(description.text1[0], 0);
    EXPECT_EQ(description.text1[1], 0x55) << "only the first byte of each text is written";
  }
  for (int column : {0, 6}) {
    EXPECT_EQ(XCLColumnInfo(h_, id, column, nullptr, nullptr), -1);
    EXPECT_EQ(codes().first, brenvox::err::kColumnOutOfRange);
  }
}

TEST_P(XclEndToEnd, ArrayFetchWithConversionsAndIndicators) {
  const XclCursorId id = cursor(kSelectAll);
  char ids[3][6], readings[3][7], towns[3][4], notes[3][8];
  int16_t id_len[3], reading_len[3], note_len[3];
  const XclTypeDescriptor id_text{6, kDalChar, 0, {}};
  const XclTypeDescriptor reading_text{7, kDalChar, 0, {}};
  const XclTypeDescriptor town_text{4, kDalChar, 0, {}};
  const XclTypeDescriptor note_text{8, kDalChar, 0, {}};
  ASSERT_EQ(XCLBindColumn(h_, id, 1, &id_text, ids, sizeof ids[0], id_len, 2, sizeof id_len[0]), 0);
  ASSERT_EQ(XCLBindColumn(h_, id, 2, &reading_text, readings, sizeof readings[0], reading_len, 2, 2), 0);
  ASSERT_EQ(XCLBindColumn(h_, id, 3, &town_text, towns, sizeof towns[0], nullptr, 0, 0), 0);
  ASSERT_EQ(XCLBindColumn(h_, id, 4, &note_text, notes, sizeof notes[0], note_len, 2, 2), 0);

  int32_t rows = 3, status = -7;
  ASSERT_EQ(XCLFetchRow(h_, id, &rows, XCL_NEXT, &status, XCL_NO_LIMIT), 0) << codes().first;
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(status, 1) << "\"Milano\" in four characters is truncated";
  EXPECT_EQ(std::string(ids[0], 6), "     1");
  EXPECT_EQ(std::string(ids[2], 6), "     3");
  EXPECT_EQ(id_len[0], 1);
  EXPECT_EQ(std::string(readings[0], 7), "   12.5");
  EXPECT_EQ(std::string(readings[1], 7), "  -3.25");
  EXPECT_EQ(reading_len[2], -1) << "NULL";
  EXPECT_EQ(std::string(towns[0], 4), "Mila");
  EXPECT_EQ(std::string(towns[1], 4), "Roma");
  // The padding covers the bytes produced; the rest stays as the
  // conversion leaves it, and the indicator tells the length.
  EXPECT_EQ(std::string(notes[0], 5), "first");
  EXPECT_EQ(note_len[0], 5);
  EXPECT_EQ(note_len[1], -1);

  // The next call starts from the bound addresses again. Three wanted,
  // one left.
  rows = 3;
  ASSERT_EQ(XCLFetchRow(h_, id, &rows, XCL_NEXT, &status, XCL_NO_LIMIT), 0);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(std::string(ids[0], 6), "     4");
  rows = 3;
  EXPECT_EQ(XCLFetchRow(h_, id, &rows, XCL_NEXT, nullptr, XCL_NO_LIMIT), XCL_END_OF_ROWS);
  EXPECT_EQ(rows, 0);

  // Unbound buffers: rows are consumed and counted, nothing is written.
  ASSERT_EQ(XCLSetCursorID(h_, id, XCL_UNBIND_BUFFERS), 0);
  std::memset(ids, '*', sizeof ids);
  rows = 2;
  ASSERT_EQ(XCLFetchRow(h_, id, &rows, XCL_FIRST, nullptr, XCL_NO_LIMIT), 0);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(ids[0][0], '*');

  // A number does not fit a text too narrow for it: the fetch fails.
  const XclTypeDescriptor narrow{3, kDalChar, 0, {}};
  ASSERT_EQ(XCLBindColumn(h_, id, 2, &narrow, readings, sizeof readings[0], nullptr, 0, 0), 0);
  rows = 1;
  EXPECT_EQ(XCLFetchRow(h_, id, &rows, XCL_FIRST, nullptr, XCL_NO_LIMIT), -1);
  EXPECT_EQ(codes().first, brenvox::err::kSizeOverflowInConversion);
}

TEST_P(XclEndToEnd, PointerArraysAndIndicatorWidths) {
  const XclCursorId id = cursor(kSelectAll);
  int32_t a = 0, b = 0, c = 0;
  int32_t* places[3] = {&a, &b, &c};
  uint8_t null_flags[3] = {0, 0, 0};
  EXPECT_EQ(XCLBindColumn(h_, id, 1, nullptr, places, XCL_POINTER_ARRAY, null_flags, 3, 1), -1);
  EXPECT_EQ(codes().first, brenvox::err::kIndicatorWidth);
  ASSERT_EQ(XCLBindColumn(h_, id, 1, nullptr, places, XCL_POINTER_ARRAY, nullptr, 0, 0), 0);
  ASSERT_EQ(XCLBindColumn(h_, id, 2, nullptr, nullptr, 0, nullptr, 0, 0), 0);
  char readings[3][5];
  ASSERT_EQ(XCLBindColumn(h_, id, 2, nullptr, readings, 5, null_flags, 1, 1), 0);
  int32_t rows = 3;
  ASSERT_EQ(XCLFetchRow(h_, id, &rows, XCL_NEXT, nullptr, XCL_NO_LIMIT), 0) << codes().first;
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(null_flags[0], 5);
  EXPECT_EQ(null_flags[2], 0xFF);
  // No room for a row: nothing is read or written.
  rows = 0;
  ASSERT_EQ(XCLFetchRow(h_, id, &rows, XCL_NEXT, nullptr, XCL_NO_LIMIT), 0);
  EXPECT_EQ(rows, 0);
  int32_t row = 0;
  ASSERT_EQ(XCLGetCursorPosition(h_, id, &row), 0);
  EXPECT_EQ(row, 3);
}

// Each fetch writes from the bound addresses on, whatever earlier calls
// delivered: one row a call lands in the first slot every time and leaves
// the rest of the caller's array alone.
TEST_P(XclEndToEnd, EachFetchStartsFromTheBoundAddresses) {
  struct Case {
    const char* name;
    bool pointer_array;
    int indicator_width;
  } cases[] = {
      {"strided slots", false, 0},
      {"strided slots with indicators", false, 4},
      {"pointer array", true, 0},
  };
  run("open database demo;");
  for (const Case& c : cases) {
    const XclCursorId id = cursor(kSelectIds);
    int32_t slots[4] = {0, 0, 0, 0};
    int32_t* places[4] = {&slots[0], &slots[1], &slots[2], &slots[3]};
    int32_t lengths[4] = {0, 0, 0, 0};
    void* buffer = c.pointer_array ? static_cast<void*>(places) : static_cast<void*>(slots);
    const int32_t stride = c.pointer_array ? XCL_POINTER_ARRAY : static_cast<int32_t>(sizeof slots[0]);
    void* indicator = c.indicator_width ? lengths : nullptr;
    ASSERT_EQ(XCLBindColumn(h_, id, 1, nullptr, buffer, stride, indicator, c.indicator_width, sizeof lengths[0]), 0);
    for (int call = 1; call <= 3; ++call) {
      int32_t rows = 1;
      ASSERT_EQ(XCLFetchRow(h_, id, &rows, XCL_NEXT, nullptr, XCL_NO_LIMIT), 0) << c.name << codes().first;
      ASSERT_EQ(rows, 1) << c.name;
      EXPECT_EQ(slots[0], call) << c.name;
    }
    EXPECT_EQ(slots[1], 0) << c.name;
    EXPECT_EQ(slots[2], 0) << c.name;
    EXPECT_EQ(slots[3], 0) << c.name;
    if (c.indicator_width) {
      EXPECT_EQ(lengths[0], 4) << c.name;
      EXPECT_EQ(lengths[1], 0) << c.name;
    }
  }
}

// A refused binding leaves the column's earlier binding in place.
TEST_P(XclEndToEnd, ARefusedBindingKeepsTheEarlierOne) {
  const XclTypeDescriptor unconvertible{4, kUnknownType, 0, {}};
  int32_t bound = 0, other = -1;
  uint8_t flags = 0;
  struct Case {
    const char* name;
    const XclTypeDescriptor* descriptor;
    int indicator_width;
    int code;
  } cases[] = {
      {"indicator width", nullptr, 3, brenvox::err::kIndicatorWidth},
      {"no conversion to the type", &unconvertible, 0, brenvox::err::kItemNotInputType},
  };
  run("open database demo;");
  for (const Case& c : cases) {
    const XclCursorId id = cursor(kSelectIds);
    ASSERT_EQ(XCLBindColumn(h_, id, 1, nullptr, &bound, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(XCLBindColumn(h_, id, 1, c.descriptor, &other, 0, &flags, c.indicator_width, 1), -1) << c.name;
    EXPECT_EQ(codes().first, c.code) << c.name;
    int32_t rows = 2;
    ASSERT_EQ(XCLFetchRow(h_, id, &rows, XCL_NEXT, nullptr, XCL_NO_LIMIT), 0) << c.name << codes().first;
    EXPECT_EQ(bound, 2) << c.name;
    EXPECT_EQ(other, -1) << c.name;
  }
}

// The print-control parameters read when a column is bound: TIMESTAMP
// halves exchanged (4 = 0, the default) and packed decimals with a
// trailing sign (6 = 1, the default).
TEST_P(XclEndToEnd, TimestampAndPackedDecimalOptions) {
  const XclCursorId id = cursor(kSelectAll);
  uint8_t swapped[8], reading_trailing[5];
  ASSERT_EQ(XCLBindColumn(h_, id, 5, nullptr, swapped, 8, nullptr, 0, 0), 0);
  ASSERT_EQ(XCLBindColumn(h_, id, 2, nullptr, reading_trailing, 5, nullptr, 0, 0), 0);
  int32_t rows = 1;
  ASSERT_EQ(XCLFetchRow(h_, id, &rows, 2, nullptr, XCL_NO_LIMIT), 0) << codes().first;

  run("varduneCtl 4 = 1; varduneCtl 6 = 0;");
  uint8_t plain[8], reading_engine[5];
  ASSERT_EQ(XCLBindColumn(h_, id, 5, nullptr, plain, 8, nullptr, 0, 0), 0);
  ASSERT_EQ(XCLBindColumn(h_, id, 2, nullptr, reading_engine, 5, nullptr, 0, 0), 0);
  rows = 1;
  ASSERT_EQ(XCLFetchRow(h_, id, &rows, 2, nullptr, XCL_NO_LIMIT), 0) << codes().first;
  EXPECT_EQ(std::memcmp(swapped, plain + 4, 4), 0);
  EXPECT_EQ(std::memcmp(swapped + 4, plain, 4), 0);
  // -3.25: the engine keeps 9s complement with a leading sign digit; the
  // caller's form is the magnitude with a trailing D.
  const uint8_t trailing[5] = {0x00, 0x00, 0x00, 0x32, 0x5D};
  EXPECT_EQ(std::memcmp(reading_trailing, trailing, 5), 0);
  EXPECT_EQ(reading_engine[0] >> 4, 9);
}

TEST_P(XclEndToEnd, PositionsOnScrollingAndForwardOnlyCursors) {
  const XclCursorId scrolling = cursor(kSelectAll);
  int32_t value = 0, row = -1;
  ASSERT_EQ(XCLBindColumn(h_, scrolling, 1, nullptr, &value, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(XCLSetCursorPosition(h_, scrolling, 3), 0);
  ASSERT_EQ(XCLGetCursorPosition(h_, scrolling, &row), 0);
  EXPECT_EQ(row, 3);
  int32_t rows = 1;
  ASSERT_EQ(XCLFetchRow(h_, scrolling, &rows, XCL_NEXT, nullptr, XCL_NO_LIMIT), 0);
  EXPECT_EQ(value, 4);
  ASSERT_EQ(XCLFetchRow(h_, scrolling, &rows, 2, nullptr, XCL_NO_LIMIT), 0);
  EXPECT_EQ(value, 2);
  ASSERT_EQ(XCLFetchRow(h_, scrolling, &rows, XCL_FIRST, nullptr, XCL_NO_LIMIT), 0);
  EXPECT_EQ(value, 1);

  const XclCursorId forward = cursor("select id from meters order by id into f;", "f");
  XclCursorDescription d{};
  ASSERT_EQ(XCLCursorInfo(h_, forward, &d), 0);
  EXPECT_EQ(d.mode, XCL_MODE_FORWARD_ONLY);
  EXPECT_EQ(XCLSetCursorPosition(h_, forward, 2), -1);
  EXPECT_EQ(codes().first, brenvox::err::kMotionNotSupported);
  EXPECT_EQ(XCLFetchRow(h_, forward, &rows, 2, nullptr, XCL_NO_LIMIT), -1);
  EXPECT_EQ(codes().first, brenvox::err::kMotionNotSupported);
  ASSERT_EQ(XCLBindColumn(h_, forward, 1, nullptr, &value, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(XCLFetchRow(h_, forward, &rows, XCL_NEXT, nullptr, XCL_NO_LIMIT), 0);
  EXPECT_EQ(value, 1);
}

TEST_P(XclEndToEnd, StaleIdsAndRefusedRequests) {
  const XclCursorId first = cursor(kSelectAll);
  EXPECT_EQ(XCLSetCursorID(h_, first, 9), -1);
  EXPECT_EQ(codes().first, brenvox::err::kUnknownAction);
  ASSERT_EQ(XCLSetCursorID(h_, first, XCL_FREE_CURSOR), 0);
  XclCursorDescription d{};
  EXPECT_EQ(XCLCursorInfo(h_, first, &d), -1);
  EXPECT_EQ(codes().first, kInvalidCursorId);
  // The slot is used again under a new check number.
  const XclCursorId second = cursor("integer n = 1;");
  EXPECT_EQ(second & 0xFFFF, first & 0xFFFF);
  EXPECT_NE(second, first);
  EXPECT_EQ(XCLFetchRow(h_, first, nullptr, XCL_NEXT, nullptr, XCL_NO_LIMIT), -1);
  EXPECT_EQ(codes().first, kInvalidCursorId);

  // A program whose output is unread answers as the item call does.
  start("print 'waiting';");
  XclCursorId id = 0;
  EXPECT_EQ(XCLGetCursorID(h_, "c", &id, XCL_NO_LIMIT), 0) << "an item waits";
  char text[16];
  uint16_t type = 64, length = 10, scale = 0, flags = 0;
  ASSERT_EQ(CLGetItem(h_, -1, &type, &length, &scale, &flags, text), 0);

  struct Case {
    const char* program;
    const char* name;
    int code;
  } cases[] = {
      {"integer n = 1;", "nothing", brenvox::err::kNoSuchSymbol},
      {"integer n = 1;", "n", brenvox::err::kSymbolNotCursor},
      {"deselect c;", "c", brenvox::err::kCursorInactive},
  };
  for (const Case& c : cases) {
    start(c.program);
    EXPECT_EQ(XCLGetCursorID(h_, c.name, &id, XCL_NO_LIMIT), -1) << c.program;
    EXPECT_EQ(codes().first, c.code) << c.program;
  }
  EXPECT_EQ(XCLCursorInfo(h_ + 0x100000, second, &d), -1);
}

TEST_P(XclEndToEnd, CallerConversionRoutines) {
  XclConversionRoutine tag = integer_as_tag, refuse = refusing_routine, engine = integer_through_engine;
  ASSERT_EQ(XCLSetConvert(h_, XCL_CONVERT_REGISTER, kDalInteger, kTagType, &tag), 0);
  ASSERT_EQ(XCLSetConvert(h_, XCL_CONVERT_REGISTER, kDalDecimal, kTagType, &tag), 0);
  ASSERT_EQ(XCLSetConvert(h_, XCL_CONVERT_REGISTER, kDalInteger, kRefusedType, &refuse), 0);
  ASSERT_EQ(XCLSetConvert(h_, XCL_CONVERT_REGISTER, kDalInteger, kEngineType, &engine), 0);
  const XclCursorId id = cursor(kSelectAll);
  char tags[3][8];
  uint32_t tag_len[3];
  char nulls[3][8];
  uint32_t null_len[3];
  const XclTypeDescriptor tagged{8, kTagType, 0, {}};
  ASSERT_EQ(XCLBindColumn(h_, id, 1, &tagged, tags, 8, tag_len, 4, 4), 0);
  ASSERT_EQ(XCLBindColumn(h_, id, 2, &tagged, nulls, 8, null_len, 4, 4), 0);
  int32_t rows = 3;
  ASSERT_EQ(XCLFetchRow(h_, id, &rows, XCL_NEXT, nullptr, XCL_NO_LIMIT), 0) << codes().first;
  EXPECT_EQ(std::string(tags[1], tag_len[1]), "#2");
  EXPECT_EQ(null_len[2], UINT32_MAX) << "a NULL's length is -1";
  EXPECT_EQ(std::string(nulls[2], 4), "none") << "the routine saw the NULL";

  char text[6];
  const XclTypeDescriptor through_engine{6, kEngineType, 0, {}};
  ASSERT_EQ(XCLBindColumn(h_, id, 1, &through_engine, text, 6, nullptr, 0, 0), 0);
  ASSERT_EQ(XCLBindColumn(h_, id, 2, nullptr, nullptr, 0, nullptr, 0, 0), 0);
  rows = 1;
  ASSERT_EQ(XCLFetchRow(h_, id, &rows, XCL_NEXT, nullptr, XCL_NO_LIMIT), 0) << codes().first;
  EXPECT_EQ(std::string(text, 6), "     4");

  const XclTypeDescriptor refused{8, kRefusedType, 0, {}};
  ASSERT_EQ(XCLBindColumn(h_, id, 1, &refused, tags, 8, nullptr, 0, 0), 0);
  rows = 1;
  EXPECT_EQ(XCLFetchRow(h_, id, &rows, XCL_FIRST, nullptr, XCL_NO_LIMIT), -1);
  EXPECT_EQ(codes(), std::make_pair(REFUSING_ROUTINE_CODE, XCL_ERR_USER_CONVERSION));
}

// A cursor whose rows come from the server a page at a time: the fetch
// runs the program that asks for the next page.
TEST_P(XclEndToEnd, RowsOfAnOpenStatementComePageByPage) {
  const XclCursorId id = cursor("execute reply_test('block', 'p', 'pages');", "p");
  int32_t value = 0;
  ASSERT_EQ(XCLBindColumn(h_, id, 1, nullptr, &value, 0, nullptr, 0, 0), 0);
  std::string seen;
  for (;;) {
    int32_t rows = 1;
    const int16_t r = XCLFetchRow(h_, id, &rows, XCL_NEXT, nullptr, XCL_NO_LIMIT);
    if (r != 0) {
      EXPECT_EQ(r, XCL_END_OF_ROWS) << codes().first;
      break;
    }
    seen += std::to_string(value);
  }
  EXPECT_EQ(seen, "1234");

  // Without waiting: a call that must ask for rows starts the request and
  // answers -5; the next call runs that program first. No row is lost.
  const XclCursorId eager = cursor("execute reply_test('block', 'q', 'pages');", "q");
  ASSERT_EQ(XCLBindColumn(h_, eager, 1, nullptr, &value, 0, nullptr, 0, 0), 0);
  seen.clear();
  int not_in_time = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    int32_t rows = 1;
    const int16_t r = XCLFetchRow(h_, eager, &rows, XCL_NEXT, nullptr, XCL_NO_WAIT);
    if (r == kNotInTime) {
      ++not_in_time;
      continue;
    }
    if (r != 0) {
      EXPECT_EQ(r, XCL_END_OF_ROWS) << codes().first;
      break;
    }
    seen += std::to_string(value);
  }
  EXPECT_EQ(seen, "1234");
  EXPECT_GT(not_in_time, 0);

  // Rows that only the variable could bring: once the variable lets its
  // cursor go, the fetch refuses instead of waiting for them.
  const XclCursorId old = cursor("execute reply_test('block', 'p', 'pages');", "p");
  ASSERT_EQ(XCLBindColumn(h_, old, 1, nullptr, &value, 0, nullptr, 0, 0), 0);
  run("deselect p;");
  int32_t rows = 3;
  EXPECT_EQ(XCLFetchRow(h_, old, &rows, XCL_NEXT, nullptr, XCL_NO_LIMIT), -1);
  EXPECT_EQ(codes().first, brenvox::err::kCursorInactive);
}

TEST_P(XclEndToEnd, PrintedCursorsArriveAsIds) {
  start(std::string("varduneCtl 15 = 1; ") + kSelectAll + " print c;");
  XclCursorId id = 0;
  uint16_t type = 64, length = sizeof id, scale = 0, flags = 0;
  ASSERT_EQ(CLGetItem(h_, -1, &type, &length, &scale, &flags, &id), 0) << codes().first;
  EXPECT_EQ(type, 16);
  EXPECT_EQ(length, sizeof id);
  XclCursorDescription d{};
  ASSERT_EQ(XCLCursorInfo(h_, id, &d), 0);
  EXPECT_STREQ(d.name, "?");
  int32_t value = 0, rows = 1;
  ASSERT_EQ(XCLBindColumn(h_, id, 1, nullptr, &value, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(XCLFetchRow(h_, id, &rows, XCL_NEXT, nullptr, XCL_NO_LIMIT), 0) << codes().first;
  EXPECT_EQ(value, 1);

  start("varduneCtl 15 = 0; select id from meters into c for extract; print c;");
  ASSERT_EQ(CLGetItem(h_, -1, &type, &length, &scale, &flags, &id), -1) << "cursor output is off by default";
}

// A printed cursor has no variable of its own, yet its rows still on the
// server come when fetched: while the program's variable holds the cursor,
// after the variable let it go, and one page at a time without waiting.
TEST_P(XclEndToEnd, PrintedCursorsAskForTheirRows) {
  const auto printed = [&](const char* name) {
    start(std::string("varduneCtl 15 = 1; execute reply_test('block', '") + name + "', 'pages'); print " + name + ";");
    XclCursorId id = 0;
    uint16_t type = 64, length = sizeof id, scale = 0, flags = 0;
    EXPECT_EQ(CLGetItem(h_, -1, &type, &length, &scale, &flags, &id), 0) << codes().first;
    EXPECT_EQ(type, 16);
    return id;
  };
  const auto fetch_all = [&](XclCursorId id, int16_t wait) {
    int32_t value = 0;
    EXPECT_EQ(XCLBindColumn(h_, id, 1, nullptr, &value, 0, nullptr, 0, 0), 0);
    std::string seen;
    for (int attempt = 0; attempt < 1000; ++attempt) {
      int32_t rows = 1;
      const int16_t r = XCLFetchRow(h_, id, &rows, XCL_NEXT, nullptr, wait);
      if (r == kNotInTime) continue;
      if (r != 0) {
        EXPECT_EQ(r, XCL_END_OF_ROWS) << codes().first;
        break;
      }
      seen += std::to_string(value);
    }
    return seen;
  };

  EXPECT_EQ(fetch_all(printed("p"), XCL_NO_LIMIT), "1234");

  const XclCursorId orphan = printed("q");
  run("deselect q;");
  EXPECT_EQ(fetch_all(orphan, XCL_NO_LIMIT), "1234");

  const XclCursorId eager = printed("r");
  EXPECT_EQ(fetch_all(eager, XCL_NO_WAIT), "1234");

  // Once their ids are let go, the session goes on.
  for (const XclCursorId id : {eager, orphan}) EXPECT_EQ(XCLSetCursorID(h_, id, 0), 0);
  run(kSelectAll);
}

INSTANTIATE_TEST_SUITE_P(Transports, XclEndToEnd, ::testing::Values(Transport::inprocess, Transport::tcp),
                         dataserver::testing::transport_test_name);

}  // namespace
