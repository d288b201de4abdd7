// The scaled form of DECIMAL and MONEY arithmetic against the general path
// it stands in for: the same type, NULL flag, bytes and errors for every
// operator and pairing of operands, and its byte codec against the wide one.
#include "engine/values/scaled_decimal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/values/calc_state.h"
#include "engine/values/format_params.h"
#include "engine/values/litcalc.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

class ScaledDecimal : public testing::Test {
 protected:
  void SetUp() override {
    FormatParameterBlock b;
    format_params_defaults(b);
    set_running_format(b);
    clear_last_raised();
  }
};

// An operand: a DECIMAL or MONEY of (digits, scale) read from text, an
// integer of a width, a FLOAT, or a NULL of any of them.
struct Operand {
  unsigned type_number;
  unsigned digits, scale;
  const char* text;
  bool null = false;
};

ValueRecord* make_value(const Operand& o) {
  ValueRecord* v;
  if (o.type_number == DAL_DECIMAL || o.type_number == DAL_MONEY) {
    v = value_convert_general(make_type_word(o.type_number, o.digits, o.scale),
                              value_new_string(SC_VARCHAR, o.text, -1));
  } else if (o.type_number == DAL_FLOAT) {
    v = value_new_float(std::stod(o.text));
  } else {
    const unsigned width = o.type_number == DAL_SMALLINT ? 2 : o.type_number == DAL_TINYINT ? 1 : 4;
    v = o.type_number == DAL_UINT32 ? value_new_unsigned(static_cast<std::uint32_t>(std::stoul(o.text)))
                                    : value_new_signed(std::stoi(o.text), width);
  }
  if (v && o.null) v->null = 1;
  return v;
}

ValueRecord* make(const Operand& o) {
  ValueRecord* v = make_value(o);
  EXPECT_NE(v, nullptr) << o.text;
  return v ? v : value_new_null(type_word_of(SC_SIGNED, 4));
}

std::string describe(const Operand& o) {
  return std::to_string(o.type_number) + "(" + std::to_string(o.digits) + "," + std::to_string(o.scale) + ") " +
         o.text + (o.null ? " null" : "");
}

// Both records alike, or both null with the same error raised.
void expect_same(ValueRecord* fast, ErrorCode fast_error, ValueRecord* general, ErrorCode general_error) {
  ASSERT_EQ(fast == nullptr, general == nullptr);
  EXPECT_EQ(fast_error, general_error);
  if (!fast) return;
  EXPECT_EQ(fast->type, general->type);
  EXPECT_EQ(fast->null, general->null);
  EXPECT_EQ(std::memcmp(fast->data(), general->data(), fast->length()), 0);
}

// a op b through the value layer's operators and through the general path
// alone: the same result or error, no conversion code left behind.
void expect_operator_agrees(OperatorWord op, const Operand& a, const Operand& b) {
  SCOPED_TRACE(testing::Message() << std::hex << op << std::dec << ": " << describe(a) << " and " << describe(b));
  clear_last_raised();
  ValueRecord* general = general_binary_op(op, make(a), make(b));
  const ErrorCode general_error = last_raised_code();
  clear_last_raised();
  ValueRecord* fast = literal_binary_op(op, make(a), make(b));
  const ErrorCode fast_error = last_raised_code();
  expect_same(fast, fast_error, general, general_error);
  EXPECT_EQ(last_conversion_code(), 0);
  value_release(fast);
  value_release(general);
}

