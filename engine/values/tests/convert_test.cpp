/*
 * Checks conversions between value types: text forms, ranges, padding, binary images, rounding and
 * the format pictures that steer them. Most tests pass a record to value_convert, which takes it
 * over and answers a new record, the same one, or nullptr with the reason in last_raised_code. A
 * record needed afterwards is therefore copied first. Some calls answer a value and still leave a
 * warning code, as when a text is cut. The tests change the running format directly to see its
 * effect, and the fixture sets it back to the defaults.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/values/bcd.h"
#include "engine/values/calc_state.h"
#include "engine/values/conversion.h"
#include "engine/values/display_width.h"
#include "engine/values/format_params.h"
#include "engine/values/litcalc.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

class Conversions : public testing::Test {
 protected:
  // Runs before each test, so a picture, fill character or flag changed in one test does not reach
  // the next.
  void SetUp() override {
    FormatParameterBlock b;
    format_params_defaults(b);
    set_running_format(b);
    clear_last_raised();
  }
};

ValueRecord* text(const char* s) { return value_new_string(SC_VARCHAR, s, -1); }

// The value as a VARCHAR text (blanks restored).
std::string as_text(ValueRecord* v) {
  v = value_convert(type_word_of(SC_VARCHAR, 0), v);
  if (!v) return "<error " + std::to_string(last_raised_code()) + ">";
  std::string s(reinterpret_cast<const char*>(v->data() + 2), counted_length(v->data()));
  for (char& c : s)
    if (c == 0) c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  value_release(v);
  return s;
}

// Goes through the text conversion, so a text that is malformed or too large gives nullptr, and
// one with too many decimals is cut with a warning.
ValueRecord* decimal(const char* s, unsigned digits, unsigned scale) {
  return value_convert(make_type_word(DAL_DECIMAL, digits, scale), text(s));
}

TEST_F(Conversions, TextForms) {
  // Zeros at the end of the fraction are dropped, but one digit stays after the point: 1234.50
  // prints as "1,234.5" and 1234 as "1,234.0", even where the scale is 0.
  EXPECT_EQ(as_text(decimal("1234.5", 10, 2)), "1,234.5");
  EXPECT_EQ(as_text(decimal("1234", 10, 2)), "1,234.0");
  EXPECT_EQ(as_text(decimal("12", 4, 0)), "12.0");
  EXPECT_EQ(as_text(decimal("-0.25", 6, 2)), "-0.25");
  EXPECT_EQ(as_text(value_convert(make_type_word(DAL_MONEY, 10, 2), text("-3"))), "$ -3.0");
  EXPECT_EQ(as_text(value_convert(make_type_word(DAL_MONEY, 10, 2), text("$ 1,234.50"))), "$ 1,234.5");
  EXPECT_EQ(as_text(value_new_float(1.5)), "1.5E+00");
  // The mantissa loses its trailing zeros and keeps its point. The exponent has at least two
  // digits, and three where it needs them.
  EXPECT_EQ(as_text(value_new_float(100.0)), "1.E+02");
  EXPECT_EQ(as_text(value_new_float(0.0)), "0.E+00");
  EXPECT_EQ(as_text(value_new_float(-0.00025)), "-2.5E-04");
  EXPECT_EQ(as_text(value_new_float(1e300)), "1.E+300");
  EXPECT_EQ(as_text(value_new_float(1.5, 4)), "1.5E+00");
  EXPECT_EQ(as_text(value_new_boolean(0)), "$FALSE");
  EXPECT_EQ(as_text(value_new_boolean(1)), "$TRUE");
  EXPECT_EQ(as_text(value_new_boolean(2)), "$NULL");
  EXPECT_EQ(as_text(value_new_boolean(3)), "$NA");
  // With this flag set, truth values print as digits, and 3 then reads the same as false.
  running_format().boolean_flags = 1;
  EXPECT_EQ(as_text(value_new_boolean(1)), "1");
  EXPECT_EQ(as_text(value_new_boolean(3)), "0");
  running_format().boolean_flags = 0;
  EXPECT_EQ(as_text(value_new_signed(-42)), "-42");
  // Above 2147483647, so the value must not pass through a signed 32-bit integer.
  EXPECT_EQ(as_text(value_new_unsigned(4000000000u)), "4000000000");
}

TEST_F(Conversions, TextToBooleanAndNumbers) {
  // A value of -1 marks a text that must be refused. Blanks around a word are ignored, but the
  // word has to fill the rest: "yes" is true and "yes!" is an error. "maybe" and "na" give the
  // truth values 2 and 3.
  const struct {
    const char* text;
    int value;
  } booleans[] = {{"  yes ", 1}, {"$true", 1}, {"NEIN", 0}, {"0", 0}, {"maybe", 2}, {"na", 3}, {"yes!", -1}};
  for (const auto& b : booleans) {
    ValueRecord* v = value_convert(make_type_word(DAL_BOOLEAN, 0, 0), text(b.text));
    if (b.value < 0) {
      EXPECT_EQ(v, nullptr) << b.text;
      EXPECT_EQ(last_raised_code(), err::kInvalidBooleanLiteral);
    } else {
      ASSERT_NE(v, nullptr) << b.text;
      EXPECT_EQ(v->data()[0], b.value) << b.text;
      value_release(v);
    }
  }
  // The fraction is cut, not rounded: 12.9 becomes 12.
  ValueRecord* v = value_convert(make_type_word(DAL_INTEGER, 0, 0), text("12.9"));
  EXPECT_EQ(value_get_integer(v), 12);
  value_release(v);
  EXPECT_EQ(value_convert(make_type_word(DAL_INTEGER, 0, 0), text("abc")), nullptr);
  EXPECT_EQ(last_raised_code(), err::kInvalidIntegerLiteral);
  // Below -2147483648; an INTEGER target reports this as underflow, apart from overflow.
  EXPECT_EQ(value_convert(make_type_word(DAL_INTEGER, 0, 0), text("-3000000000")), nullptr);
  EXPECT_EQ(last_raised_code(), err::kSizeUnderflowInConversion);
  // A FLOAT text may use a comma as its point and have blanks around it: -2.5 * 10 = -25.
  v = value_convert(make_type_word(DAL_FLOAT, 0, 0), text(" -2,5e1 "));
  EXPECT_EQ(value_get_float(v), -25.0);
  value_release(v);
}

TEST_F(Conversions, IntegerTargetsRefuseValuesTheyCannotHold) {
  const TypeWord tiny = make_type_word(DAL_TINYINT, 0, 0);
  const TypeWord small = make_type_word(DAL_SMALLINT, 0, 0);
  EXPECT_EQ(value_convert(tiny, value_new_float(300.0)), nullptr);
  EXPECT_EQ(last_raised_code(), err::kSizeOverflowInConversion);
  // TINYINT holds 0 to 255, as the last case here shows. A negative number is reported with the
  // overflow code, not as underflow.
  EXPECT_EQ(value_convert(tiny, text("-5")), nullptr);
  EXPECT_EQ(last_raised_code(), err::kSizeOverflowInConversion);
  // SMALLINT ends at 32767 and -32768, so 40000 is refused from either source and with either
  // sign.
  EXPECT_EQ(value_convert(small, value_new_signed(40000)), nullptr);
  EXPECT_EQ(value_convert(small, decimal("-40000", 8, 0)), nullptr);
  // FLOAT to integer cuts toward zero: -3.9 gives -3, not -4.
  ValueRecord* v = value_convert(small, value_new_float(-3.9));
  EXPECT_EQ(value_get_integer(v), -3);
  value_release(v);
  v = value_convert(small, value_new_float(3.9));
  EXPECT_EQ(value_get_integer(v), 3);
  value_release(v);
  v = value_convert(tiny, value_new_signed(255));
  EXPECT_EQ(value_get_integer(v), 255);
  value_release(v);
}

TEST_F(Conversions, CharTextAndPadding) {
  ValueRecord* c = value_new(make_type_word(DAL_CHAR, 5, 0));
  std::memcpy(c->data(), "ab", 2);
  // The copy is handed over, because c itself is converted again below. In a CSTRING a zero byte
  // would end the text, so the three padding bytes become blanks.
  ValueRecord* cs = value_convert(type_word_of(SC_CSTRING, 0), value_copy(c));
  EXPECT_STREQ(reinterpret_cast<const char*>(cs->data()), "ab   ");
  value_release(cs);
  // A VARCHAR keeps the padding as zero bytes and counts it: 5, not 2.
  ValueRecord* vc = value_convert(make_type_word(DAL_VARCHAR, 8, 0), c);
  EXPECT_EQ(counted_length(vc->data()), 5);
  EXPECT_EQ(std::memcmp(vc->data() + 2, "ab\0\0\0", 5), 0);
  value_release(vc);

  // Numbers stand at the right of a CHAR, with the fill character in front: 6 places less 2 digits
  // leaves four '*'.
  running_format().fill_char = '*';
  ValueRecord* n = value_convert(make_type_word(DAL_CHAR, 6, 0), value_new_signed(42));
  EXPECT_EQ(std::memcmp(n->data(), "****42", 6), 0);
  value_release(n);
  running_format().fill_char = ' ';
  n = value_convert(make_type_word(DAL_CHAR, 6, 0), value_new_signed(42));
  EXPECT_EQ(std::memcmp(n->data(), "    42", 6), 0);
  value_release(n);
  // Text is left-justified and padded with zero bytes.
  n = value_convert(make_type_word(DAL_CHAR, 4, 0), text("x"));
  EXPECT_EQ(std::memcmp(n->data(), "x\0\0\0", 4), 0);
  value_release(n);
  // A longer text is cut with a warning.
  n = value_convert(make_type_word(DAL_CHAR, 2, 0), text("xyz"));
  // The warning does not stop the conversion; the shortened record is returned.
  EXPECT_EQ(last_raised_code(), err::kValueTruncated);
  EXPECT_EQ(std::memcmp(n->data(), "xy", 2), 0);
  value_release(n);
  // A number that does not fit is an error.
  EXPECT_EQ(value_convert(make_type_word(DAL_CHAR, 2, 0), value_new_signed(12345)), nullptr);
  EXPECT_EQ(last_raised_code(), err::kSizeOverflowInConversion);
}

TEST_F(Conversions, BinaryImages) {
  // Length 0 lets the result take the size of its source, 4 bytes for an INTEGER and 8 for a
  // FLOAT.
  const TypeWord bin = make_type_word(DAL_BINARY, 0, 0);
  ValueRecord* b = value_convert(bin, value_new_signed(258, 4));
  ASSERT_EQ(b->length(), 4u);
  // The image has the high byte first, whatever the machine's order: 258 is 1 * 256 + 2.
  EXPECT_EQ(std::memcmp(b->data(), "\0\0\1\2", 4), 0);
  ValueRecord* back = value_convert(make_type_word(DAL_INTEGER, 0, 0), b);
  EXPECT_EQ(value_get_integer(back), 258);
  value_release(back);

  // An image shorter than the target is extended with its sign: one byte 0xFF becomes -1, not 255.
  ValueRecord* ff = value_new(make_type_word(DAL_BINARY, 1, 0));
  ff->data()[0] = 0xFF;
  back = value_convert(make_type_word(DAL_SMALLINT, 0, 0), ff);
  EXPECT_EQ(value_get_integer(back), -1);
  value_release(back);
  // Three bytes match no integer size, so they are refused instead of being padded.
  ValueRecord* three = value_new(make_type_word(DAL_BINARY, 3, 0));
  EXPECT_EQ(value_convert(make_type_word(DAL_INTEGER, 0, 0), three), nullptr);
  EXPECT_EQ(last_raised_code(), err::kBinarySizeIncorrect);

  ValueRecord* f = value_convert(bin, value_new_float(1.0));
  // 1.0 as an IEEE double, again with the high byte first.
  EXPECT_EQ(std::memcmp(f->data(), "\x3f\xf0\0\0\0\0\0\0", 8), 0);
  back = value_convert(make_type_word(DAL_FLOAT, 0, 0), f);
  EXPECT_EQ(value_get_float(back), 1.0);
  value_release(back);

  ValueRecord* d = decimal("-12.5", 5, 1);
  // A copy goes into the conversion, since d still supplies the type and the expected bytes. Five
  // digits and a sign make the 3 bytes compared below.
  ValueRecord* image = value_convert(bin, value_copy(d));
  back = value_convert(d->type, image);
  EXPECT_EQ(bcd_compare(3, back->data(), d->data()), 0);
  value_release(back);
  value_release(d);
  ValueRecord* bad = value_new(make_type_word(DAL_BINARY, 3, 0));
  // The nibble A is no decimal digit, so the bytes cannot be taken over as a DECIMAL.
  bad->data()[0] = 0x5A;
  EXPECT_EQ(value_convert(make_type_word(DAL_DECIMAL, 5, 0), bad), nullptr);
  EXPECT_EQ(last_raised_code(), err::kInvalidBinaryDecimal);
}

TEST_F(Conversions, HexText) {
  // With this flag a text is read as pairs of hex digits and a binary is printed the same way.
  // "1a2" has an odd digit and is refused; small letters are accepted, but output is in capitals.
  running_format().binary_as_hex = 1;
  EXPECT_EQ(value_convert(make_type_word(DAL_BINARY, 0, 0), text("1a2")), nullptr);
  EXPECT_EQ(last_raised_code(), err::kInvalidHexText);
  ValueRecord* b = value_convert(make_type_word(DAL_BINARY, 2, 0), text("1a2b"));
  EXPECT_EQ(std::memcmp(b->data(), "\x1a\x2b", 2), 0);
  EXPECT_EQ(as_text(b), "1A2B");
  running_format().binary_as_hex = 0;
}

TEST_F(Conversions, UnicodeIntoShortBinary) {
  ValueRecord* u = value_convert(make_type_word(DAL_UNICODE, 5, 0), text("abcde"));
  ValueRecord* b = value_new(make_type_word(DAL_BINARY, 4, 0));
  std::uint8_t null = 0;
  // convert_by_matrix works on the memory given and takes over neither record, so u can still be
  // printed afterwards. Characters take two bytes here, high byte first, and four bytes hold only
  // 'a' and 'b'; the rest is cut with the warning as the result.
  EXPECT_EQ(convert_by_matrix(b->type, &null, b->data(), u->type, 0, u->data()), err::kValueTruncated);
  EXPECT_EQ(std::memcmp(b->data(), "\0a\0b", 4), 0);
  EXPECT_EQ(as_text(u), "abcde");
  value_release(b);
}

TEST_F(Conversions, NullAndMatrixOccupancy) {
  std::uint8_t null = 0, out[8];
  // A NULL source succeeds even for a pair the matrix does not allow, and only sets the target's
  // NULL flag. The same pair with a value present is refused below.
  EXPECT_EQ(convert_by_matrix(make_type_word(DAL_DATE, 0, 0), &null, out,
                              make_type_word(DAL_MONEY, 5, 2), 1, out),
            0);
  EXPECT_EQ(null, 1);
  EXPECT_EQ(convert_by_matrix(make_type_word(DAL_DATE, 0, 0), &null, out,
                              make_type_word(DAL_MONEY, 5, 2), 0, out),
            err::kIllegalConversion);
  EXPECT_EQ(last_conversion_code(), err::kIllegalConversion);
  // Counts the filled cells: 215 of the 256 pairs. Adding or removing a converter changes this
  // sum, which then has to be adjusted with it.
  int cells = 0;
  for (unsigned s = 1; s <= 16; ++s)
    for (unsigned t = 1; t <= 16; ++t) cells += conversion_matrix(s, t) != nullptr;
  EXPECT_EQ(cells, 6 + 6 * 16 + 11 + 11 + 12 + 10 + 3 * 15 + 2 * 12);
  EXPECT_EQ(conversion_matrix(SC_UNICODE, SC_UNICODE), nullptr);
  EXPECT_EQ(conversion_matrix(SC_BOOLEAN, SC_DECIMAL), nullptr);
}

// Every pair the matrix allows, through a typical value of each source and
// back where the pair allows it.
TEST_F(Conversions, EveryAllowedPairRoundTrips) {
  // Indexed by storage code, so the entries must keep the order of the codes; entry 0 only fills
  // the unused place.
  const TypeWord types[17] = {0,
                              make_type_word(DAL_UNICODE, 12, 0),
                              make_type_word(DAL_BINARY, 0, 0),
                              make_type_word(DAL_VARBINARY, 0, 0),
                              make_type_word(DAL_OBJNAME, 20, 0),
                              make_type_word(DAL_CSTRING, 20, 0),
                              make_type_word(DAL_CHAR, 20, 0),
                              make_type_word(DAL_VARCHAR, 20, 0),
                              make_type_word(DAL_TIME, 0, 0),
                              make_type_word(DAL_DATE, 0, 0),
                              make_type_word(DAL_TIMESTAMP, 0, 0),
                              make_type_word(DAL_BOOLEAN, 0, 0),
                              make_type_word(DAL_UINT16, 0, 0),
                              make_type_word(DAL_INTEGER, 0, 0),
                              make_type_word(DAL_FLOAT, 0, 0),
                              make_type_word(DAL_MONEY, 10, 2),
                              make_type_word(DAL_DECIMAL, 10, 2)};
  // The value is 1 for each source, since it has a form as a truth value, a number and a text
  // alike.
  auto sample = [&](unsigned code) -> ValueRecord* {
    switch (code) {
      case SC_BOOLEAN: return value_new_boolean(1);
      case SC_UNSIGNED: return value_new_unsigned(1, 2);
      case SC_SIGNED: return value_new_signed(1);
      case SC_FLOAT: return value_new_float(1.0);
      case SC_MONEY:
      case SC_DECIMAL: return value_convert(types[code], text("1"));
      default: return value_convert(types[code], text("1"));
    }
  };
  for (unsigned s = 1; s <= 16; ++s) {
    if (s >= SC_TIME && s <= SC_TIMESTAMP) continue;  // dates need the date code
    for (unsigned t = 1; t <= 16; ++t) {
      // Date targets are left out for the same reason as date sources, and empty cells have
      // nothing to convert.
      if (!conversion_matrix(s, t) || (t >= SC_TIME && t <= SC_TIMESTAMP)) continue;
      if (s == SC_BINARY || s == SC_VARBINARY) continue;  // images are covered above
      SCOPED_TRACE(testing::Message() << s << " -> " << t);
      clear_last_raised();
      ValueRecord* v = sample(s);
      ASSERT_NE(v, nullptr);
      ValueRecord* out = value_convert(types[t], v);
      ASSERT_NE(out, nullptr) << last_raised_code();
      // The source has been consumed, and the way through the target may change its form, so the
      // comparison is made on the target's side: DECIMAL 1 gives "1.0", which is read back as
      // DECIMAL and must give "1.0" again.
      if (conversion_matrix(t, s) && !(t == SC_BINARY || t == SC_VARBINARY)) {
        // Back to the source type and once more to the target: the same value.
        ValueRecord* back = value_convert(types[s], value_copy(out));
        ASSERT_NE(back, nullptr) << last_raised_code();
        ValueRecord* again = value_convert(types[t], back);
        ASSERT_NE(again, nullptr) << last_raised_code();
        EXPECT_EQ(value_compare(again->type, again->data(), out->type, out->data(), nullptr), 0);
        value_release(again);
      }
      value_release(out);
    }
  }
}

TEST_F(Conversions, DatesAnswerNotYetUntilInstalled) {
  // The code differs from kIllegalConversion, which a pair without a matrix entry gives: the pair
  // is allowed, but its routine is not there.
  EXPECT_EQ(value_convert(make_type_word(DAL_DATE, 0, 0), text("01/02/2024")), nullptr);
  EXPECT_EQ(last_raised_code(), err::kNotImplemented);
}

TEST_F(Conversions, DecimalParsingAndRescale) {
  // Digits past the scale of a text are cut, not rounded, and leave a warning: 1.239 gives 1.23.
  ValueRecord* v = decimal("1.239", 6, 2);
  EXPECT_EQ(last_raised_code(), err::kScaleTooLarge);
  EXPECT_EQ(as_text(v), "1.23");
  // A comma separates thousands here and needs three digits after it, so "1,23" is an error and
  // "1,234" is not.
  EXPECT_EQ(decimal("1,23", 6, 2), nullptr);
  EXPECT_EQ(last_raised_code(), err::kInvalidDecimalLiteral);
  EXPECT_EQ(as_text(decimal("1,234", 8, 0)), "1,234.0");
  EXPECT_EQ(as_text(decimal("1234", 8, 0)), "1,234.0");
  EXPECT_EQ(decimal("123456", 5, 0), nullptr);
  EXPECT_EQ(last_raised_code(), err::kSizeOverflowInConversion);
  // A smaller scale truncates toward zero, whatever the sign.
  EXPECT_EQ(as_text(value_convert(make_type_word(DAL_DECIMAL, 4, 1), decimal("-1.25", 6, 2))), "-1.2");
  EXPECT_EQ(as_text(value_convert(make_type_word(DAL_DECIMAL, 4, 1), decimal("1.25", 6, 2))), "1.2");
  // From a FLOAT the value is rounded instead. The double nearest to 2.675 lies slightly below it,
  // yet the result is 2.68.
  EXPECT_EQ(as_text(value_convert(make_type_word(DAL_DECIMAL, 10, 2), value_new_float(2.675))), "2.68");
  EXPECT_EQ(as_text(value_convert(make_type_word(DAL_DECIMAL, 10, 2), value_new_float(0.0157))), "0.02");
  // Only the digit just past the scale rounds: one further out is zero.
  EXPECT_EQ(as_text(value_convert(make_type_word(DAL_DECIMAL, 10, 2), value_new_float(0.006))), "0.01");
  // Compared with the text of a true zero, so a stray minus sign would show.
  EXPECT_EQ(as_text(value_convert(make_type_word(DAL_DECIMAL, 10, 2), value_new_float(-0.0006))),
            as_text(decimal("0", 10, 2)));
  // Same length and scale: the record is kept and only its code changes.
  ValueRecord* d = decimal("5", 10, 2);
  ValueRecord* m = value_convert(make_type_word(DAL_MONEY, 10, 2), d);
  EXPECT_EQ(m, d);
  EXPECT_EQ(m->storage(), SC_MONEY);
  // m and d are one record, so it is released once.
  value_release(m);
}

TEST_F(Conversions, PicturesAndWidths) {
  NumberFormat f;
  // The picture names its own separators: in "9.999,99" the point groups thousands and the comma
  // starts the fraction. Without a group, as in "9999.9", thousands is 0.
  EXPECT_EQ(decimal_format_set(f, "9.999,99"), 1);
  EXPECT_EQ(f.thousands, '.');
  EXPECT_EQ(f.point, ',');
  EXPECT_EQ(f.fraction_fill, '0');
  EXPECT_EQ(f.fraction_pad, '0');
  EXPECT_EQ(decimal_format_set(f, "9999.9"), 1);
  EXPECT_EQ(f.thousands, 0);
  // Brackets make a part optional: a zero before the point disappears (".5"), and so does an empty
  // fraction ("12"). With the fraction outside the brackets only the leading zero goes.
  EXPECT_EQ(decimal_format_set(running_format().number, "[9,999][.9]"), 1);
  EXPECT_EQ(as_text(decimal("0.5", 6, 2)), ".5");
  EXPECT_EQ(as_text(decimal("12", 6, 2)), "12");
  EXPECT_EQ(decimal_format_set(running_format().number, "[9,999].9"), 1);
  EXPECT_EQ(as_text(decimal("0.5", 6, 2)), ".5");
  EXPECT_EQ(decimal_format_set(running_format().number, "9,999.9"), 1);
  EXPECT_EQ(as_text(decimal("0.5", 6, 2)), "0.5");

  MoneyFormat m;
  EXPECT_EQ(money_format_set(m, "(9,999.99 EUR)"), 1);
  // The blank belongs to the currency text, which is why it comes back between amount and sign in
  // "(3.00 EUR)".
  EXPECT_STREQ(m.currency, " EUR");
  EXPECT_EQ(m.flags & MoneyFormat::kCurrencyFirst, 0u);
  EXPECT_EQ(m.flags & MoneyFormat::kMinusSign, 0u);
  EXPECT_NE(m.flags & MoneyFormat::kParensEncloseCurrency, 0u);
  running_format().money = m;
  // Parentheses take the place of the minus sign, and the two nines after the point keep both
  // zeros. Reading the same text back must give a negative number again.
  EXPECT_EQ(as_text(value_convert(make_type_word(DAL_MONEY, 10, 2), value_new_signed(-3))), "(3.00 EUR)");
  ValueRecord* back = value_convert(make_type_word(DAL_MONEY, 10, 2), text("(3.00 EUR)"));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(bcd_is_negative(back->data()));
  value_release(back);

  FormatParameterBlock block;
  // Exactly twelve names are accepted, parted by '+': 2 and 13 are refused. The stored width is
  // that of the names, here one character.
  EXPECT_EQ(month_names_parse(block, "a+b"), 0);
  EXPECT_EQ(month_names_parse(block, "a+b+c+d+e+f+g+h+i+j+k+l+m"), 0);
  EXPECT_EQ(month_names_parse(block, "a+b+c+d+e+f+g+h+i+j+k+l"), 1);
  EXPECT_EQ(block.month_name_width, 1);
  // Seven parts, as a week needs, but the second is empty.
  EXPECT_EQ(day_names_parse(block, "a++c+d+e+f+g"), 0);

  // Room for the longest text: "-12,345.67" has 10 characters, "-32768" has 6 and "$FALSE" has 6.
  EXPECT_EQ(type_display_width(make_type_word(DAL_DECIMAL, 7, 2)), 10u);
  EXPECT_EQ(type_display_width(make_type_word(DAL_SMALLINT, 0, 0)), 6u);
  EXPECT_EQ(type_display_width(make_type_word(DAL_FLOAT, 0, 0)), 22u);
  EXPECT_EQ(type_display_width(make_type_word(DAL_BOOLEAN, 0, 0)), 6u);
}

TEST_F(Conversions, HexTextOfValues) {
  ValueRecord* v = value_new_signed(258, 2);
  // The second argument limits the digits, kept from the right: 258 is 0102, and two digits leave
  // "02". Zero means no limit. The value is not taken over, so it is used twice and released here.
  ValueRecord* h = value_to_hex_text(true, 2, v);
  EXPECT_EQ(as_text(h), "02");
  EXPECT_EQ(as_text(value_to_hex_text(true, 0, v)), "0102");
  value_release(v);
  ValueRecord* c = value_new(make_type_word(DAL_CHAR, 3, 0));
  c->data()[0] = 'a';
  // Padding in a CHAR shows as blanks, 20 in hex, though it is stored as zero bytes.
  EXPECT_EQ(as_text(value_to_hex_text(true, 0, c)), "612020");
  value_release(c);
}

}  // namespace
}  // namespace brenvox
