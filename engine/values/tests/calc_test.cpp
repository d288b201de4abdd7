/*
 * Checks the literal operators on value records, and the packed decimal routines, against fixed
 * answers and against __int128 arithmetic. The record tests build operands, hand them to an
 * operator that takes them over, and read the answer through truth or calc_as_text, which also
 * release it. A refused operation answers nullptr and leaves its code in last_raised_code. The
 * decimal routines work on plain byte arrays and leave their code in last_conversion_code, which
 * must be read before the next call replaces it; to_bcd and from_bcd carry their numbers to and
 * from __int128.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/values/bcd.h"
#include "engine/values/calc_state.h"
#include "engine/values/format_params.h"
#include "engine/values/litcalc.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

// The first argument counts the operands. The optional fourth negates a comparison, so kNe and
// kIsNotNull carry the same class and number as kEq and kIsNull.
const OperatorWord kAdd = make_operator(2, kArithmetic, 1);
const OperatorWord kSub = make_operator(2, kArithmetic, 2);
const OperatorWord kMul = make_operator(2, kArithmetic, 3);
const OperatorWord kDiv = make_operator(2, kArithmetic, 4);
const OperatorWord kRem = make_operator(2, kArithmetic, 5);
const OperatorWord kNeg = make_operator(1, kArithmetic, 6);
const OperatorWord kEq = make_operator(2, kComparison, 3);
const OperatorWord kNe = make_operator(2, kComparison, 3, true);
const OperatorWord kIsNull = make_operator(1, kComparison, 9);
const OperatorWord kIsNotNull = make_operator(1, kComparison, 9, true);
const OperatorWord kLike = make_operator(2, kSearchComparison, 8);

// Expected texts such as "1.5E+00" and "$ -3.0" depend on the running format, so the defaults are
// put back before each test, and a code left by an earlier test is cleared.
class Calculation : public testing::Test {
 protected:
  void SetUp() override {
    FormatParameterBlock b;
    format_params_defaults(b);
    set_running_format(b);
    clear_last_raised();
  }
};

ValueRecord* calc_text(const char* s) { return value_new_string(SC_VARCHAR, s, -1); }
// Only the characters of s are copied; the rest of the CHAR keeps the zero bytes it was created
// with, which stand for blanks. The text must not be longer than length, as nothing here checks
// it.
ValueRecord* chars(const char* s, unsigned length) {
  ValueRecord* v = value_new(make_type_word(DAL_CHAR, length, 0));
  std::memcpy(v->data(), s, std::strlen(s));
  return v;
}
ValueRecord* decimal_of(const char* s);
ValueRecord* null_int() { return value_new_null(type_word_of(SC_SIGNED, 4)); }

// Takes over v. A nullptr from a refused operation becomes "<error N>", so a failed comparison of
// texts shows the code. A VARCHAR starts with a two-byte count, hence the + 2. Trailing blanks
// stay in the result.
std::string calc_as_text(ValueRecord* v) {
  if (!v) return "<error " + std::to_string(last_raised_code()) + ">";
  v = value_convert(type_word_of(SC_VARCHAR, 0), v);
  std::string s(reinterpret_cast<const char*>(v->data() + 2), counted_length(v->data()));
  // CHAR padding arrives as zero bytes; as blanks it can be compared with an ordinary literal such
  // as "ab  cd".
  for (char& c : s)
    if (c == 0) c = ' ';
  value_release(v);
  return s;
}

// Reads the truth byte and releases the record. The answer -1 lies outside the four truth values,
// so a missing result also fails the caller's comparison. The NULL flag must be clear, because an
// unknown truth is a value of its own and not a NULL record.
int truth(ValueRecord* v) {
  EXPECT_NE(v, nullptr);
  if (!v) return -1;
  EXPECT_EQ(v->null, 0);
  const int t = v->data()[0];
  value_release(v);
  return t;
}

// Comparing with NULL gives kUnknown, and negating the comparison does not change that: both = and
// <> answer it. Arithmetic differs, in that the sum is a record with its NULL flag set.
TEST_F(Calculation, NullComparisonsAreUnknownNotNull) {
  EXPECT_EQ(truth(literal_binary_op(kEq, value_new_signed(5), null_int())), kUnknown);
  EXPECT_EQ(truth(literal_binary_op(kNe, value_new_signed(5), null_int())), kUnknown);
  EXPECT_EQ(truth(literal_unary_op(kIsNull, null_int())), kTrue);
  EXPECT_EQ(truth(literal_unary_op(kIsNotNull, value_new_signed(5))), kTrue);
  ValueRecord* sum = literal_binary_op(kAdd, value_new_signed(5), null_int());
  EXPECT_EQ(sum->null, 1);
  value_release(sum);
}

TEST_F(Calculation, FourValuedTruthTables) {
  // Rows are the left operand, columns the right. For OR, 1 wins over 2, 2 over 0, and 3 gives way
  // to the others: 0 OR 3 is 0.
  const std::uint8_t kOr[4][4] = {{0, 1, 2, 0}, {1, 1, 1, 1}, {2, 1, 2, 2}, {0, 1, 2, 3}};
  // For AND, 0 wins, then 3, then 2: 2 AND 3 is 3, but 0 AND 3 is 0.
  const std::uint8_t kAnd[4][4] = {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 2, 2, 3}, {0, 3, 3, 3}};
  // For XOR, 3 carries through except beside 0: 1 XOR 3 is 3, while 0 XOR 3 is 0.
  const std::uint8_t kXor[4][4] = {{0, 1, 2, 0}, {1, 0, 2, 3}, {2, 2, 2, 3}, {0, 3, 3, 3}};
  for (unsigned a = 0; a < 4; ++a) {
    for (unsigned b = 0; b < 4; ++b) {
      EXPECT_EQ(truth(literal_binary_op(make_operator(2, kLogical, 1), value_new_boolean(a), value_new_boolean(b))), kOr[a][b]);
      EXPECT_EQ(truth(literal_binary_op(make_operator(2, kLogical, 2), value_new_boolean(a), value_new_boolean(b))), kAnd[a][b]);
      EXPECT_EQ(truth(literal_binary_op(make_operator(2, kLogical, 3), value_new_boolean(a), value_new_boolean(b))), kXor[a][b]);
    }
    // NOT swaps 0 and 1 and leaves 2 and 3 as they are.
    const int expected_not[] = {1, 0, 2, 3};
    EXPECT_EQ(truth(literal_unary_op(make_operator(1, kLogical, 4), value_new_boolean(a))), expected_not[a]);
  }
}

TEST_F(Calculation, ArithmeticAndBalancing) {
  // The remainder takes the sign of the dividend: -7 is 2 * -3 with -1 left over.
  EXPECT_EQ(calc_as_text(literal_binary_op(kRem, value_new_signed(-7), value_new_signed(2))), "-1");
  EXPECT_EQ(literal_binary_op(kDiv, value_new_signed(7), value_new_signed(0)), nullptr);
  EXPECT_EQ(last_raised_code(), err::kDivideByZero);
  // Negative zero counts as zero too, so a FLOAT division raises the error instead of giving an
  // infinity.
  EXPECT_EQ(literal_binary_op(kDiv, value_new_float(7), value_new_float(-0.0)), nullptr);
  EXPECT_EQ(last_raised_code(), err::kDivideByZero);
  EXPECT_EQ(literal_binary_op(kDiv, decimal_of("7"), decimal_of("0")), nullptr);
  EXPECT_EQ(last_raised_code(), err::kDivideByZero);
  // Integers wrap around.
  EXPECT_EQ(calc_as_text(literal_binary_op(kAdd, value_new_signed(2147483647), value_new_signed(1))), "-2147483648");
  // Mixed operands: SMALLINT + FLOAT is a FLOAT, INTEGER + DECIMAL a DECIMAL.
  ValueRecord* f = literal_binary_op(kAdd, value_new_signed(1, 2), value_new_float(0.5));
  EXPECT_EQ(f->type, type_word_of(SC_FLOAT, 8));
  EXPECT_EQ(calc_as_text(f), "1.5E+00");
  EXPECT_EQ(calc_as_text(literal_binary_op(kAdd, value_new_signed(1), decimal_of("0.25"))), "1.25");
  // A text beside a number is converted to the number's type.
  EXPECT_EQ(literal_binary_op(kAdd, calc_text("abc"), value_new_signed(5)), nullptr);
  EXPECT_EQ(last_raised_code(), err::kInvalidIntegerLiteral);
  EXPECT_EQ(calc_as_text(literal_binary_op(kAdd, calc_text("3"), value_new_signed(5))), "8");
  // Decimal result types.
  ValueRecord* m = literal_binary_op(kMul, value_convert(make_type_word(DAL_DECIMAL, 5, 2), calc_text("1.5")),
                                     value_convert(make_type_word(DAL_DECIMAL, 3, 1), calc_text("2.5")));
  // The length here is in bytes. Five digits and a sign digit fill 3 bytes; the product has twice
  // that, 6, and the scales add up, 2 + 1 = 3.
  EXPECT_EQ(m->type, type_word_of(SC_DECIMAL, 6, 3));
  EXPECT_EQ(calc_as_text(m), "3.75");
  EXPECT_EQ(calc_as_text(literal_binary_op(kDiv, decimal_of("7"), decimal_of("2"))), "3.5");
  const TypeWord whole = make_type_word(DAL_DECIMAL, 3, 0);
  // With scale 0 on both sides the quotient keeps no fraction: 3.5 is cut to 3, and the next line
  // shows -3.5 cut to -3, toward zero and not down. The ".0" comes from the text form, not from
  // the scale.
  EXPECT_EQ(calc_as_text(literal_binary_op(kDiv, value_convert(whole, calc_text("7")), value_convert(whole, calc_text("2")))), "3.0");
  EXPECT_EQ(calc_as_text(literal_binary_op(kDiv, value_convert(whole, calc_text("-7")), value_convert(whole, calc_text("2")))), "-3.0");
  // MONEY beside DECIMAL stays MONEY, which the currency sign in the text shows.
  ValueRecord* money = literal_binary_op(kSub, value_convert(make_type_word(DAL_MONEY, 6, 2), calc_text("1")), decimal_of("4"));
  EXPECT_EQ(calc_as_text(money), "$ -3.0");
  EXPECT_EQ(calc_as_text(literal_unary_op(kNeg, decimal_of("2.5"))), "-2.5");
  EXPECT_EQ(literal_unary_op(kNeg, calc_text("x")), nullptr);
  EXPECT_EQ(last_raised_code(), err::kIllegalUnaryCombination);
  EXPECT_EQ(literal_unary_op(make_operator(1, kLogical, 4), value_new_signed(1)), nullptr);
  EXPECT_EQ(last_raised_code(), err::kIllegalUnaryCombination);
  // The DATE operand is NULL, yet the answer is an error and not a NULL result: the pair of types
  // has to be legal first.
  EXPECT_EQ(literal_binary_op(kAdd, value_new_boolean(1), value_convert(make_type_word(DAL_DATE, 0, 0), value_new_null(make_type_word(DAL_DATE, 0, 0)))), nullptr);
  EXPECT_EQ(last_raised_code(), err::kIllegalBinaryCombination);
}

// INTEGER and FLOAT operands take a shortcut past the type rules; a
// SMALLINT operand goes through them. Both must give the same type, NULL
// flag and bytes for every operator and pairing.
TEST_F(Calculation, IntegerAndFloatShortcutAgreesWithTheTypeRules) {
  const OperatorWord ops[] = {kAdd, kSub, kMul, kEq, kNe,
                              make_operator(2, kComparison, 1), make_operator(2, kComparison, 1, true),
                              make_operator(2, kComparison, 2), make_operator(2, kComparison, 2, true)};
  struct Operand {
    bool is_float, null;
    double x;
  };
  const Operand operands[] = {{false, false, 3}, {false, false, -7}, {false, true, 0},
                              {true, false, 2.5}, {true, false, -7}, {true, true, 0}};
  // Only integers change with smallint, to 2 bytes instead of 4; a FLOAT is built the same way for
  // both paths. The integer operands are whole numbers, so the cast from double loses nothing.
  auto make = [](const Operand& o, bool smallint) {
    ValueRecord* v = o.is_float ? value_new_float(o.x) : value_new_signed(static_cast<std::int32_t>(o.x), smallint ? 2 : 4);
    v->null = o.null;
    return v;
  };
  for (OperatorWord op : ops) {
    for (const Operand& a : operands) {
      for (const Operand& b : operands) {
        // Names the failing case, for example "3 2.5f" after the operator in hex; an "n" marks a
        // NULL operand.
        SCOPED_TRACE(testing::Message() << std::hex << op << std::dec << " " << a.x << (a.is_float ? "f" : "")
                                        << (a.null ? "n" : "") << " " << b.x << (b.is_float ? "f" : "")
                                        << (b.null ? "n" : ""));
        // The general path: the integer operands as SMALLINT.
        ValueRecord* general = literal_binary_op(op, make(a, true), make(b, true));
        // An ASSERT, because the record is dereferenced below. It serves both ownership rounds and
        // is released after them.
        ASSERT_NE(general, nullptr);
        // Operands handed over, and operands that stay with their owner
        // (constants): the result may or may not take an operand's record.
        for (bool constants : {false, true}) {
          ValueRecord* l = make(a, false);
          ValueRecord* r = make(b, false);
          // Marked as constants, the operands are not taken over by the operator. Otherwise l and
          // r are gone after the call and must not be touched again.
          if (constants) l->owner = r->owner = kValueConstant;
          ValueRecord* fast = literal_binary_op(op, l, r);
          ASSERT_NE(fast, nullptr);
          EXPECT_EQ(fast->type, general->type);
          EXPECT_EQ(fast->null, general->null);
          // The bytes are compared only for a result that is not NULL; for a NULL the type and the
          // flag are what counts.
          if (!fast->null) {
            EXPECT_EQ(std::memcmp(fast->data(), general->data(), fast->length()), 0);
          }
          value_release(fast);
          if (constants) {
            // A result written into the constant's own record would show here, for instance as a
            // changed type after a comparison.
            EXPECT_EQ(l->type, a.is_float ? type_word_of(SC_FLOAT, 8) : type_word_of(SC_SIGNED, 4));
            // Ownership goes back to normal before the release, so that these records are given up
            // like ordinary ones.
            l->owner = r->owner = kValueOwned;
            value_release(l);
            value_release(r);
          }
        }
        value_release(general);
      }
    }
  }
}

TEST_F(Calculation, TextsAndLike) {
  // Padding does not count in a comparison: CHAR(5) "ab" equals VARCHAR "ab". In the concatenation
  // below it does count, and the two padding places stay between the texts.
  EXPECT_EQ(truth(literal_binary_op(kEq, chars("ab", 5), calc_text("ab"))), kTrue);
  EXPECT_EQ(calc_as_text(literal_binary_op(kAdd, chars("ab", 4), chars("cd", 2))), "ab  cd");
  // '*' stands for a run of characters, also an empty one ("ab" LIKE "ab*"), and '?' for a single
  // one. The pattern must cover the whole value, so "ab" does not match "abc". In "abcbc" LIKE
  // "a*bc" the first "bc" is not at the end, and the '*' has to stretch over it.
  const struct {
    const char* value;
    const char* pattern;
    int match;
  } likes[] = {{"abc", "a*c", 1}, {"abc", "a?c", 1}, {"abc", "*", 1}, {"abc", "ab", 0},
               {"ab", "ab*", 1},  {"abc", "*c", 1},  {"abcbc", "a*bc", 1}, {"abc", "a*x", 0},
               {"abc", "*b*", 1}};
  for (const auto& l : likes)
    EXPECT_EQ(truth(literal_binary_op(kLike, calc_text(l.value), calc_text(l.pattern))), l.match)
        << l.value << " LIKE " << l.pattern;
  // The table maps a to z onto A to Z, 97 to 65 for 'a', and other bytes onto themselves, so the
  // '*' in the pattern survives the folding.
  std::uint8_t upper[256];
  for (int i = 0; i < 256; ++i) upper[i] = static_cast<std::uint8_t>(i >= 'a' && i <= 'z' ? i - 32 : i);
  EXPECT_EQ(like_match_collated(3, reinterpret_cast<const std::uint8_t*>("a*c"), 3,
                                reinterpret_cast<const std::uint8_t*>("ABC"), false, upper),
            0);
}

// Packed decimal of n bytes from a 128-bit integer, and back.
void to_bcd(__int128 v, std::size_t n, std::uint8_t* out) {
  // Digits are set from the last one backwards, and the cleared bytes supply the leading zeros. A
  // negative number is then turned into its ten's complement: in one byte, -3 goes from 03 to 97.
  // The magnitude should stay below 10^(2n-1), or the leading digit no longer tells the sign.
  const bool negative = v < 0;
  unsigned __int128 m = negative ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
  std::memset(out, 0, n);
  for (std::size_t i = 2 * n; i-- > 0 && m;) {
    bcd_set_digit(out, i, static_cast<unsigned>(m % 10));
    m /= 10;
  }
  if (negative) bcd_negate(n, out, out);
}

// Works on a copy, so the input stays as it was; n may be 32 at most. The leading digit is read
// with the rest, which matters for the lowest value: in one byte, 90 negates to 10 and is returned
// as -10.
__int128 from_bcd(std::size_t n, const std::uint8_t* in) {
  std::uint8_t m[32];
  const bool negative = bcd_is_negative(in);
  if (negative) bcd_negate(n, m, in); else std::memcpy(m, in, n);
  __int128 v = 0;
  for (std::size_t i = 0; i < 2 * n; ++i) v = v * 10 + bcd_digit(m, i);
  return negative ? -v : v;
}

// A k of zero or less gives 1. The largest power a __int128 can hold is 10^38.
__int128 pow10(int k) {
  __int128 p = 1;
  while (k-- > 0) p *= 10;
  return p;
}

TEST(DecimalArithmetic, AgreesWithExactIntegers) {
  // The fixed seed repeats the same cases on every run, so a failure can be reproduced.
  std::mt19937_64 rng(12345);
  for (int iteration = 0; iteration < 20000; ++iteration) {
    const std::size_t n = 1 + rng() % 9;  // up to 17 magnitude digits
    // One of the 2n digits is the sign, so magnitudes stay below 10^(2n-1): for n = 1, below 10.
    const __int128 limit = pow10(static_cast<int>(2 * n - 1));
    auto random_value = [&](std::size_t digits) {
      const __int128 lim = pow10(static_cast<int>(digits));
      __int128 v = static_cast<__int128>(rng() % static_cast<std::uint64_t>(lim));
      return (rng() & 1) ? -v : v;
    };
    // The left operand has nearly the full width, which makes overflow frequent. With n = 1 the
    // digit count may come to 0 or -1 as an int; pow10 then gives 1 and the operand is 0.
    const __int128 a = random_value(2 * n - 1 - rng() % 3);
    // Between 1 and 2n - 1 digits, so short divisors, and zero among them, come up too.
    const __int128 b = random_value(2 * n - 1 - rng() % (2 * n - 1));
    std::uint8_t ba[16], bb[16], r[32];
    to_bcd(a, n, ba);
    to_bcd(b, n, bb);

    bcd_add(n, r, ba, bb);
    const __int128 sum = a + b;
    // The range is lopsided, as usual for a complement: -limit still fits and limit does not. With
    // one byte, -9 + -1 gives -10, but 9 + 1 overflows.
    if (sum >= limit || sum < -limit) {
      EXPECT_EQ(last_conversion_code(), err::kSizeOverflowInCalculation);
    } else {
      ASSERT_EQ(last_conversion_code(), 0);
      ASSERT_TRUE(from_bcd(n, r) == sum);
    }
    bcd_subtract(n, r, ba, bb);
    const __int128 diff = a - b;
    if (diff >= limit || diff < -limit) {
      EXPECT_EQ(last_conversion_code(), err::kSizeOverflowInCalculation);
    } else {
      ASSERT_EQ(last_conversion_code(), 0);
      ASSERT_TRUE(from_bcd(n, r) == diff);
    }
    EXPECT_EQ(bcd_compare(n, ba, bb), a < b ? -1 : a > b ? 1 : 0);

    // Two factors of 2n - 1 digits give at most 4n - 2, and 2n bytes hold 4n - 1 beside the sign,
    // so a product cannot overflow.
    bcd_multiply(2 * n, r, ba, bb);
    ASSERT_EQ(last_conversion_code(), 0);
    ASSERT_TRUE(from_bcd(2 * n, r) == a * b);

    // Division at random scales: truncated toward zero.
    const unsigned sa = rng() % 4, sb = rng() % 4, rs = rng() % 4;
    bcd_divide(n, rs, r, sa, ba, sb, bb);
    // The code is checked before leaving the round, as the reference quotient below would itself
    // divide by zero.
    if (b == 0) {
      EXPECT_EQ(last_conversion_code(), err::kDivideByZero);
      continue;
    }
    // q = a / 10^sa / (b / 10^sb) * 10^rs
    const int p = static_cast<int>(sb) - static_cast<int>(sa) + static_cast<int>(rs);
    // A negative p enlarges the divisor instead of dividing twice, so the quotient is truncated
    // only once.
    __int128 q = p >= 0 ? (a * pow10(p)) / b : a / (b * pow10(-p));
    // Unlike a sum, a quotient of exactly -limit is refused as well.
    if (q >= limit || q <= -limit) {
      EXPECT_EQ(last_conversion_code(), err::kSizeOverflowInCalculation);
    } else {
      // The casts are for printing only; the operands have at most 17 digits and fit a long long.
      ASSERT_EQ(last_conversion_code(), 0) << static_cast<long long>(a) << "/" << static_cast<long long>(b);
      ASSERT_TRUE(from_bcd(n, r) == q) << static_cast<long long>(a) << "/" << static_cast<long long>(b)
                                       << " p=" << p;
    }
  }
}

// The wide conversions at every width they take, against the digit by
// digit rule: any byte reads as ten times its high nibble plus its low one
// (nibbles past 9 included), a leading 9 makes the ten's complement.
TEST(DecimalArithmetic, WideConversionsAgreeWithDigits) {
  std::mt19937_64 rng(2026);
  for (std::size_t n = 1; n <= kWideBytes; ++n) {
    for (int iteration = 0; iteration < 2000; ++iteration) {
      std::uint8_t in[kWideBytes];
      for (std::size_t i = 0; i < n; ++i) in[i] = static_cast<std::uint8_t>(rng());
      // Odd rounds force the sign digit, in turn to 9 and to 0, so that proper negative and
      // positive numbers are frequent; even rounds keep the random byte.
      if (iteration % 2) in[0] = static_cast<std::uint8_t>(in[0] & 0x0F) | (iteration % 4 == 1 ? 0x90 : 0x00);
      unsigned __int128 expected = 0;
      for (std::size_t i = 0; i < n; ++i) expected = expected * 100 + (in[i] >> 4) * 10u + (in[i] & 15u);
      // Unsigned subtraction wraps around and the cast below makes it negative: for the single
      // byte 0x97, 97 - 100 gives -3.
      if (in[0] >> 4 == 9) expected -= static_cast<unsigned __int128>(pow10(static_cast<int>(2 * n)));
      ASSERT_TRUE(bcd_to_wide(n, in) == static_cast<__int128>(expected)) << "width " << n;

      const std::size_t digits = 1 + rng() % (2 * n - 1);
      const std::uint64_t low = rng(), high = rng();
      // Two random words make a 128-bit number, which the remainder cuts to the chosen count of
      // digits, at most 2n - 1.
      __int128 v = static_cast<__int128>((static_cast<unsigned __int128>(high) << 64 | low) %
                                         static_cast<unsigned __int128>(pow10(static_cast<int>(digits))));
      if (rng() & 1) v = -v;
      std::uint8_t out[kWideBytes], reference[kWideBytes];
      // The bytes must equal those of the digit routine, and must also read back as v, so an error
      // shared by both wide conversions still shows.
      ASSERT_TRUE(wide_to_bcd(n, v, out));
      to_bcd(v, n, reference);
      ASSERT_EQ(std::memcmp(out, reference, n), 0) << "width " << n;
      ASSERT_TRUE(bcd_to_wide(n, out) == v);
    }
    std::uint8_t out[kWideBytes], reference[kWideBytes];
    // All nines after the sign digit, either sign; one more does not fit.
    const __int128 largest = pow10(static_cast<int>(2 * n - 1)) - 1;
    for (const __int128 edge : {largest, -largest}) {
      ASSERT_TRUE(wide_to_bcd(n, edge, out));
      to_bcd(edge, n, reference);
      EXPECT_EQ(std::memcmp(out, reference, n), 0) << "width " << n;
      EXPECT_TRUE(bcd_to_wide(n, out) == edge);
    }
    EXPECT_FALSE(wide_to_bcd(n, largest + 1, out));
    EXPECT_FALSE(wide_to_bcd(n, -largest - 1, out));
  }
}

TEST(DecimalArithmetic, OverflowCases) {
  std::uint8_t a[3], b[3], r[3];
  // Three bytes hold five digits and the sign: 110000 is too large, while 60000 - 99999 = -39999
  // fits. The second sum also shows that a successful call clears the code of the one before.
  to_bcd(60000, 3, a);
  to_bcd(50000, 3, b);
  bcd_add(3, r, a, b);
  EXPECT_EQ(last_conversion_code(), err::kSizeOverflowInCalculation);
  to_bcd(-99999, 3, b);
  bcd_add(3, r, a, b);
  EXPECT_EQ(last_conversion_code(), 0);
  EXPECT_TRUE(from_bcd(3, r) == 60000 - 99999);
}

// The wide form takes every value of 2n - 1 digits, all nines included,
// and leaves -10^(2n-1), whose complement fills the sign digit alone, to
// the digit routines, which give the same sums there.
TEST(DecimalArithmetic, WideFormAndItsEdges) {
  for (const std::size_t n : {1u, 2u, 9u, 10u, 18u, 19u}) {
    const __int128 limit = pow10(static_cast<int>(2 * n - 1));
    std::uint8_t bytes[20], back[20];
    for (const __int128 v : {__int128{0}, __int128{1}, __int128{-1}, limit - 1, -(limit - 1), limit - 2,
                             -(limit - 2), limit / 7, -(limit / 3)}) {
      to_bcd(v, n, bytes);
      ASSERT_TRUE(bcd_to_wide(n, bytes) == v) << n;
      ASSERT_TRUE(wide_to_bcd(n, v, back)) << n;
      EXPECT_EQ(std::memcmp(bytes, back, n), 0) << n;
    }
    // Both ends are refused alike here, although the digit form can hold -limit.
    EXPECT_FALSE(wide_to_bcd(n, limit, back));
    EXPECT_FALSE(wide_to_bcd(n, -limit, back));
    std::uint8_t a[20], one[20], r[20];
    // Steps over the upper edge one at a time. For n = 1: 8 + 1 = 9 fits, then 9 + 1 = 10
    // overflows.
    to_bcd(limit - 2, n, a);
    to_bcd(1, n, one);
    bcd_add(n, r, a, one);
    EXPECT_EQ(last_conversion_code(), 0);
    EXPECT_TRUE(from_bcd(n, r) == limit - 1) << n;
    bcd_add(n, a, r, one);
    EXPECT_EQ(last_conversion_code(), err::kSizeOverflowInCalculation) << n;
    // The lower edge lies one further out: -8 - 1 = -9, and -9 - 1 = -10 is still a value, stored
    // as 90.
    to_bcd(-(limit - 2), n, a);
    bcd_subtract(n, r, a, one);
    EXPECT_EQ(last_conversion_code(), 0);
    EXPECT_TRUE(from_bcd(n, r) == -(limit - 1)) << n;
    bcd_subtract(n, a, r, one);
    EXPECT_EQ(last_conversion_code(), 0);
    EXPECT_TRUE(from_bcd(n, a) == -limit) << n;
  }
}

// Two places after the point, so 7 / 2 keeps its half here, unlike the DECIMAL(3,0) operands
// above.
ValueRecord* decimal_of(const char* s) {
  return value_convert(make_type_word(DAL_DECIMAL, 10, 2), value_new_string(SC_VARCHAR, s, -1));
}

}  // namespace
}  // namespace brenvox
