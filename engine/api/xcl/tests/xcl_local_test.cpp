// The cursor API's calls that need no dataserver, through the shared
// library's exports: XCLConvert over a table of conversions, the registry
// of the caller's routines, the API log calls and invalid handles.
#include <brenvox/xcl.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/cl/tests/api_fixture.h"
#include "engine/api/xcl/tests/user_routines.h"
#include "engine/base/error_codes.h"

namespace {

// These codes go into the 16-bit type field of the descriptors below, whose first three members
// are length, type and scale.
constexpr int16_t kBoolean = 1, kSmallint = 2, kInteger = 3, kFloat = 5, kTimestamp = 8, kChar = 9,
                  kVarchar = 12, kCursor = 16, kTinyint = 20;
// This lies above the range of built-in type codes, so a conversion to it can succeed only through
// a routine registered for the pair. The registry test relies on that once it has removed the
// routine.
constexpr int16_t kTagType = 200;

// Copies the bytes as they lie in memory, so sources and expected values share the host's byte
// order.
std::vector<uint8_t> bytes_of(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  return {b, b + n};
}
// The argument's type fixes the number of bytes, which is why callers spell out int32_t{42} or
// int16_t{-7}: 4 bytes and 2.
template <typename T>
std::vector<uint8_t> bytes_of(T v) {
  return bytes_of(&v, sizeof v);
}
// Holds the characters only, with no terminator.
std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

class XclLocal : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    h_ = open_session();
  }
  // Reads back the two codes recorded for a handle. Handle 0 serves for errors that have no
  // session to be recorded in. Both codes start at 0, so a call that fills in nothing yields {0,
  // 0}.
  std::pair<int, int> codes(CLHandle h) {
    int32_t code = 0, code2 = 0;
    char t1[64], t2[64], msg[256];
    CLGetErr(h, &code, &code2, t1, t2, msg);
    return {code, code2};
  }
  CLHandle h_ = 0;
};

TEST_F(XclLocal, ConvertsAsAFetchWould) {
  const int16_t ts_words[4] = {1, 2, 3, 4};
  // One row per conversion. A row with result -1 leaves expected empty and length 0, as neither is
  // looked at after a failure.
  struct Case {
    const char* what;
    XclTypeDescriptor from;
    std::vector<uint8_t> source;
    XclTypeDescriptor to;
    int16_t result;
    std::vector<uint8_t> expected;  // the target's first bytes
    // Can be smaller than the target, since leading blanks are not counted: 42 in a char of 6
    // gives four blanks and "42", with length 2.
    uint32_t length;
  } cases[] = {
      {"integer to char", {4, kInteger, 0, {}}, bytes_of(int32_t{42}), {6, kChar, 0, {}}, 0, text("    42"), 2},
      {"char to integer", {2, kChar, 0, {}}, text("17"), {4, kInteger, 0, {}}, 0, bytes_of(int32_t{17}), 4},
      {"smallint to integer", {2, kSmallint, 0, {}}, bytes_of(int16_t{-7}), {4, kInteger, 0, {}}, 0,
       bytes_of(int32_t{-7}), 4},
      {"float to char", {8, kFloat, 0, {}}, bytes_of(2.5), {12, kChar, 0, {}}, 0, text("     2.5E+00"), 7},
      {"integer to float", {4, kInteger, 0, {}}, bytes_of(int32_t{3}), {8, kFloat, 0, {}}, 0, bytes_of(3.0), 8},
      {"truncated text is no failure", {6, kChar, 0, {}}, text("abcdef"), {3, kChar, 0, {}}, 0, text("abc"), 3},
      {"varchar to char", {3, kVarchar, 0, {}}, {3, 0, 'x', 'y', 'z'}, {3, kChar, 0, {}}, 0, text("xyz"), 3},
      {"timestamp to timestamp keeps its layout", {8, kTimestamp, 0, {}}, bytes_of(ts_words, 8),
       {8, kTimestamp, 0, {}}, 0, bytes_of(ts_words, 8), 8},
      {"integer beyond tinyint", {4, kInteger, 0, {}}, bytes_of(int32_t{300}), {1, kTinyint, 0, {}}, -1, {}, 0},
      {"type 0", {4, 0, 0, {}}, bytes_of(int32_t{1}), {4, kInteger, 0, {}}, -1, {}, 0},
      {"type above 65", {4, kInteger, 0, {}}, bytes_of(int32_t{1}), {4, 66, 0, {}}, -1, {}, 0},
      {"cursor", {4, kCursor, 0, {}}, bytes_of(int32_t{1}), {4, kChar, 0, {}}, -1, {}, 0},
      {"integer to boolean", {4, kInteger, 0, {}}, bytes_of(int32_t{1}), {1, kBoolean, 0, {}}, 0, {1}, 1},
  };
  for (const Case& c : cases) {
    uint8_t target[16];
    // The filler makes a byte that the conversion left unwritten differ from the expected one.
    std::memset(target, 0xEE, sizeof target);
    uint32_t length = 0;
    const int16_t r = XCLConvert(h_, c.source.data(), &c.from, target, &c.to, &length);
    EXPECT_EQ(r, c.result) << c.what << ": " << codes(h_).first;
    if (r != 0) continue;
    EXPECT_EQ(std::vector<uint8_t>(target, target + c.expected.size()), c.expected) << c.what;
    EXPECT_EQ(length, c.length) << c.what;
  }
  // The failures record their codes.
  const XclTypeDescriptor integer{4, kInteger, 0, {}}, tiny{1, kTinyint, 0, {}}, cursor{4, kCursor, 0, {}};
  // 300 is above 255, the most a single byte can hold, so the tinyint target overflows. The calls
  // below also pass no length pointer, which is allowed.
  const int32_t big = 300;
  uint8_t target[8];
  EXPECT_EQ(XCLConvert(h_, &big, &integer, target, &tiny, nullptr), -1);
  EXPECT_EQ(codes(h_).first, brenvox::err::kSizeOverflowInConversion);
  EXPECT_EQ(XCLConvert(h_, &big, &cursor, target, &integer, nullptr), -1);
  EXPECT_EQ(codes(h_).first, brenvox::err::kItemNotInputType);
  // A NULL source is converted to nothing.
  std::memset(target, 0xEE, sizeof target);
  EXPECT_EQ(XCLConvert(h_, nullptr, &integer, target, &integer, nullptr), 0);
  // The filler is still there: a result of 0 does not by itself mean that the target was written.
  EXPECT_EQ(target[0], 0xEE);
}

