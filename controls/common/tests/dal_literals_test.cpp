// DAL literals: dates, Italian display texts, quotes inside literals and the
// number check that keeps typed text from changing a statement.
#include "controls/common/dal_literals.h"

#include <gtest/gtest.h>

namespace brenvox::controls {
namespace {

TEST(DalLiterals, DateToDalPadsAndCuts) {
  struct Case { int day, month, year; const char* text; };
  const Case cases[] = {
      {5, 3, 2011, "05032011"}, {1, 1, 1, "01010001"}, {31, 12, 9999, "31129999"},
      {5, 3, 11, "05030011"},   // no century is added
      {123, 3, 2011, "23032011"}, {5, 3, 12345, "05032345"},
      {-5, 3, 2011, "-5032011"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(date_to_dal(c.day, c.month, c.year), c.text);
  }
}

TEST(DalLiterals, FieldTextToDal) {
  struct Case { const char* text; int kind; const char* dal; };
  const Case cases[] = {
      {"12/03/2011", 1, "12032011"},
      {"12/03/2011  ", 1, "12032011"},   // the year is read before trailing blanks
      {"5/3/2011", 1, "05002011"},       // characters 4-5 are "/2": month 0
      {"   ", 1, "   "},
      {"", 1, ""},
      {"12,5 mc", 2, " 12.5"},
      {"-7", 2, "-7"},
      {"", 2, " 0"},
      {"10,00", 2, " 10"},
      {"1.234.567,89", 2, " 1234567.89"},
      {"1 234", 2, " 1"},                // only what stands before the first blank
      {"abc", 2, " 0"},
      {"0,5", 2, " .5"},
      {"x'; delete", 0, "x'; delete"},   // other kinds come back unchanged
      {"12/03/2011", 3, "12/03/2011"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(field_text_to_dal(c.text, c.kind), c.dal) << '"' << c.text << "\" kind " << c.kind;
  }
}

// Grid cells as the screen shows them: "." groups thousands, "," is the point.
TEST(DalLiterals, ShownNumberToDal) {
  struct Case { const char* shown; const char* dal; };
  const Case cases[] = {
      {"2.026", " 2026"}, {"1.000", " 1000"}, {"1.234,56", " 1234.56"}, {"12", " 12"},
      {"-7,5", "-7.5"},   {"", " 0"},         {"abc", " 0"},           {"1.000   ", " 1000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown_number_to_dal(c.shown), c.dal) << '"' << c.shown << '"';
  }
}

TEST(DalLiterals, QuotesOfTheLiteralsOwnKindAreDoubled) {
  struct Case { const char* text; char quote; const char* inside; };
  const Case cases[] = {
      {"Dell'Orto", '\'', "Dell''Orto"},
      {"Dell'Orto", '"', "Dell'Orto"},
      {"a \"b\"", '"', "a \"\"b\"\""},
      {"''", '\'', "''''"},
      {"x'; delete ana__ute; '", '\'', "x''; delete ana__ute; ''"},
      {"", '\'', ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_inside_literal(c.text, c.quote), c.inside) << c.text;
  }
  EXPECT_EQ(quoted_text_literal("Dell'Orto"), "'Dell''Orto'");
}

TEST(DalLiterals, NumberLiteralAcceptsOnlyNumbers) {
  struct Case { const char* text; std::optional<std::string> dal; };
  const Case cases[] = {
      {"12", "12"},     {"12.50", "12.50"}, {"12,50", "12.50"}, {" -3 ", "-3"},
      {"+3", "+3"},     {",5", "0.5"},      {"12.", "12"},      {"0.05", "0.05"},
      {"", std::nullopt},       {"  ", std::nullopt},      {"-", std::nullopt},
      {".", std::nullopt},      {"1.234,5", std::nullopt}, {"12 34", std::nullopt},
      {"1e5", std::nullopt},    {"1;delete", std::nullopt}, {"1 or 1=1", std::nullopt},
      {"--1", std::nullopt},    {"1-", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dal_number_literal(c.text), c.dal) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace brenvox::controls
