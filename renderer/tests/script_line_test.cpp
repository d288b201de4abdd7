/*
 * Checks how script text is taken apart, calling the functions directly rather than running the
 * program. LineReader cuts the text into lines, split_line cuts a line into command and fields,
 * and the field functions turn a field into a value.
 */
#include "renderer/script_line.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvox::stampa {
namespace {

TEST(ScriptFields, NumbersAndIntegers) {
  struct Case {
    const char* field;
    // The two readings can differ: "1e2x" is 100 as a number but 1 as an integer, which stops at
    // the e. Out of range, 1e40 gives 0, while the integer is capped at 2147483647.
    float number;
    int integer;
  } cases[] = {
      {" 56  ", 56, 56},  {"-12.5", -12.5f, -12}, {"+3", 3, 3},      {"1,5", 1, 1},
      {"2.9", 2.9f, 2},   {".5", 0.5f, 0},        {"1e2x", 100, 1},  {"", 0, 0},
      {"abc", 0, 0},      {"inf", 0, 0},          {"nan", 0, 0},     {"0x10", 0, 0},
      {"  -  4", 0, 0},   {"1e40", 0, 1},         {"99999999999", 1e11f, 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(number_field(c.field), c.number) << '"' << c.field << '"';
    EXPECT_EQ(integer_field(c.field), c.integer) << '"' << c.field << '"';
  }
}

TEST(ScriptLines, LineEndsFieldsAndLimits) {
  std::string text = std::string("FF\r\nPT 30|745|a b \tX\x0b\x01") + "SF";
  std::vector<std::string> lines;
  LineReader reader(text);
  for (std::string_view line; reader.next(line);) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"FF", "", "PT 30|745|a b ", "X", "", "SF"}));

  ScriptLine pt = split_line("PT 30|745|Il luogo|");
  EXPECT_EQ(pt.command, "PT");
  EXPECT_EQ(pt.fields, (std::vector<std::string_view>{" 30", "745", "Il luogo", ""}));
  EXPECT_EQ(pt.field(7), "");
  EXPECT_TRUE(split_line("F").command.empty());

  // Twelve fields are given; the last one kept is "9", so the surplus is dropped, not joined to
  // it.
  ScriptLine many = split_line("XX0|1|2|3|4|5|6|7|8|9|10|11");
  ASSERT_EQ(many.fields.size(), kMaxFields);
  EXPECT_EQ(many.fields.back(), "9");

  // An over-long line is cut and its rest never becomes a command.
  std::string longline = "PT" + std::string(kMaxLineLength, 'a') + "FF\nET";
  LineReader cut(longline);
  std::string_view first, second, third;
  ASSERT_TRUE(cut.next(first));
  EXPECT_EQ(first.size(), kMaxLineLength);
  ASSERT_TRUE(cut.next(second));
  EXPECT_EQ(second, "ET");
  EXPECT_FALSE(cut.next(third));
}

}  // namespace
}  // namespace brenvox::stampa
