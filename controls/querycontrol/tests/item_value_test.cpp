// Output items of every DAL type as forms' values.
#include "controls/querycontrol/item_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace brenvox::corvinde {
namespace {

using controls::DateParts;
using controls::FormValue;

// Checks how the raw bytes of an output item become a form value. Small helpers build the bytes
// for a table of cases, each giving a type, its bytes, a scale and the value expected from
// item_value. Unreadable bytes and types without a conversion are expected to give an Empty value.
// A second test fixes the range of type numbers that are read at all.
template <class T>
std::vector<std::uint8_t> bytes_of(T value) {
  // The bytes come out in the host's own order, while the year bytes in the table below are
  // written out as little-endian.
  std::vector<std::uint8_t> b(sizeof value);
  std::memcpy(b.data(), &value, sizeof value);
  return b;
}

std::vector<std::uint8_t> bytes(std::initializer_list<int> list) { return {list.begin(), list.end()}; }

std::vector<std::uint8_t> text(const std::string& t) { return {t.begin(), t.end()}; }

FormValue date(DateParts p) { return FormValue::date(p).value(); }

TEST(ItemValue, EveryTypeConverts) {
  struct Case { std::uint16_t type; std::vector<std::uint8_t> bytes; std::uint16_t scale; FormValue value; };
  const std::uint8_t year_2011[2] = {0xDB, 0x07};  // little-endian 2011
  // Packed decimals, traced: 00 12 34 5C holds the digits 0012345 and sign C, and scale 2 makes it
  // 123.45; a final D makes it negative. In the engine's own form 99 87 65 50 is 100000000 -
  // 99876550 = 123450 below zero, and scale 3 gives -123.45. Currency units are ten-thousandths,
  // so 1250.50 is 12505000; a money value with scale 6 does not fit them and is read as a double.
  const Case cases[] = {
      {kDalBoolean, bytes({1}), 0, FormValue::boolean(true)},
      {kDalBoolean, bytes({0}), 0, FormValue::boolean(false)},
      {kDalSmallInt, bytes_of<std::int16_t>(-12), 0, FormValue::integer(-12)},
      {kDalInteger, bytes_of<std::int32_t>(123456), 0, FormValue::long_integer(123456)},
      {kDalSmallFloat, bytes_of<float>(1.5f), 0, FormValue::single(1.5f)},
      {kDalFloat, bytes_of<double>(-2.25), 0, FormValue::real(-2.25)},
      {kDalDate, bytes({year_2011[0], year_2011[1], 3, 12}), 0, date({2011, 3, 12})},
      {kDalTime, bytes({10, 20, 30, 0}), 0, date({1899, 12, 31, 10, 20, 30})},
      {kDalTimestamp, bytes({8, 5, 0, 0, year_2011[0], year_2011[1], 3, 12}), 0, date({2011, 3, 12, 8, 5, 0})},
      {kDalChar, text("AB  "), 0, FormValue::text("AB  ")},
      // DECIMAL(7,2) 123.45 and -123.45 packed with a trailing sign, as the
      // engine delivers them by default, and in its own form (a leading
      // sign digit, negatives in ten's complement).
      {kDalDecimal, bytes({0x00, 0x12, 0x34, 0x5C}), 2, FormValue::real(123.45)},
      {kDalDecimal, bytes({0x00, 0x12, 0x34, 0x5D}), 2, FormValue::real(-123.45)},
      {kDalMoney, bytes({0x00, 0x01, 0x25, 0x05, 0x0C}), 2, FormValue::currency_units(12505000)},
      {kDalMoney, bytes({0x00, 0x00, 0x00, 0x1D}), 2, FormValue::currency_units(-100)},
      {kDalDecimal, bytes({0x00, 0x12, 0x34, 0x50}), 3, FormValue::real(123.45)},
      {kDalDecimal, bytes({0x99, 0x87, 0x65, 0x50}), 3, FormValue::real(-123.45)},
      {kDalMoney, bytes({0x00, 0x00, 0x12, 0x50}), 2, FormValue::currency_units(125000)},
      {kDalMoney, bytes({0x99, 0x99, 0x87, 0x50}), 2, FormValue::currency_units(-125000)},
      {kDalMoney, bytes({0x00, 0x00, 0x00, 0x01}), 6, FormValue::real(1e-6)},  // finer than Currency
      {kDalVarchar, text("Via Roma "), 0, FormValue::text("Via Roma ")},
      {kDalVarchar, text("$NULL"), 0, FormValue::text("")},
      {kDalVarchar, text("$NULL  "), 0, FormValue::text("")},
      {kDalVarchar, text("$NULLO"), 0, FormValue::text("$NULLO")},
      {kDalVarchar, text(""), 0, FormValue::text("")},
      // What cannot be read is Empty, never a wrong value.
      {kDalInteger, bytes({1, 2}), 0, FormValue{}},
      {kDalDate, bytes({year_2011[0], year_2011[1], 2, 30}), 0, FormValue{}},
      {kDalDecimal, bytes({0x50, 0x00}), 0, FormValue{}},  // sign digit 5
      {kDalDecimal, bytes({0x00, 0x1B}), 0, FormValue{}},  // sign nibble 11
      {kDalDecimal, bytes({0x0A, 0x00}), 0, FormValue{}},  // a digit above 9
      {13, bytes({1, 2}), 0, FormValue{}},
      {16, bytes({1, 2, 3, 4}), 0, FormValue{}},
  };
  for (const Case& c : cases) {
    const FormValue v = item_value(c.type, c.bytes, c.scale);
    // Doubles are compared with a tolerance of a few units in the last place, because scaling a
    // decimal may round. A result of another kind falls through to the exact comparison and fails
    // there.
    if (c.value.kind() == controls::ValueKind::Double && v.kind() == controls::ValueKind::Double) {
      EXPECT_DOUBLE_EQ(v.as_double(), c.value.as_double()) << "type " << c.type;
    } else {
      EXPECT_EQ(v, c.value) << "type " << c.type << " gave " << controls::display_text(v);
    }
  }
}

TEST(ItemValue, WhichTypesAreRead) {
  // Running from 0 to 27 tests both edges: 0 and 13 are refused, 1 and 12 are read.
  for (std::uint16_t type = 0; type <= 27; ++type) {
    EXPECT_EQ(item_type_is_read(type), type >= 1 && type <= 12) << type;
  }
}

}  // namespace
}  // namespace brenvox::corvinde
