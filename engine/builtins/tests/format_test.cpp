/*
 * Runs $format on argument lists built with the fixture's helpers and compares the resulting text,
 * or the raised error, with a literal. Widths, precisions, hex, escapes and missing or surplus
 * arguments come first, a conversion that fails last.
 */
#include "engine/base/error_codes.h"
#include "engine/builtins/tests/builtin_fixture.h"

namespace brenvox {
namespace {

using Format = testing::BuiltinTest;

TEST_F(Format, Examples) {
  EXPECT_EQ(text_of("$format", {S("%5d|%05d"), I(42), I(42)}), "   42|00042");
  // The zero flag also fills a left-aligned field, on its right: 42 in five places becomes 42000.
  EXPECT_EQ(text_of("$format", {S("%-5d|%-05d|"), I(42), I(42)}), "42   |42000|");
  EXPECT_EQ(text_of("$format", {S("%.2s"), S("abcdef")}), "ab");
  EXPECT_EQ(text_of("$format", {S("%^s"), S("abc")}), "ABC");
  EXPECT_EQ(text_of("$format", {S("%!s"), S("AbC")}), "abc");
  EXPECT_EQ(text_of("$format", {S("%x"), B("\x01\xff")}), "01ff");
  // 258 is 0x0102, so its two bytes print as 0102; a width of 2 keeps just the last two digits,
  // 02.
  EXPECT_EQ(text_of("$format", {S("%X|%2x"), value_new_signed(258, 2), value_new_signed(258, 2)}), "0102|02");
  EXPECT_EQ(text_of("$format", {S("%x"), C(std::string("a\0\0", 3))}), "612020");
  EXPECT_EQ(text_of("$format", {S("%q")}), "%q");
  EXPECT_EQ(text_of("$format", {S("%%")}), "%%");
  EXPECT_EQ(text_of("$format", {S("\\%d"), I(1)}), "%d");
  EXPECT_EQ(text_of("$format", {S("a%5")}), "a");
  EXPECT_EQ(text_of("$format", {S("a\\tb\\n")}), "a\tb\n");
  EXPECT_EQ(text_of("$format", {S("x\\")}), "x");
  EXPECT_EQ(text_of("$format", {S("%s"), value_new_null(type_word_of(SC_SIGNED, 4))}), "$NULL");
  EXPECT_EQ(text_of("$format", {S("[%d]")}), "[]");
  EXPECT_EQ(text_of("$format", {S("%*d|%.*s"), I(4), I(7), I(3), S("abcdef")}), "   7|abc");
  EXPECT_EQ(text_of("$format", {S("%s|%s"), S("ab  "), I(1)}), "ab  |1");
  EXPECT_EQ(text_of("$format", {S("%d"), I(1), I(2), S("unused")}), "1");
}

TEST_F(Format, FailedConversionLeavesItsPieceOut) {
  ValueRecord* cursor = value_new_null(type_word_of(SC_CURSOR, 4));
  cursor->null = 0;
  // The failed %s adds nothing, yet a and b survive: the caller gets a result and a raised error
  // together.
  EXPECT_EQ(text(call("$format", {S("a%sb"), cursor})), "ab");
  EXPECT_EQ(raised(), err::kConversionNotSupported);
  EXPECT_EQ(text_of("$format", {I(1)}), "error -10150");
}

}  // namespace
}  // namespace brenvox
