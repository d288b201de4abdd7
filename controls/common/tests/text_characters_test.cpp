// Overwriting texts and counting digits, as tables of cases.
#include "controls/common/text_characters.h"

#include <gtest/gtest.h>

namespace brenvox::controls {
namespace {

TEST(TextCharacters, ReplaceCharsOverwritesEveryOccurrenceAndEnds) {
  struct Case { const char* text; const char* new_text; const char* old_text; const char* result; };
  const Case cases[] = {
      {"1.234,50", ".", ",", "1.234.50"},
      {"a,b,c", ";", ",", "a;b;c"},
      {"abc", "x", "z", "abc"},
      {"", "x", ",", ""},
      {"abcd", "XYZ", "c", "abXY"},   // never past the end of the copy
      {"aab", "b", "ab", "bbb"},      // an overwrite can make an earlier occurrence
      {"a,b", ",,", ",", "a,,"},      // new text holding the old one: still ends
      {"a,b", "", ",", "a,b"},        // overwrites nothing: still ends
      {"abc", "x", "", "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replace_chars(c.text, c.new_text, c.old_text), c.result) << c.text << " " << c.old_text;
  }
}

TEST(TextCharacters, CountDigits) {
  struct Case { const char* text; int digits; };
  const Case cases[] = {{"ab123", 3}, {"", 0}, {"Pass-w0rd9", 2}, {"\xB9\xB2\xB3", 0}};  // superscripts are no digits
  for (const Case& c : cases) {
    EXPECT_EQ(count_digits(c.text), c.digits) << c.text;
  }
}

}  // namespace
}  // namespace brenvox::controls
