/*
 * Checks type words in both directions: make_type_word packs a type number, length and scale into
 * one word, and dal_type_of_word recovers the number from the storage code and stored length. The
 * stored length often differs from the declared one, so the tests cover both it and the way
 * type_logical_length turns it back. Boundary values pin where a declaration stops being
 * representable and gives 0.
 */
#include "engine/wire/type_word.h"

#include <gtest/gtest.h>

namespace brenvox {
namespace {

// The word holds the stored length from bit 12 up, the scale from bit 5 and the storage code in
// the low five bits. Type 10 with length 10 and scale 2 gives 0x5050: 5 bytes, scale 2, code 16.
struct TypeCase {
  unsigned number;
  std::int64_t length;
  std::int64_t scale;
  TypeWord word;
};

// Every DAL type number with a typical length and scale, and the word it gives.
const TypeCase kEveryType[] = {
    {1, 0, 0, 0x100B},          {2, 0, 0, 0x200D},          {3, 0, 0, 0x400D},
    {4, 0, 0, 0x400E},          {5, 0, 0, 0x800E},          {6, 0, 0, 0x4009},
    {7, 0, 0, 0x4008},          {8, 0, 0, 0x800A},          {9, 3, 0, 0x3006},
    {10, 10, 2, 0x5050},        {11, 10, 2, 0x504F},        {12, 20, 0, 0x16007},
    {13, 10, 0, 0xC003},        {14, 0, 0, 0x40014},        {15, 0, 0, 0x40013},
    {16, 0, 0, 0x401E},         {17, 31, 0, 0x20004},       {18, 0, 0, 0},
    {19, 0, 0, 0x100D},         {20, 0, 0, 0x100C},         {21, 0, 0, 0x200C},
    {22, 0, 0, 0x400C},         {23, 0, 0, 0xA00E},         {24, 0, 0, 0xC00E},
    {25, 16, 0, 0x10002},       {26, 5, 0, 0x6005},         {27, 10, 0, 0x16001},
};

TEST(TypeWord, EveryTypeNumberAndBack) {
  for (const TypeCase& c : kEveryType) {
    SCOPED_TRACE(c.number);
    const TypeWord w = make_type_word(c.number, c.length, c.scale);
    EXPECT_EQ(w, c.word);
    // The generic type is left out because make_type_word gives 0 for it, and a zero word has no
    // type number to return.
    if (c.number != DAL_GENERIC) {
      EXPECT_EQ(dal_type_of_word(w), c.number);
    }
  }
  // The table's own word for the generic type, unlike the 0 above, does map back to its number.
  EXPECT_EQ(dal_type_of_word(dal_base_type_words[DAL_GENERIC]), 18u);
}

TEST(TypeWord, CommonDeclarations) {
  // The length here is the stored one: 10 decimal digits take 5 bytes, 20 varchar characters take
  // 22 with the two-byte count, and 10 unicode characters take 2 * (10 + 1) = 22.
  struct Decl {
    TypeWord w;
    std::uint32_t length;
    unsigned scale, code;
  } cases[] = {
      {make_type_word(DAL_DECIMAL, 10, 2), 5, 2, SC_DECIMAL},
      {make_type_word(DAL_MONEY, 10, 2), 5, 2, SC_MONEY},
      {make_type_word(DAL_VARCHAR, 20, 0), 22, 0, SC_VARCHAR},
      {make_type_word(DAL_CHAR, 3, 0), 3, 0, SC_CHAR},
      {make_type_word(DAL_UNICODE, 10, 0), 22, 0, SC_UNICODE},
      {make_type_word(DAL_OBJNAME, 31, 0), 32, 0, SC_OBJNAME},
      {make_type_word(DAL_BINARY, 16, 0), 16, 0, SC_BINARY},
  };
  for (const Decl& d : cases) {
    EXPECT_EQ(type_length(d.w), d.length);
    EXPECT_EQ(type_scale(d.w), d.scale);
    EXPECT_EQ(type_storage(d.w), d.code);
  }
}

// Several rows fail only after the stored length is worked out: 524288 unicode characters would
// need 1048578 bytes, and 2097151 digits 1048576, both over the 1048575 that fits in the word's 20
// length bits.
TEST(TypeWord, OutOfRangeGivesZero) {
  const struct {
    unsigned number;
    std::int64_t length, scale;
  } bad[] = {
      {0, 1, 0},        {18, 1, 0},      {28, 1, 0},        {DAL_DECIMAL, 0, 0},
      {DAL_DECIMAL, 10, 61}, {DAL_DECIMAL, 10, -1}, {DAL_MONEY, 10, 61},
      {DAL_VARCHAR, 65536, 0}, {DAL_VARBINARY, 65536, 0}, {DAL_VARCHAR, -1, 0},
      {DAL_CHAR, 1048576, 0},  {DAL_CHAR, -1, 0}, {DAL_BINARY, 1048576, 0},
      {DAL_OBJNAME, 1048575, 0}, {DAL_UNICODE, 524288, 0},
      {DAL_DECIMAL, 2097151, 0},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(testing::Message() << b.number << " " << b.length << " " << b.scale);
    EXPECT_EQ(make_type_word(b.number, b.length, b.scale), 0u);
  }
  EXPECT_EQ(make_type_word(DAL_VARCHAR, 65535, 0) >> 12, 65537u);
  // A zero length is valid for a char and still gives a nonzero word, so it cannot be mistaken for
  // the failure value.
  EXPECT_EQ(make_type_word(DAL_CHAR, 0, 0), 0x0006u);
  EXPECT_EQ(make_type_word(DAL_CHAR, 1048575, 0) >> 12, 1048575u);
  // The largest decimal accepted: (2097150 + 1) / 2 is 1048575, together with the highest scale,
  // 60.
  EXPECT_EQ(make_type_word(DAL_DECIMAL, 2097150, 60) >> 12, 1048575u);
  // Scale of non-decimal types is ignored, and a decimal never keeps 63.
  EXPECT_EQ(make_type_word(DAL_INTEGER, 0, 99), 0x400Du);
  EXPECT_EQ(type_scale(make_type_word(DAL_DECIMAL, 5, 0)), 0u);
}

TEST(TypeWord, DalTypeOfWordByLength) {
  EXPECT_EQ(dal_type_of_word(type_word_of(SC_FLOAT, 10)), 23u);
  EXPECT_EQ(dal_type_of_word(type_word_of(SC_FLOAT, 12)), 24u);
  EXPECT_EQ(dal_type_of_word(type_word_of(SC_SIGNED, 1)), 19u);
  EXPECT_EQ(dal_type_of_word(type_word_of(SC_UNSIGNED, 1)), 20u);
  EXPECT_EQ(dal_type_of_word(type_word_of(SC_SIGNED, 3)), 0u);
  EXPECT_EQ(dal_type_of_word(type_word_of(SC_UNSIGNED, 9)), 0u);
  EXPECT_EQ(dal_type_of_word(type_word_of(SC_FLOAT, 6)), 0u);
  EXPECT_EQ(dal_type_of_word(type_word_of(SC_FLOAT, 16)), 0u);
  // The low four bits of 0x10004 are 4, so masking without a range check would report a four-byte
  // integer.
  EXPECT_EQ(dal_type_of_word(type_word_of(SC_SIGNED, 0x10004)), 0u);
  for (unsigned code : {0u, 17u, 18u, 21u, 25u, 29u}) EXPECT_EQ(dal_type_of_word(code | 0x4000), 0u);
}

TEST(TypeWord, LogicalLength) {
  // Nine digits come back as 10, because the word keeps only the 5 bytes and not whether the count
  // was odd.
  EXPECT_EQ(type_logical_length(make_type_word(DAL_DECIMAL, 9, 2)), 10u);
  EXPECT_EQ(type_logical_length(make_type_word(DAL_DECIMAL, 10, 2)), 10u);
  EXPECT_EQ(type_logical_length(make_type_word(DAL_UNICODE, 10, 0)), 10u);
  // An odd stored length rounds down: (5 - 2) / 2 is 1.
  EXPECT_EQ(type_logical_length(type_word_of(SC_UNICODE, 5)), 1u);
  EXPECT_EQ(type_logical_length(make_type_word(DAL_VARCHAR, 20, 0)), 20u);
  EXPECT_EQ(type_logical_length(make_type_word(DAL_OBJNAME, 31, 0)), 31u);
  EXPECT_EQ(type_logical_length(make_type_word(DAL_CSTRING, 7, 0)), 7u);
  EXPECT_EQ(type_logical_length(make_type_word(DAL_LONGCHAR, 0, 0)), 64u);
  EXPECT_EQ(type_logical_length(type_word_of(SC_CURSOR, 4)), 4u);
}

}  // namespace
}  // namespace brenvox
