/*
 * Checks exact decimal counts of unbounded length by passing text literals through each conversion
 * and back. Literals become counts at scale 0, go through the key, packed, scaled text, arithmetic
 * or number routines, and are compared again as text, so a fault in the text reader or writer
 * shows up in the other tests too. Expected values are written out by hand rather than computed.
 * Refusals are checked beside the accepted forms, since those routines answer with an empty
 * result.
 */
#include "dataserver/store/long_decimal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace dataserver {
namespace {

DecimalCount n(const std::string& text) { return count_of_text(text, 0).value(); }
std::string t(const DecimalCount& c) { return count_text(c, 0); }

// Compares the keys as unsigned bytes, with the shorter first when one is a prefix of the other,
// and reduces the result to -1, 0 or 1 so that it can be checked for equality with the wanted
// order.
int key_order(const DecimalCount& a, const DecimalCount& b) {
  const std::string x = decimal_key(a), y = decimal_key(b);
  const int r = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
  if (r != 0) return r < 0 ? -1 : 1;
  return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

// The stored keys sort as the numbers do, across signs and digit counts,
// and read back to the same count.
TEST(LongDecimalKey, SortsAsNumbersAndReadsBack) {
  // The wanted order comes from the positions alone, so a new entry must go in at its numeric
  // place and must not repeat another.
  const std::vector<std::string> ascending = {"-123456789012345678901234567890", "-1000", "-999", "-100", "-12",
                                              "-1", "0", "1", "9", "10", "99", "100", "101",
                                              "123456789012345678901234567890"};
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    const DecimalCount c = n(ascending[i]);
    const auto back = count_of_key(decimal_key(c));
    ASSERT_TRUE(back) << ascending[i];
    EXPECT_EQ(t(*back), ascending[i]);
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      const int want = i < j ? -1 : i > j ? 1 : 0;
      EXPECT_EQ(key_order(c, n(ascending[j])), want) << ascending[i] << " against " << ascending[j];
      EXPECT_EQ(count_compare(c, n(ascending[j])), want) << ascending[i] << " against " << ascending[j];
    }
  }
}

TEST(LongDecimalKey, RefusesWhatItDidNotWrite) {
  std::string key = decimal_key(n("12"));
  EXPECT_FALSE(count_of_key(key.substr(0, key.size() - 1)));
  key.back() = static_cast<char>(0xA0);  // a nibble past 9
  EXPECT_FALSE(count_of_key(key));
  // The length is passed because the literal holds zero bytes, at which a plain C string would
  // end.
  EXPECT_FALSE(count_of_key(std::string("\xC0\x00\x00\x00\x02\x01", 6)));  // a leading zero digit
  EXPECT_FALSE(count_of_key(""));
}

// The engine's packed form: ten's complement over all 2n digits for a
// negative value, at most 2n - 1 digits.
TEST(LongDecimalPacked, RoundTripsBothSigns) {
  // In three bytes -125 is 1000000 - 125 = 999875, stored as 99 98 75.
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* value;
  } cases[] = {
      {{0x00, 0x00, 0x00}, "0"},
      {{0x00, 0x00, 0x01}, "1"},
      {{0x99, 0x99, 0x99}, "-1"},
      {{0x09, 0x99, 0x99}, "99999"},
      {{0x90, 0x00, 0x01}, "-99999"},
      {{0x99, 0x98, 0x75}, "-125"},
  };
  for (const Case& c : cases) {
    const auto count = count_of_packed(c.bytes.size(), c.bytes.data());
    ASSERT_TRUE(count) << c.value;
    EXPECT_EQ(t(*count), c.value);
    // The filler makes a byte that the writer leaves alone show up as a difference.
    std::vector<std::uint8_t> out(c.bytes.size(), 0xEE);
    ASSERT_TRUE(count_to_packed(n(c.value), out.size(), out.data())) << c.value;
    EXPECT_EQ(out, c.bytes) << c.value;
  }
  // 100000 needs six digits and three bytes hold five beside the sign; the refusal must also leave
  // the buffer untouched.
  std::vector<std::uint8_t> out(3, 0xEE);
  EXPECT_FALSE(count_to_packed(n("100000"), 3, out.data()));
  EXPECT_EQ(out, std::vector<std::uint8_t>(3, 0xEE));
  // Within three digits, two bytes begin with 0 for a positive value and 9 for a negative one, so
  // a leading 5 is neither.
  const std::uint8_t bad[] = {0x50, 0x00};
  EXPECT_FALSE(count_of_packed(2, bad));
}

