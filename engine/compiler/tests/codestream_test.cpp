/*
 * Pins the byte layout of the code stream and the way its buffer grows. The tests append tokens or
 * values to a buffer, detach the finished bytes and compare them with literal lists; the last one
 * walks a hand-written stream token by token.
 */
#include "engine/compiler/codestream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Detaching hands over a malloc'ed block, so the bytes are copied into a vector and the block is
// released with free.
Bytes detach(CodeStreamBuffer& b) {
  std::uint32_t n = 0;
  std::uint8_t* data = codestream_detach(b, &n);
  Bytes out(data, data + n);
  std::free(data);
  return out;
}

TEST(CompilerCodeStream, GrowthLinesAndDetach) {
  CodeStreamBuffer b;
  ASSERT_TRUE(codestream_append_keyword(b, 92));
  EXPECT_EQ(b.capacity, 16u);
  // With the first keyword these make eight, filling the 16 bytes exactly; the single kind byte
  // after them forces the growth to 40.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(codestream_append_keyword(b, 1));
  EXPECT_EQ(b.length, 16u);
  ASSERT_TRUE(codestream_append_kind(b, 48));
  EXPECT_EQ(b.capacity, 40u);
  codestream_free(b);

  ASSERT_TRUE(codestream_append_line(b, 5));
  ASSERT_TRUE(codestream_append_line(b, 7));
  ASSERT_TRUE(codestream_append_text(b, "ab"));
  ASSERT_TRUE(codestream_append_kind(b, 1));
  ASSERT_TRUE(codestream_append_kind(b, 1));
  EXPECT_EQ(detach(b), (Bytes{2, 7, 0, 3, 'a', 'b', 0, 1}));
  EXPECT_EQ(detach(b), (Bytes{1}));
  EXPECT_EQ(detach(b), (Bytes{1}));
}

TEST(CompilerCodeStream, LiteralEncodings) {
  struct Case {
    ValueRecord* value;
    Bytes bytes;
  };
  // Length 3 and scale 2 appear in the expected bytes as 3, 0 and 2, 0, each a 16-bit number with
  // its low byte first.
  ValueRecord* decimal = value_new(type_word_of(SC_DECIMAL, 3, 2));
  decimal->data()[0] = 0x01;
  decimal->data()[1] = 0x23;
  decimal->data()[2] = 0x45;
  ValueRecord* name = value_new(type_word_of(SC_OBJNAME, 3));
  name->data()[0] = 'a';
  name->data()[1] = 'b';
  // A null value starts with 39 and its type code, and a null object name encodes just like a null
  // VARCHAR. The generic value appends nothing, so only the end token is left.
  Case cases[] = {
      {value_new_null(type_word_of(SC_SIGNED, 4)), {39, 13, 0, 0, 0, 0, 1}},
      {value_new_string(SC_VARCHAR, "abc", 3), {22, 3, 0, 'a', 'b', 'c', 0, 1}},
      {value_new_null(type_word_of(SC_VARCHAR, 10)), {39, 22, 0, 0, 0, 1}},
      {decimal, {20, 3, 0, 2, 0, 0x01, 0x23, 0x45, 1}},
      {value_new_null(type_word_of(SC_MONEY, 2, 1)), {39, 21, 2, 0, 1, 0, 0, 0, 1}},
      {value_new_signed(-2, 2), {12, 0xFE, 0xFF, 1}},
      {value_new_unsigned(7, 1), {30, 7, 1}},
      {value_new_boolean(1), {11, 1, 1}},
      {value_new_string(SC_VARBINARY, "\x0A\xBC", 2), {23, 2, 0, 0x0A, 0xBC, 1}},
      {name, {3, 'a', 'b', 0, 1}},
      {value_new_null(type_word_of(SC_OBJNAME, 3)), {39, 22, 0, 0, 0, 1}},
      {value_new(type_word_of(SC_GENERIC, 4)), {1}},
  };
  for (auto& c : cases) {
    CodeStreamBuffer b;
    ASSERT_TRUE(codestream_append_value(b, c.value));
    EXPECT_EQ(detach(b), c.bytes) << "type " << c.value->type;
    value_free(c.value);
  }
}

TEST(CompilerCodeStream, NextTokenAndLines) {
  const std::uint8_t s[] = {2, 4, 0, 3, 'x', 0, 2, 5, 0, 2, 6, 0, 22, 1, 0, 'q', 0, 48, 1};
  const std::uint8_t* p = codestream_next_token(s);
  EXPECT_EQ(p, s + 3);
  std::uint16_t line = 0;
  EXPECT_EQ(codestream_next_token(s, &line), s + 3);
  EXPECT_EQ(line, 4);
  p = codestream_next_token(p, &line);  // past the name and both line markers
  EXPECT_EQ(p, s + 12);
  EXPECT_EQ(line, 6);
  p = codestream_next_token(p);
  EXPECT_EQ(*p, 48);
  p = codestream_next_token(p);
  EXPECT_EQ(codestream_next_token(p), p);  // the end token stays
}

}  // namespace
}  // namespace brenvox
