// The checks of typed text by kind: dates and times (29 February included),
// numbers, check characters, ranges and the failure messages.
#include "controls/inputfield/field_rules.h"

#include <gtest/gtest.h>

#include "controls/inputfield/field_properties.h"

namespace brenvox::fendrix {
namespace {

using controls::DateParts;
using controls::FormValue;

// A fixed year passed to the rules, so the expected centuries do not move with the clock.
constexpr int kThisYear = 2026;

// The window is a hundred years long and ends 19 years after this year. For 2026 it runs from 1946
// to 2045, so 45 gives 2045 and 46 gives 1946; for 2090 it runs from 2010 to 2109, so 9 gives 2109
// and 10 gives 2010.
TEST(FieldRules, TwoDigitYearsLieInTheWindowAroundThisYear) {
  struct Case { int two_digits, this_year, year; };
  const Case cases[] = {{26, 2026, 2026}, {45, 2026, 2045}, {46, 2026, 1946}, {0, 2026, 2000},
                        {99, 2026, 1999}, {5, 2090, 2105}, {9, 2090, 2109}, {10, 2090, 2010}};
  for (const Case& c : cases)
    EXPECT_EQ(full_year(c.two_digits, c.this_year), c.year) << c.two_digits << " " << c.this_year;
}

// Day, month and year are cut out by position, then hours and minutes: "150320111805" is 15, 03,
// 2011, 18, 05. Separators are therefore refused, as in "01/01/2011". A timestamp without a time
// part reads as midnight, and a time without a date gets the day 30 December 1899.
TEST(FieldRules, DatesAndTimesAreReadFromFixedPlaces) {
  struct Case { int tipo; const char* input; int failure; DateParts parts; };
  const Case cases[] = {
      {kind::kDate, "29022012", failure::kNone, {2012, 2, 29}},
      {kind::kDate, "29022011", failure::kDateOrTime, {}},
      {kind::kDate, "29021900", failure::kDateOrTime, {}},  // no leap year
      {kind::kDate, "29022000", failure::kNone, {2000, 2, 29}},
      {kind::kDate, "31022011", failure::kDateOrTime, {}},
      {kind::kDate, "31122011", failure::kNone, {2011, 12, 31}},
      {kind::kDate, "00012011", failure::kDateOrTime, {}},
      {kind::kDate, "01132011", failure::kDateOrTime, {}},
      {kind::kDate, "010185", failure::kNone, {1985, 1, 1}},  // two-digit years in the window
      {kind::kDate, "010126", failure::kNone, {2026, 1, 1}},
      {kind::kDate, "311245", failure::kNone, {2045, 12, 31}},
      {kind::kDate, "010146", failure::kNone, {1946, 1, 1}},
      {kind::kDate, "290200", failure::kNone, {2000, 2, 29}},
      {kind::kDate, "01010085", failure::kNone, {85, 1, 1}},  // four digits: the year as written
      {kind::kDate, "0101  ", failure::kDateOrTime, {}},
      {kind::kDate, "01/01/2011", failure::kDateOrTime, {}},
      {kind::kDate, "0101000", failure::kDateOrTime, {}},  // no year 0
      {kind::kTimestamp, "150320111805", failure::kNone, {2011, 3, 15, 18, 5, 0}},
      {kind::kTimestamp, "150320112405", failure::kDateOrTime, {}},
      {kind::kTimestamp, "15032011", failure::kNone, {2011, 3, 15}},
      {kind::kTimeHhmm, "0905", failure::kNone, {1899, 12, 30, 9, 5, 0}},
      {kind::kTimeHhmm, "2360", failure::kDateOrTime, {}},
      {kind::kTimeHhmmss, "235959", failure::kNone, {1899, 12, 30, 23, 59, 59}},
      {kind::kTimeHhmmss, "235960", failure::kDateOrTime, {}},
  };
  for (const auto& c : cases) {
    const InputReading r = read_input(c.tipo, c.input, kThisYear);
    EXPECT_EQ(r.failure, c.failure) << c.tipo << " " << c.input;
    // The parts of a failing case are only a filler and are not compared.
    if (c.failure == failure::kNone) {
      // The kind is asserted first because the next line reads the value as a date.
      ASSERT_EQ(r.value.kind(), controls::ValueKind::Date) << c.input;
      EXPECT_EQ(r.value.as_date_parts(), c.parts) << c.input;
    }
  }
}

// Empty text is never a failure here; whether a field may be left empty is a separate matter with
// its own failure code, kMandatory. The text kinds give an empty text, the others a value that
// is_empty().
TEST(FieldRules, EmptyTextGivesEachKindsEmptyValue) {
  EXPECT_EQ(read_input(kind::kText, "", kThisYear).value, FormValue::text(""));
  EXPECT_EQ(read_input(kind::kFiscalCode, "", kThisYear).value, FormValue::text(""));
  for (int tipo : {kind::kNumber, kind::kDate, kind::kTimestamp, kind::kTimeHhmm, kind::kTimeHhmmss, 9}) {
    const InputReading r = read_input(tipo, "", kThisYear);
    EXPECT_EQ(r.failure, failure::kNone);
    EXPECT_TRUE(r.value.is_empty()) << tipo;
  }
}

// Comma and point both serve as the decimal sign, and reading stops where the number does: "1,2,3"
// gives 1.2 and "ABC" gives 0. An exponent is read, so "1e3" is 1000, but "inf" gives 0, although
// C's strtod would take it as infinity.
TEST(FieldRules, NumberTextNeverFails) {
  struct Case { const char* input; double value; };
  const Case cases[] = {{"12,5", 12.5}, {"12.5", 12.5}, {"ABC", 0.0}, {"-3", -3.0},
                        {" 7x", 7.0},   {"1,2,3", 1.2}, {"inf", 0.0}, {"1e3", 1000.0}};
  for (const auto& c : cases) {
    const InputReading r = read_input(kind::kNumber, c.input, kThisYear);
    EXPECT_EQ(r.failure, failure::kNone);
    EXPECT_EQ(r.value, FormValue::real(c.value)) << c.input;
  }
}

// The failing texts differ from a passing one in a single respect: the last character, the case,
// the length or a letter among the digits. Each kind reports its own failure code.
TEST(FieldRules, CheckCharactersOfFiscalCodesAndVatNumbers) {
  struct Case { int tipo; const char* text; int failure; };
  const Case cases[] = {
      {kind::kFiscalCode, "VRDNNA60C45I138E", failure::kNone},
      {kind::kFiscalCode, "VRDNNA60C45I138F", failure::kFiscalCode},
      {kind::kFiscalCode, "vrdnna60c45i138e", failure::kFiscalCode},  // lower case
      {kind::kFiscalCode, "VRDNNA60C45I138", failure::kFiscalCode},   // 15 characters
      {kind::kVatNumber, "07643520567", failure::kNone},
      {kind::kVatNumber, "07643520568", failure::kVatNumber},
      {kind::kVatNumber, "0764352056", failure::kVatNumber},
      {kind::kVatNumber, "A7643520567", failure::kVatNumber},
  };
  for (const auto& c : cases) {
    const InputReading r = read_input(c.tipo, c.text, kThisYear);
    EXPECT_EQ(r.failure, c.failure) << c.text;
    if (c.failure == failure::kNone) {
      // An accepted code stays text exactly as typed, so the leading 0 of a VAT number is kept.
      EXPECT_EQ(r.value, FormValue::text(c.text));
    }
  }
}

// A range is a list parted by semicolons, where "a:b" takes everything from a to b with both ends
// included and a single item takes only its equal. For "1:9;20" the input 20 lies outside 1 to 9
// but matches the second item.
TEST(FieldRules, RangesByKind) {
  struct Case { int tipo; const char* range; const char* input; bool accepted; };
  // The comparison follows the kind. As text "10" would lie between "1" and "9", but as a number
  // it is refused; likewise 01012011 is refused as a day after 31122010 though its digits sort
  // lower. Two-digit years in bounds go through the same window, so 010100:311245 spans 2000 to
  // 2045 and 010146, being 1946, falls outside. Blanks are dropped at the end only: "S  " passes
  // where " S" does not.
  const Case cases[] = {
      {kind::kText, "S;N;", "S", true},
      {kind::kText, "S;N;", "N", true},
      {kind::kText, "S;N;", "s", false},  // case counts
      {kind::kText, "A:C", "BZZ", true},
      {kind::kText, "A:C", "C", true},
      {kind::kText, "A:C", "CA", false},  // a prefix is smaller
      {kind::kText, "A:\xE0", "\xC0", true},  // bytes compare unsigned
      {kind::kNumber, "1:9", "9", true},
      {kind::kNumber, "1:9", "1.5", true},
      {kind::kNumber, "1:9", "10", false},
      {kind::kNumber, "1:9;20", "20", true},
      {kind::kDate, "01012000:31122010", "15062005", true},
      {kind::kDate, "01012000:31122010", "01012011", false},
      {kind::kDate, "010185:311299", "01011990", true},  // two-digit bounds read as typed years
      {kind::kDate, "010100:311245", "010126", true},
      {kind::kDate, "010100:311245", "010146", false},
      {kind::kTimeHhmm, "0000:2359", "1200", false},     // times have no range
      {kind::kVatNumber, "0:99999999999", "07643520567", false},
      {kind::kText, "S;N", "", true},  // an empty text always passes
      {kind::kText, "E;", " ", true},  // a column's padding is no part of the value
      {kind::kText, "S;N;", "S  ", true},
      {kind::kText, "S;N;", " S", false},
      {kind::kText, "", "X", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(range_accepts(c.tipo, c.range, c.input, kThisYear), c.accepted)
        << c.tipo << " " << c.range << " " << c.input;
  }
}

// The kind changes the wording only for kDateOrTime in these cases: kinds with a date speak of the
// date, the two time kinds of the hour. The texts are compared whole, so a change of wording must
// be made here too.
TEST(FieldRules, FailureMessages) {
  EXPECT_EQ(failure_message(failure::kMandatory, kind::kText), "Campo obbligatorio");
  EXPECT_EQ(failure_message(failure::kDateOrTime, kind::kDate), "Data non valida");
  EXPECT_EQ(failure_message(failure::kDateOrTime, kind::kTimestamp), "Data non valida");
  EXPECT_EQ(failure_message(failure::kDateOrTime, kind::kTimeHhmm), "Ora non valida");
  EXPECT_EQ(failure_message(failure::kDateOrTime, kind::kTimeHhmmss), "Ora non valida");
  EXPECT_EQ(failure_message(failure::kVatNumber, kind::kVatNumber), "Partita Iva non valida");
  EXPECT_EQ(failure_message(failure::kFiscalCode, kind::kFiscalCode), "Codice Fiscale non valido");
  EXPECT_EQ(failure_message(failure::kRange, kind::kNumber), "Valore non accettabile");
}

}  // namespace
}  // namespace brenvox::fendrix
