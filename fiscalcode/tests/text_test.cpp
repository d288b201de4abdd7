/*
 * Table-driven checks of the text helpers: splitting by a separator, reading and writing short
 * dates, and raising or folding letters held as single Windows-1252 bytes. A table row pairs an
 * input with its expected result, and the input is added to the failure message so that a bad row
 * can be found.
 */
#include <gtest/gtest.h>

#include "fiscalcode/ansi_text.h"
#include "fiscalcode/calendar_date.h"
#include "fiscalcode/field.h"

namespace brenvox::nerbal {
namespace {

TEST(Field, TakesTheTextBetweenSeparators) {
  struct Case { const char* text; int n; const char* field; };
  // Fields count from 1. A number of 0, below 0 or past the last field gives an empty text, just
  // as an empty field does, and spaces are kept.
  const Case cases[] = {
      {"A,B,C", 1, "A"}, {"A,B,C", 3, "C"}, {"A,B,C", 4, ""}, {"A,B,C", 0, ""},
      {"A,B,C", -1, ""}, {"ABC", 1, "ABC"}, {"A,,C", 2, ""},  {"A, B", 2, " B"},
      {"A,B,", 3, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Field(c.text, ',', c.n), c.field) << c.text << " " << c.n;
}

TEST(DayFirstDate, ReadsCalendarDates) {
  struct Case { const char* text; bool valid; CalendarDate date; };
  // Two-digit years turn at 30: 29 becomes 2029 and 30 becomes 1930. 29/02/00 passes because 2000
  // is a leap year; 1900 is not.
  const Case cases[] = {
      {"05/03/60", true, {1960, 3, 5}},
      {"05/03/1960", true, {1960, 3, 5}},
      {"5/3/60", true, {1960, 3, 5}},
      {"05-03-29", true, {2029, 3, 5}},
      {"05.03.30", true, {1930, 3, 5}},
      {" 05/03/60", true, {1960, 3, 5}},
      {"29/02/00", true, {2000, 2, 29}},
      {"29/02/1900", false, {}},
      {"31/04/60", false, {}},
      {"05/13/60", false, {}},
      {"00/03/60", false, {}},
      {"05/03/960", false, {}},
      {"05/03", false, {}},
      {"05/03/60x", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    auto date = ReadDayFirstDate(c.text);
    EXPECT_EQ(date.has_value(), c.valid) << c.text;
    if (date && c.valid) {
      EXPECT_EQ(*date, c.date) << c.text;
    }
  }
  EXPECT_EQ(ShortDate({1960, 3, 5}), "05/03/60");
  EXPECT_EQ(ShortDate({2005, 12, 1}), "01/12/05");
}

TEST(AnsiText, UpperCasesLatinLetters) {
  // \xF7 is the division sign and stays as it is, though it lies among the small letters; \xFF and
  // \x9A do not follow the usual step of 0x20.
  EXPECT_EQ(UCase("verdi d'angelo-\xE0\xE8\xF6\xF7\xFF\x9A"), "VERDI D'ANGELO-\xC0\xC8\xD6\xF7\x9F\x8A");
}

TEST(AnsiText, FoldsAccentedLettersForCodesAndTableNames) {
  struct Case { const char* text; const char* capitals; const char* table_spelling; };
  // The table spelling puts an apostrophe after each accented vowel, wherever it stands in the
  // word.
  const Case cases[] = {
      {"R\xC8", "RE", "RE'"},
      {"Forl\xEC", "FORLI", "FORLI'"},
      {"CANT\xD9", "CANTU", "CANTU'"},
      {"\xC0\xC1\xC2\xC3\xC4\xC5", "AAAAAA", "A'A'A'A'A'A'"},
      {"\xE7\xF1\xFD\x9A\x9E\xFF", "CNYSZY", "CNYSZY"},  // no vowels: no apostrophes
      {"\xC6\x9C\xDF\xDE\xF0", "AEOESSTHD", "AEOESSTHD"},
      {"D'ANGELO \xD7 \xF7", "D'ANGELO \xD7 \xF7", "D'ANGELO \xD7 \xF7"},  // signs stay
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlainCapitals(c.text), c.capitals) << c.text;
    EXPECT_EQ(TableSpelling(c.text), c.table_spelling) << c.text;
  }
}

}  // namespace
}  // namespace brenvox::nerbal