const Operand kOperands[] = {
    {DAL_DECIMAL, 18, 2, "1.05"},
    {DAL_DECIMAL, 18, 2, "-1.05"},
    {DAL_DECIMAL, 18, 2, "0"},
    {DAL_DECIMAL, 18, 2, "999999999999999.99"},    // all the type's digits
    {DAL_DECIMAL, 20, 2, "9999999999999999.99"},   // 18 digits: the most the form takes
    {DAL_DECIMAL, 20, 2, "-9999999999999999.99"},
    {DAL_DECIMAL, 20, 2, "99999999999999999.99"},  // 19 digits: general path only
    {DAL_DECIMAL, 3, 2, "1.22"},
    {DAL_DECIMAL, 3, 2, "-9.99"},
    {DAL_DECIMAL, 5, 0, "99999"},                  // all nines: a sum leaves the type
    {DAL_DECIMAL, 1, 0, "-9"},
    {DAL_DECIMAL, 30, 4, "123456789012345678901.2345"},  // past 18 digits: general path only
    {DAL_DECIMAL, 30, 4, "-0.0001"},
    {DAL_DECIMAL, 12, 9, "0.000000001"},
    {DAL_DECIMAL, 18, 2, "5", true},
    {DAL_MONEY, 12, 2, "19.99"},
    {DAL_MONEY, 12, 2, "-0.01"},
    {DAL_MONEY, 18, 4, "-99999999999.9999"},
    {DAL_INTEGER, 0, 0, "3"},
    {DAL_INTEGER, 0, 0, "-2147483648"},
    {DAL_SMALLINT, 0, 0, "-7"},
    {DAL_TINYINT, 0, 0, "100"},
    {DAL_UINT32, 0, 0, "4294967295"},
    {DAL_INTEGER, 0, 0, "1", true},
    {DAL_FLOAT, 0, 0, "2.5"},
};

TEST_F(ScaledDecimal, OperatorsAgreeWithTheGeneralPath) {
  const OperatorWord ops[] = {make_operator(2, kArithmetic, 1), make_operator(2, kArithmetic, 2),
                              make_operator(2, kArithmetic, 3), make_operator(2, kArithmetic, 4),
                              make_operator(2, kComparison, 1)};
  for (const OperatorWord op : ops) {
    for (const Operand& a : kOperands) {
      for (const Operand& b : kOperands) {
        expect_operator_agrees(op, a, b);
      }
    }
  }
}

// Random operands of random sizes and scales, integers among them, under
// the four operators (a quotient's truncation for both signs, shifts up to
// the form's 18 digits, results near their type's limit): the scaled form
// gives what the general path gives, byte for byte.
TEST_F(ScaledDecimal, RandomOperandsAgreeWithTheGeneralPath) {
  std::mt19937_64 rng(76);
  const OperatorWord ops[] = {make_operator(2, kArithmetic, 1), make_operator(2, kArithmetic, 2),
                              make_operator(2, kArithmetic, 3), make_operator(2, kArithmetic, 4)};
  auto random_operand = [&rng](std::string& text) {
    const unsigned kind = rng() % 8;
    if (kind == 0) {
      text = std::to_string(static_cast<std::int32_t>(rng() % 2001) - 1000);
      return Operand{DAL_INTEGER, 0, 0, text.c_str()};
    }
    // An odd count of digits fills its bytes.
    const unsigned digits = 1 + 2 * (rng() % 9), scale = rng() % (digits + 1);
    // Any number of the type's digits, so that some fill it.
    const unsigned used = 1 + rng() % digits;
    std::string d;
    for (unsigned k = 0; k < used; ++k) d += static_cast<char>('0' + rng() % 10);
    d = std::string(digits - used, '0') + d;
    const std::string whole = digits > scale ? d.substr(0, digits - scale) : "0";
    text = (rng() % 2 ? "-" : "") + whole + (scale ? "." + d.substr(digits - scale) : "");
    return Operand{kind == 1 ? DAL_MONEY : DAL_DECIMAL, digits, scale, text.c_str()};
  };
  for (int round = 0; round < 4000; ++round) {
    std::string left_text, right_text;
    const Operand a = random_operand(left_text), b = random_operand(right_text);
    expect_operator_agrees(ops[round % 4], a, b);
  }
}

