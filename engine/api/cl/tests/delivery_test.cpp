#include <cstring>

#include "engine/api/cl/tests/api_fixture.h"

namespace {

using Delivery = ApiTest;

struct Item {
  int16_t result;
  uint16_t type, length, scale, flags;
  std::vector<uint8_t> bytes;
};

// Reads the next item into a buffer of size bytes (plus guard bytes).
Item read_item(CLHandle h, uint16_t size, uint16_t requested = 64) {
  std::vector<uint8_t> buffer(size + 8, 0xEE);
  Item it{};
  it.type = requested;
  it.length = size;
  it.result = CLGetItem(h, -1, &it.type, &it.length, &it.scale, &it.flags, buffer.data());
  it.bytes = buffer;
  return it;
}

TEST_F(Delivery, TextTerminatorsFollowControlParameter5) {
  const struct {
    int cp5;
    uint16_t size;
    uint16_t length;
    const char* text;  // bytes written, the terminator included when there is one
    size_t written;
  } cases[] = {
      {5, 10, 10, "abcdefghij\0", 11},  // terminator after the stated size
      {7, 10, 9, "abcdefghi\0", 10},    // the size counts the terminator
      {13, 10, 11, "abcdefghij\0", 11}, // the length counts it
      {4, 10, 10, "abcdefghij\0", 11},   // both bits clear: one byte more is usable
      {4, 9, 10, "abcdefghij\xEE", 11},  // and a text that fills it gets no terminator
      {5, 20, 10, "abcdefghij\0", 11},
  };
  const CLHandle h = open_session();
  for (const auto& c : cases) {
    exec(h, "vardunectl 5 = " + std::to_string(c.cp5) + "; print 'abcdefghij';");
    Item it = read_item(h, c.size);
    ASSERT_EQ(it.result, 0) << c.cp5;
    EXPECT_EQ(it.type, 12) << c.cp5;
    EXPECT_EQ(it.length, c.length) << c.cp5;
    EXPECT_EQ(std::memcmp(it.bytes.data(), c.text, c.written), 0) << c.cp5;
    EXPECT_EQ(read_item(h, 10).result, -2);
  }
}

TEST_F(Delivery, TypedItemsByPrintctl) {
  const CLHandle h = open_session();
  exec(h, "printctl 3 = 3; print 42, 'x';");
  Item it = read_item(h, 16);
  ASSERT_EQ(it.result, 0);
  EXPECT_EQ(it.type, 3);
  EXPECT_EQ(it.length, 4);
  int32_t v;
  std::memcpy(&v, it.bytes.data(), 4);
  EXPECT_EQ(v, 42);
  // Asking for another type leaves the item in place.
  it = read_item(h, 16, 5);
  EXPECT_EQ(it.result, -3);
  EXPECT_EQ(read_item(h, 16, 12).result, 0);
  exec(h, "printctl 3 = 0; print 42;");
  EXPECT_EQ(next_text(h), "42");
}

TEST_F(Delivery, NullItemsOfUnconvertedTypes) {
  const CLHandle h = open_session();
  exec(h, "printctl 9 = 9; print $NULL;");
  EXPECT_EQ(CLState(h), 1);
  Item it = read_item(h, 8);
  EXPECT_EQ(it.result, 1);
  EXPECT_EQ(it.length, 0);
  EXPECT_TRUE(it.flags & 4);
}

TEST_F(Delivery, TimestampHalvesFollowControlParameter4) {
  const uint8_t sent[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    int cp4_in, cp4_out;
    uint8_t expected[8];
  } cases[] = {
      {0, 0, {1, 2, 3, 4, 5, 6, 7, 8}},  // exchanged in and out: unchanged
      {1, 1, {1, 2, 3, 4, 5, 6, 7, 8}},
      {1, 0, {5, 6, 7, 8, 1, 2, 3, 4}},
      {0, 1, {5, 6, 7, 8, 1, 2, 3, 4}},
  };
  const CLHandle h = open_session();
  for (const auto& c : cases) {
    exec(h, "vardunectl 4 = " + std::to_string(c.cp4_in) + ";");
    EXPECT_EQ(CLState(h), -2);
    const std::string head = "printctl 8 = 8; vardunectl 4 = " + std::to_string(c.cp4_out) + "; print ";
    ASSERT_EQ(CLSend(h, head.c_str(), -1), 0);
    ASSERT_EQ(CLSendItem(h, 8, 8, 0, 0, sent), 0);
    ASSERT_EQ(CLSend(h, ";", -1), 0);
    ASSERT_EQ(CLExec(h), 0) << message(h);
    Item it = read_item(h, 8);
    ASSERT_EQ(it.result, 0);
    EXPECT_EQ(it.type, 8);
    EXPECT_EQ(std::memcmp(it.bytes.data(), c.expected, 8), 0) << c.cp4_in << c.cp4_out;
  }
}

TEST_F(Delivery, PackedDecimalSignFollowsControlParameter6) {
  // -12.5 as DECIMAL(5,1): trailing-sign form 00 12 5D.
  const uint8_t trailing[3] = {0x00, 0x12, 0x5D};
  const struct {
    int cp6_out;
    uint8_t expected[3];
  } cases[] = {
      {1, {0x00, 0x12, 0x5D}},
      {0, {0x99, 0x98, 0x75}},  // ten's complement with the sign digit 9
  };
  const CLHandle h = open_session();
  for (const auto& c : cases) {
    const std::string head = "printctl 10 = 10; vardunectl 6 = " + std::to_string(c.cp6_out) + "; print ";
    ASSERT_EQ(CLSend(h, head.c_str(), -1), 0);
    ASSERT_EQ(CLSendItem(h, 10, 5, 1, 0, trailing), 0);
    ASSERT_EQ(CLSend(h, ";", -1), 0);
    ASSERT_EQ(CLExec(h), 0) << message(h);
    Item it = read_item(h, 3);
    ASSERT_EQ(it.result, 0);
    EXPECT_EQ(it.type, 10);
    EXPECT_EQ(it.scale, 1);
    EXPECT_EQ(std::memcmp(it.bytes.data(), c.expected, 3), 0) << c.cp6_out;
    exec(h, "vardunectl 6 = 1;");
    EXPECT_EQ(CLState(h), -2);
  }
}

TEST_F(Delivery, SentItemsStandAsLiterals) {
  const CLHandle h = open_session();
  const int32_t seven = 7;
  ASSERT_EQ(CLSend(h, "print ", -1), 0);
  ASSERT_EQ(CLSendItem(h, 3, 4, 0, 0, &seven), 0);
  ASSERT_EQ(CLSend(h, " + 1, ", -1), 0);
  ASSERT_EQ(CLSendItem(h, 12, 6, 0, 0, "abc   "), 0);
  ASSERT_EQ(CLSend(h, ", ", -1), 0);
  ASSERT_EQ(CLSendItem(h, 12, 3, 0, 8, "de"), 0);  // continued in the next call
  ASSERT_EQ(CLSendItem(h, 12, 2, 0, 0, "fg"), 0);
  ASSERT_EQ(CLSend(h, ", ", -1), 0);
  ASSERT_EQ(CLSendItem(h, 10, 5, 2, 4, nullptr), 0);  // a NULL DECIMAL
  ASSERT_EQ(CLSend(h, ";", -1), 0);
  ASSERT_EQ(CLExec(h), 0) << message(h);
  EXPECT_EQ(next_text(h), "8");
  EXPECT_EQ(next_text(h), "abc");
  EXPECT_EQ(next_text(h), "defg");
  EXPECT_EQ(next_text(h), "$NULL");
  EXPECT_EQ(CLSendItem(h, 16, 4, 0, 0, &seven), -1);
  EXPECT_EQ(message(h), "API@client: Submitted binary value has an invalid type");
}

// A NULL keeps its type, so the output stream gives it its text form.
TEST_F(Delivery, SentNullsOfEveryFixedTypeArriveAsNullText) {
  // Item types of the client API.
  enum : uint16_t {
    DAL_BOOLEAN = 1, DAL_SMALLINT = 2, DAL_INTEGER = 3, DAL_SMALLFLOAT = 4, DAL_FLOAT = 5, DAL_DATE = 6,
    DAL_TIME = 7, DAL_TIMESTAMP = 8, DAL_CHAR = 9, DAL_MONEY = 11, DAL_TINYINT = 20, DAL_REAL10 = 23,
  };
  const struct {
    uint16_t type, length, scale;
  } cases[] = {
      {DAL_BOOLEAN, 1, 0}, {DAL_SMALLINT, 2, 0}, {DAL_INTEGER, 4, 0},  {DAL_SMALLFLOAT, 4, 0},
      {DAL_FLOAT, 8, 0},   {DAL_DATE, 4, 0},     {DAL_TIME, 4, 0},     {DAL_TIMESTAMP, 8, 0},
      {DAL_TINYINT, 1, 0}, {DAL_REAL10, 10, 0},  {DAL_MONEY, 5, 2},    {DAL_CHAR, 4, 0},
  };
  const CLHandle h = open_session();
  for (const auto& c : cases) {
    ASSERT_EQ(CLSend(h, "print ", -1), 0);
    ASSERT_EQ(CLSendItem(h, c.type, c.length, c.scale, 4, nullptr), 0) << c.type;
    ASSERT_EQ(CLSend(h, ";", -1), 0);
    ASSERT_EQ(CLExec(h), 0) << message(h);
    EXPECT_EQ(next_text(h), "$NULL") << c.type;
  }
}

TEST_F(Delivery, DescribeOnlyLeavesTheItemAndUngetGivesItAgain) {
  const CLHandle h = open_session();
  exec(h, "print 'abc', 'd';");
  uint16_t type = 0, length = 0, scale = 0, flags = 0;
  char buffer[16];
  for (int i = 0; i < 2; ++i) {
    type = 0;
    ASSERT_EQ(CLGetItem(h, -1, &type, &length, &scale, &flags, buffer), 0);
    EXPECT_EQ(length, 4);  // control parameter 5 bit 2: the report counts the terminator
    EXPECT_EQ(flags & 1, 0);
  }
  EXPECT_EQ(next_text(h), "abc");
  EXPECT_EQ(CLUnGetItem(h), 0);
  EXPECT_EQ(next_text(h), "abc");
  type = 64;
  length = 16;
  ASSERT_EQ(CLGetItem(h, -1, &type, &length, &scale, &flags, buffer), 0);
  EXPECT_EQ(flags & 1, 1);  // last value of the list
  EXPECT_EQ(CLUnGetItem(h), 0);
  EXPECT_EQ(CLUnGetItem(h), -1);
  // The failed call blocks the session's reads until the next program is sent.
  EXPECT_EQ(next_text(h), "<-1>");
}

}  // namespace
