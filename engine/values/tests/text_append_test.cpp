// Appending in place must leave the record exactly as the concatenation
// operator makes it: type word and every byte; what it cannot do it leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "engine/memory/memory.h"
#include "engine/values/litcalc.h"
#include "engine/values/text_append.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

ValueRecord* append_text(const std::string& s) {
  return value_new_string(SC_VARCHAR, s.data(), static_cast<std::int64_t>(s.size()));
}

// The record and its bytes as one string, to compare whole.
std::string image(const ValueRecord* v) {
  return std::to_string(v->type) + ":" + std::string(reinterpret_cast<const char*>(v->data()), v->length());
}

TEST(TextAppend, GivesTheOperatorsRecordByteForByte) {
  const std::string long_text(40, 'q');
  const struct {
    std::string left, right;
  } cases[] = {
      {"", ""},
      {"ab", "cd"},
      {"ab  ", "cd"},   // blanks before the joint become real blanks
      {"ab  ", "  "},   // a right text of blanks leaves them stored as zeros
      {"ab  ", ""},
      {"", "xy"},
      {"0123456789012345", "abcdefgh"},  // leaves the inline bytes
      {long_text, long_text},
      {std::string(65530, 'z'), "12345"},  // the longest text
  };
  for (const auto& c : cases) {
    ValueRecord* expected = value_concat(append_text(c.left), append_text(c.right));
    ASSERT_NE(expected, nullptr) << c.left.size();
    ValueRecord* target = append_text(c.left);
    ValueRecord* right = append_text(c.right);
    ASSERT_TRUE(text_append_in_place(target, right)) << c.left.size() << "+" << c.right.size();
    EXPECT_EQ(image(target), image(expected)) << c.left.size() << "+" << c.right.size();
    // A second append on the grown record as well; past the longest text
    // both refuse.
    ValueRecord* again = value_concat(value_copy(expected), append_text(c.right));
    EXPECT_EQ(text_append_in_place(target, right), again != nullptr) << c.left.size();
    EXPECT_EQ(image(target), image(again ? again : expected)) << c.left.size() << "+" << c.right.size();
    for (ValueRecord* v : {expected, target, right, again}) value_release(v);
  }
}

// Blocks that the allocator hands out again hold old bytes; a long run of
// appends of texts with room of their own must still leave exactly the
// operator's zeros after the text at every step.
TEST(TextAppend, KeepsTheRoomZeroAcrossGrowthAndReusedBlocks) {
  constexpr unsigned char kOldByte = 0xA5;
  for (std::size_t size = 32; size <= 8192; size *= 2) {
    void* block = engine_alloc(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, kOldByte, size);
    engine_free(block);
  }
  // A declared VARCHAR[20] holding three letters: its room travels along.
  ValueRecord* roomy = value_convert(type_word_of(SC_VARCHAR, 22), append_text("xyz"));
  ASSERT_NE(roomy, nullptr);
  ValueRecord* pieces[] = {append_text("abcde"), roomy, append_text("q   "), append_text("  "), append_text(std::string(300, 'w'))};
  ValueRecord* target = append_text("");
  ValueRecord* expected = append_text("");
  for (int round = 0; round < 60; ++round) {
    ValueRecord* piece = pieces[round % std::size(pieces)];
    expected = value_concat(expected, value_copy(piece));
    ASSERT_NE(expected, nullptr) << round;
    ASSERT_TRUE(text_append_in_place(target, piece)) << round;
    ASSERT_EQ(image(target), image(expected)) << round;
  }
  for (ValueRecord* v : pieces) value_release(v);
  value_release(target);
  value_release(expected);
}

TEST(TextAppend, LeavesToTheOperatorWhatItCannotDoAlike) {
  ValueRecord* full = append_text(std::string(65530, 'z'));
  ValueRecord* six = append_text("123456");
  ValueRecord* null = value_new_null(type_word_of(SC_VARCHAR, 3));
  ValueRecord* number = value_new_signed(5);
  ValueRecord* shared = append_text("ab");
  shared->owner = kValueConstant;
  const std::string before = image(full);
  EXPECT_FALSE(text_append_in_place(full, six));  // past the longest text
  EXPECT_FALSE(text_append_in_place(full, null));
  EXPECT_FALSE(text_append_in_place(full, number));
  EXPECT_FALSE(text_append_in_place(full, full));
  EXPECT_EQ(image(full), before);
  EXPECT_FALSE(text_append_in_place(shared, six));
  EXPECT_EQ(counted_length(shared->data()), 2);
  shared->owner = kValueOwned;
  for (ValueRecord* v : {full, six, null, number, shared}) value_release(v);
}

}  // namespace
}  // namespace brenvox