// Assignments: digits dropped toward zero for both signs, a value too
// large for the target refused with the general path's error.
TEST_F(ScaledDecimal, ConversionsAgreeWithTheGeneralPath) {
  const TypeWord targets[] = {make_type_word(DAL_DECIMAL, 18, 2), make_type_word(DAL_DECIMAL, 5, 0),
                              make_type_word(DAL_MONEY, 12, 2), make_type_word(DAL_DECIMAL, 3, 3),
                              make_type_word(DAL_DECIMAL, 30, 10), make_type_word(DAL_DECIMAL, 18, 18),
                              make_type_word(DAL_DECIMAL, 9, 0)};
  const Operand sources[] = {{DAL_DECIMAL, 38, 4, "1280000.9999"}, {DAL_DECIMAL, 38, 4, "-1280000.9999"},
                             {DAL_DECIMAL, 38, 4, "-0.0099"},      {DAL_DECIMAL, 38, 4, "99999999.9999"},
                             {DAL_DECIMAL, 18, 2, "-12.5"},        {DAL_MONEY, 12, 2, "7.25"},
                             {DAL_DECIMAL, 18, 2, "1", true},      {DAL_DECIMAL, 9, 0, "-999999999"},
                             {DAL_DECIMAL, 20, 0, "999999999999999999"}, {DAL_DECIMAL, 20, 0, "-9999999999999999999"}};
  for (const TypeWord target : targets) {
    for (const Operand& s : sources) {
      SCOPED_TRACE(testing::Message() << std::hex << target << std::dec << " from " << describe(s));
      clear_last_raised();
      ValueRecord* general = value_convert_general(target, make(s));
      const ErrorCode general_error = last_raised_code();
      clear_last_raised();
      ValueRecord* fast = value_convert(target, make(s));
      expect_same(fast, last_raised_code(), general, general_error);
      value_release(fast);
      value_release(general);
    }
  }
}

// The codec against the wide one at every width, with the edges of what
// it takes: 18 digits, the type's own digits, valid digits and signs; the
// register image against the bytes written (zeros after them).
TEST(ScaledDecimalCodec, AgreesWithTheWideForm) {
  std::mt19937_64 rng(7);
  for (std::size_t n = 1; n <= 24; ++n) {
    const std::int64_t limit = scaled_limit(n);
    std::vector<std::int64_t> values = {0, 1, -1, limit, -limit, limit / 3, -(limit / 7)};
    for (int k = 0; k < 500; ++k) {
      const auto v = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(limit + 1));
      values.push_back(k % 2 ? -v : v);
    }
    for (const std::int64_t v : values) {
      std::uint8_t bytes[24] = {}, wide[24] = {};
      ASSERT_TRUE(scaled_write(n, v, bytes)) << n << " " << v;
      if (n <= kWideBytes) {
        ASSERT_TRUE(wide_to_bcd(n, v, wide));
        ASSERT_EQ(std::memcmp(bytes, wide, n), 0) << n << " " << v;
      }
      std::int64_t back = 0;
      ASSERT_TRUE(scaled_read(n, bytes, &back)) << n << " " << v;
      EXPECT_EQ(back, v);
      if (n <= 16) {
        const unsigned __int128 image = scaled_image(n, v);
        std::uint8_t image_bytes[16];
        std::memcpy(image_bytes, &image, 16);
        ASSERT_EQ(std::memcmp(image_bytes, bytes, 16), 0) << n << " " << v;
      }
    }
    std::uint8_t bytes[24] = {};
    EXPECT_FALSE(scaled_write(n, limit + 1, bytes)) << n;
    EXPECT_FALSE(scaled_write(n, -limit - 1, bytes)) << n;
    // A value past the form's reach, read: refused.
    if (n <= kWideBytes) {
      const WideDecimal past = static_cast<WideDecimal>(limit) + 1;
      const WideDecimal most = wide_power_of_ten(static_cast<unsigned>(2 * n - 1)) - 1;
      if (past <= most) {
        for (const WideDecimal p : {past, -past}) {
          ASSERT_TRUE(wide_to_bcd(n, p, bytes));
          std::int64_t v = 42;
          EXPECT_FALSE(scaled_read(n, bytes, &v)) << n;
          EXPECT_EQ(v, 42);
        }
      }
    }
  }
  // Digits past 9, a sign digit but 0 or 9, and the most negative value of
  // two bytes (its complement fills the sign digit alone).
  const std::uint8_t bad[][3] = {{0x00, 0x0A, 0x00}, {0x00, 0x00, 0xF1}, {0x10, 0x00, 0x01}, {0x90, 0x00, 0x00}};
  for (const auto& b : bad) {
    std::int64_t v = 0;
    EXPECT_FALSE(scaled_read(3, b, &v)) << int{b[0]} << " " << int{b[1]} << " " << int{b[2]};
  }
}

}  // namespace
}  // namespace brenvox