TEST_F(XclLocal, RegistryOfCallerRoutines) {
  // Routines are handed over through a pointer to the variable holding them, and XCL_CONVERT_GET
  // writes its answer through the same parameter.
  XclConversionRoutine tag = integer_as_tag, refuse = refusing_routine, found = nullptr;
  ASSERT_EQ(XCLSetConvert(h_, XCL_CONVERT_REGISTER, kInteger, kTagType, &refuse), 0);
  ASSERT_EQ(XCLSetConvert(h_, XCL_CONVERT_REGISTER, kInteger, kTagType, &tag), 0);
  ASSERT_EQ(XCLSetConvert(h_, XCL_CONVERT_GET, kInteger, kTagType, &found), 0);
  EXPECT_EQ(found, tag) << "the second registration replaces the first";

  const XclTypeDescriptor integer{4, kInteger, 0, {}}, tagged{8, kTagType, 0, {}};
  const int32_t value = 12;
  char target[8];
  uint32_t length = 0;
  ASSERT_EQ(XCLConvert(h_, &value, &integer, target, &tagged, &length), 0);
  // The string is built from the returned length, 3 for "#12", so the routine need not write a
  // terminator.
  EXPECT_EQ(std::string(target, length), "#12");
  ASSERT_EQ(XCLConvert(h_, nullptr, &integer, target, &tagged, &length), 0);
  EXPECT_EQ(std::string(target, length), "none") << "a routine sees NULLs too";

  ASSERT_EQ(XCLSetConvert(h_, XCL_CONVERT_REGISTER, kInteger, kTagType, &refuse), 0);
  EXPECT_EQ(XCLConvert(h_, &value, &integer, target, &tagged, &length), -1);
  // A routine's refusal fills both codes: the first is the routine's own, the second marks a
  // failed user conversion.
  EXPECT_EQ(codes(h_), std::make_pair(REFUSING_ROUTINE_CODE, XCL_ERR_USER_CONVERSION));

  ASSERT_EQ(XCLSetConvert(h_, XCL_CONVERT_REMOVE, kInteger, kTagType, nullptr), 0);
  // Preset to a non-null routine, so the check for nullptr passes only if XCL_CONVERT_GET really
  // overwrites it.
  found = tag;
  ASSERT_EQ(XCLSetConvert(h_, XCL_CONVERT_GET, kInteger, kTagType, &found), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(XCLConvert(h_, &value, &integer, target, &tagged, &length), -1) << "no routine, no matrix cell";
  EXPECT_EQ(codes(h_).first, brenvox::err::kItemNotInputType);

  EXPECT_EQ(XCLSetConvert(h_, 9, kInteger, kTagType, &tag), -1);
  EXPECT_EQ(codes(h_).first, brenvox::err::kUnknownAction);
  EXPECT_EQ(XCLSetConvert(h_, XCL_CONVERT_REGISTER, kInteger, -1, &tag), -1);
}

// The log calls write into the session's API log among what CLSend logs.
TEST_F(XclLocal, LogCallsWriteTheSessionLog) {
  ASSERT_EQ(XCLStartLogging(h_, "calls.log"), 0);
  XCLLogStr(h_, "/* from the caller */", 1);
  ASSERT_EQ(CLSend(h_, "print 1;", -1), 0);
  XCLLogStr(h_, "", 1);
  // Logging ends before the file is read, and the string sent after this point must not show up in
  // it.
  XCLStopLogging(h_);
  XCLLogStr(h_, "/* after the end */", 1);
  std::ifstream in("calls.log");
  std::stringstream all;
  all << in.rdbuf();
  const std::string log = all.str();
  EXPECT_NE(log.find("LOG INITIALIZED"), std::string::npos) << log;
  // Searching for both texts as one string proves their order and that nothing was logged between
  // them.
  EXPECT_NE(log.find("/* from the caller */\nprint 1;\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("after the end"), std::string::npos) << log;

  EXPECT_EQ(XCLStartLogging(h_, "no/such/folder/calls.log"), -1);
  EXPECT_EQ(codes(h_).first, brenvox::err::kCannotExecuteFile);
}

TEST_F(XclLocal, InvalidSessionHandles) {
  // An offset from the live handle gives a value that differs from it and names no open session.
  const CLHandle stranger = h_ + 0x10000;
  XclCursorDescription d{};
  EXPECT_EQ(XCLCursorInfo(stranger, 1, &d), -1);
  EXPECT_EQ(codes(0).first, brenvox::err::kInvalidSession);
  XCLLogStr(stranger, "nothing", 1);
  EXPECT_EQ(codes(0).first, brenvox::err::kInvalidSession);
  EXPECT_EQ(XCLSetMessageCallback(stranger, nullptr, nullptr), -1);
  // The same null arguments succeed on the live session, so the failure above comes from the
  // handle alone.
  EXPECT_EQ(XCLSetMessageCallback(h_, nullptr, nullptr), 0);
}

}  // namespace