TEST(LongDecimalText, ReadsAtTheScaleTruncating) {
  // At scale 4, -0.05 is -0.05 x 10000 = -500.
  EXPECT_EQ(t(count_of_text("-0.05", 4).value()), "-500");
  EXPECT_EQ(t(count_of_text("1.23456", 2).value()), "123");
  EXPECT_EQ(t(count_of_text("-0.001", 2).value()), "0");  // no negative zero
  EXPECT_EQ(count_text(n("-5"), 3), "-0.005");
  EXPECT_EQ(count_text(n("123456"), 2), "1234.56");
  for (const char* bad : {"", "-", ".5", "1.2.3", "12a", "1e5"}) EXPECT_FALSE(count_of_text(bad, 2)) << bad;
}

TEST(LongDecimalArithmetic, ExactAtAnyLength) {
  const DecimalCount a = n("123456789012345678901234567890"), b = n("-987654321098765432109876543210");
  EXPECT_EQ(t(count_sum(a, b)), "-864197532086419753208641975320");
  EXPECT_EQ(t(count_difference(a, b)), "1111111110111111111011111111100");
  EXPECT_EQ(t(count_product(a, b)), "-121932631137021795226185032733622923332237463801111263526900");
  EXPECT_EQ(t(count_sum(a, n("-123456789012345678901234567890"))), "0");
  // The sign flag is checked apart from the text, because a zero must not carry it.
  EXPECT_FALSE(count_sum(a, n("-123456789012345678901234567890")).negative);
  // Division truncates toward zero; the remainder takes the dividend's sign.
  struct Case {
    // In each row quotient x b + remainder gives a back: -3 x 2 + -1 = -7.
    const char *a, *b, *quotient, *remainder;
  } cases[] = {
      {"7", "2", "3", "1"},
      {"-7", "2", "-3", "-1"},
      {"7", "-2", "-3", "1"},
      {"-7", "-2", "3", "-1"},
      {"1", "3", "0", "1"},
      {"-987654321098765432109876543210", "123456789012345678901234567890", "-8", "-9000000000900000000090"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t(count_quotient(n(c.a), n(c.b)).value()), c.quotient) << c.a << " / " << c.b;
    EXPECT_EQ(t(count_remainder(n(c.a), n(c.b)).value()), c.remainder) << c.a << " % " << c.b;
  }
  EXPECT_FALSE(count_quotient(a, n("0")));
  EXPECT_FALSE(count_remainder(a, n("0")));
  // Shifting right drops digits toward zero, so -129 gives -12 and not -13.
  EXPECT_EQ(t(count_shifted(n("-129"), -1)), "-12");
  EXPECT_EQ(t(count_shifted(n("-5"), -1)), "0");
  EXPECT_EQ(t(count_shifted(n("-5"), 3)), "-5000");
}

TEST(LongDecimalConversion, ToIntegerAndReal) {
  EXPECT_EQ(count_to_int64(n("-9223372036854775808")), INT64_MIN);
  EXPECT_EQ(count_to_int64(n("9223372036854775807")), INT64_MAX);
  // One past the largest value must be refused, not wrapped.
  EXPECT_FALSE(count_to_int64(n("9223372036854775808")));
  // The magnitude of INT64_MIN does not fit an int64, so negating it in that type would overflow.
  EXPECT_EQ(t(count_of(INT64_MIN)), "-9223372036854775808");
  EXPECT_DOUBLE_EQ(count_to_real(n("-1250"), 2), -12.5);
}

}  // namespace
}  // namespace dataserver
