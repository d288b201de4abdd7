/*
 * Calls the text built-ins by name and compares the value, its storage class or the raised error
 * with literals. For long values it swaps in a read hook that makes up the bytes and logs each
 * range asked for, so a test sees how much was read as well as what came back. The log is shared
 * state: it has to be emptied before each measured call, and the saved hooks go back once the
 * checks are done.
 */
#include "engine/builtins/tests/builtin_fixture.h"

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/envstore/env_store.h"
#include "engine/values/long_descriptor.h"

namespace brenvox {
namespace {

using Text = testing::BuiltinTest;

TEST_F(Text, SubstrPositions) {
  EXPECT_EQ(text_of("$substr", {S("abcdef"), I(2), I(3)}), "bcd");
  EXPECT_EQ(text_of("$substr", {S("abcdef"), I(-2)}), "ef");
  // A negative length takes the bytes that end at n: start 3 and count -2 become start 2 and count
  // 2, which is cd.
  EXPECT_EQ(text_of("$substr", {S("abcdef"), I(4), I(-2)}), "cd");
  // Position 0 is one byte before the text, so of the two bytes asked for only the second exists.
  EXPECT_EQ(text_of("$substr", {S("abcdef"), I(0), I(2)}), "a");
  // Without a length the count is 6 - 8 = -2, which turns into start 7 and count 2; nothing lies
  // there, so the count is cut to 0.
  EXPECT_EQ(text_of("$substr", {S("abcdef"), I(9)}), "");
  ValueRecord* bytes = call("$substr", {B(std::string("\x01\x02\x03", 3)), I(2)});
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes->storage(), SC_VARBINARY);
  EXPECT_EQ(text(bytes), "\x02\x03");
}

// A long value whose bytes the dataserver holds: every read is recorded,
// and byte i of the value is 'a' + i % 26.
struct RangeRead {
  std::uint32_t offset, length;
};
std::vector<RangeRead> g_reads;

// The descriptor gets a length but no content, so the bytes that $substr returns can come only
// from the hook.
ValueRecord* remote_long(bool binary, std::uint32_t length) {
  ValueRecord* v = value_new_long(binary);
  set_long_descriptor_length(v->data(), length);
  return v;
}

TEST_F(Text, SubstrOfALongValueReadsOnlyItsPart) {
  RuntimeHooks hooks = runtime_hooks();
  const RuntimeHooks saved = hooks;
  hooks.remote_long_read = [](const std::uint8_t*, std::uint32_t offset, std::uint32_t length, std::uint8_t* out) {
    g_reads.push_back({offset, length});
    for (std::uint32_t i = 0; i < length; ++i) out[i] = static_cast<std::uint8_t>('a' + (offset + i) % 26);
    return ErrorWord{0};
  };
  set_runtime_hooks(hooks);
  // For 1000000 bytes, n = -4 starts at 999996, and n = 500000 with m = -2 covers offsets 499998
  // and 499999. The last case asks for the whole value and is cut to 65535, the most a counted
  // text holds.
  struct Case {
    std::int32_t n, m;  // m 0: not given
    std::uint32_t offset, length;
  } cases[] = {{27, 3, 26, 3}, {-4, 0, 999996, 4}, {500000, -2, 499998, 2}, {1, 0, 0, 65535}};
  for (const Case& c : cases) {
    g_reads.clear();
    std::vector<ValueRecord*> args = {remote_long(false, 1000000), I(c.n)};
    if (c.m != 0) args.push_back(I(c.m));
    ValueRecord* v = call("$substr", args);
    ASSERT_NE(v, nullptr) << c.n;
    EXPECT_EQ(v->storage(), SC_VARCHAR);
    ASSERT_EQ(g_reads.size(), 1u) << c.n;
    EXPECT_EQ(g_reads[0].offset, c.offset) << c.n;
    EXPECT_EQ(g_reads[0].length, c.length) << c.n;
    EXPECT_EQ(counted_length(v->data()), c.length);
  }
  EXPECT_EQ(text(call("$substr", {remote_long(true, 100), I(27), I(3)})), "abc");
  set_runtime_hooks(saved);
  // Without a routine that reaches the dataserver the read is refused.
  EXPECT_EQ(text_of("$substr", {remote_long(true, 100), I(1)}), "error -10114");
}

TEST_F(Text, SubstrArgumentErrors) {
  EXPECT_EQ(text_of("$substr", {I(5), I(1)}), "error -10150");
  EXPECT_EQ(text_of("$substr", {S("abc")}), "error -10018");
  EXPECT_EQ(text_of("$substr", {S("abc"), I(1), I(1), I(1)}), "error -10018");
  // An argument without a value still counts towards the two required, so this fails on reading n
  // and not on the argument count.
  EXPECT_EQ(text_of("$substr", {S("abc"), nullptr}), "error -12468");
}

TEST_F(Text, LocateLeftRight) {
  // A miss leaves a different index for each direction. Forwards it is the text length, so $left
  // returns the whole text and $right an empty one; backwards it is -1, so $right returns the
  // whole text, as with k = -3 and two dots.
  struct Case {
    const char* fn;
    const char* s;
    const char* p;
    int k;  // 99: not given
    const char* want;
  } cases[] = {
      {"$locate", "abcabc", "bc", 99, "2"}, {"$locate", "abcabc", "bc", 2, "5"},
      {"$locate", "abcabc", "bc", -1, "5"}, {"$locate", "abcabc", "bc", 3, "0"},
      {"$locate", "abcabc", "bc", 0, "0"},  {"$left", "a.b.c", ".", 99, "a"},
      {"$left", "a.b.c", ".", -1, "a.b"},   {"$left", "a.b.c", "x", 99, "a.b.c"},
      {"$right", "a.b.c", ".", 99, "b.c"},  {"$right", "a.b.c", "x", 99, ""},
      {"$right", "a.b.c", ".", -3, "a.b.c"},
  };
  for (const Case& c : cases) {
    std::vector<ValueRecord*> args = {S(c.s), S(c.p)};
    if (c.k != 99) args.push_back(I(c.k));
    ValueRecord* v = call(c.fn, args);
    std::string got = v != nullptr && v->storage() == SC_SIGNED ? std::to_string(number(v)) : text(v);
    EXPECT_EQ(got, c.want) << c.fn << "(" << c.s << ", " << c.p << ", " << c.k << ")";
  }
  // Trailing blanks take part in the search.
  EXPECT_EQ(number(call("$locate", {S("ab  cd"), S("b ")})), 2);
}

TEST_F(Text, TrimAndCase) {
  ValueRecord* v = call("$trim", {S("  ab  ")});
  EXPECT_EQ(text(v), "ab");
  EXPECT_EQ(counted_length(v->data()), 2);
  v = call("$rtrim", {C("ab  ")});  // real blanks of a CHAR stay
  EXPECT_EQ(counted_length(v->data()), 4);
  EXPECT_EQ(text_of("$ltrim", {S("  ab")}), "ab");
  EXPECT_EQ(text_of("$ltrim", {S("   ")}), "");
  EXPECT_EQ(text_of("$rtrim", {C(std::string("ab\0\0", 4))}), "ab");
  EXPECT_EQ(text_of("$toupper", {S("abc\xe9z")}), std::string("ABC") + static_cast<char>(upper_byte(0xe9)) + "Z");
  // Lowering changes only A to Z, while raising goes through upper_byte, so 0xc9 stays as it is.
  EXPECT_EQ(text_of("$tolower", {S("AbC\xc9")}), "abc\xc9");
  EXPECT_EQ(text_of("$trim", {S("a"), S("b")}), "error -10018");
  // A constant argument is not changed by reading it with its blanks.
  ValueRecord* constant = S("x ");
  constant->owner = kValueConstant;
  EXPECT_EQ(number(call("$locate", {constant, S(" ")})), 2);
  // Byte 3 follows the two-byte count and the x: it is the trailing blank, which must still be
  // stored as zero although the search saw a blank.
  EXPECT_EQ(constant->data()[3], 0);
  value_free(constant);
}

TEST_F(Text, TypeLengthScaleHash) {
  ValueRecord* truth = value_new_boolean(1);
  EXPECT_EQ(number(call("$typeof", {truth})), DAL_BOOLEAN);
  EXPECT_EQ(number(call("$typeof", {value_new_null(type_word_of(SC_SIGNED, 4))})), DAL_INTEGER);
  EXPECT_EQ(text_of("$typeof", {nullptr}), "error -12468");
  EXPECT_EQ(number(call("$len", {S("ab  ")})), 4);
  EXPECT_EQ(number(call("$len", {value_new_null(type_word_of(SC_VARCHAR, 10))})), 0);
  // A missing value has length 0 here, whereas $typeof raises an error for it.
  EXPECT_EQ(number(call("$len", {nullptr})), 0);
  EXPECT_EQ(number(call("$len", {I(7)})), static_cast<std::int64_t>(type_logical_length(type_word_of(SC_SIGNED, 4))));
  EXPECT_EQ(number(call("$scale", {I(7)})), 0);
  ValueRecord* dec = value_new(type_word_of(SC_DECIMAL, 8, 2));
  EXPECT_EQ(number(call("$scale", {dec})), 2);
  // Leading blanks and letter case do not affect the hash.
  EXPECT_EQ(number(call("$hash", {S("  Name")})), static_cast<std::int32_t>(name_hash("NAME")));
}

TEST_F(Text, ErrorStringFromTheMessageTable) {
  ASSERT_GE(error_code_of(open_local()), 0);
  ASSERT_EQ(env_put_text(err::kBadFileHandle, "Bad file handle"), 0);
  EXPECT_EQ(text_of("$errorstring", {I(err::kBadFileHandle)}), "Bad file handle");
  // A code with no stored message gives a NULL text and raises nothing.
  EXPECT_EQ(text_of("$errorstring", {I(-12999)}), "<null>");
  // The code is read as a 16-bit integer, at most 32767, so 70000 fails before any lookup.
  EXPECT_EQ(text_of("$errorstring", {I(70000)}), "error -413");
}

}  // namespace
}  // namespace brenvox
